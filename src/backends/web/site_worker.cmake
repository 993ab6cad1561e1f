# Writes the page's service worker (web/service_worker.js) into the site with the site's
# version: every other file of the site with its SHA-256, and a hash of them all and of the
# worker's own code.
#   cmake -DSITE=DIR -DWORKER=web/service_worker.js -P site_worker.cmake
file(REAL_PATH ${SITE} SITE)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files service_worker.js)
if(NOT files)
  message(FATAL_ERROR "${SITE} holds no page to keep")
endif()
list(SORT files)
set(KORVANE_SITE_FILES "")
set(all "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} sha)
  string(APPEND KORVANE_SITE_FILES "\n  \"${name}\": \"${sha}\",")
  string(APPEND all "${name} ${sha}\n")
endforeach()
string(APPEND KORVANE_SITE_FILES "\n")
# The worker's own code is of the version too.
file(SHA256 ${WORKER} sha)
string(APPEND all "service_worker.js ${sha}\n")
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 KORVANE_SITE_VERSION)
configure_file(${WORKER} ${SITE}/service_worker.js @ONLY)
