# The browser machine: its unit tests, and the page played in headless chromium (built with
# scripts/build-web into this build's web/ folder, kept between runs).
korvane_tests(web_tests backends/web korvane_web_units)
if(WIN32)
  return()  # the page is tested in the browser by the Linux build
endif()
add_test(NAME WebPage.PlayedInABrowser
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/run_browser_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
set_tests_properties(WebPage.PlayedInABrowser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 RESOURCE_LOCK korvane_web_page)
# A recording watched in the page (the same build of it, so never at the same time).
add_test(NAME WebPage.ReplaysARecording
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/run_browser_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 page_replay_test.js)
set_tests_properties(WebPage.ReplaysARecording PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK korvane_web_page)
