# The test files the Windows build leaves out, each for what it needs of Linux. Their Windows
# counterparts, where the fault can be made another way, are the *_windows_test.cpp files,
# which only the Windows build compiles.
set(korvane_linux_only_tests
  "backends/desktop/desktop_smoke_test.cpp: the window seen through Xlib under Xvfb, started with posix_spawn"
  "backends/desktop/pad_test.cpp: SDL's virtual pad playing a window seen through Xlib under Xvfb"
  "backends/desktop/settings_test.cpp: the player's folders from HOME and XDG_*, open_memstream, fork and setuid to read as another user"
  "backends/desktop/window_messages_test.cpp: setenv and unsetenv for SDL's audio driver"
  "backends/desktop/pictures_folder_test.cpp: the Pictures folder from HOME, XDG_PICTURES_DIR and user-dirs.dirs (Windows asks the known folder)"
  "backends/desktop/outside_files_test.cpp: FIFOs, device files and symbolic links in a file's place (mkfifo, symlink)"
  "backends/headless/automation_test.cpp: mkdtemp, FIFOs and a link to /dev/zero in a script's place"
  "backends/replay/replay_test.cpp: the system's error texts as Linux words them, chmod for an unreadable recording"
  "platform/files_posix_test.cpp: FIFOs and symbolic links, fork and waitpid for writers that die, setrlimit for a full disk, chmod"
  "platform/os_test.cpp: sigaction, unsetenv, symbolic links, the player's folders from XDG_* (Windows asks the known folders)"
  "tools/house_rules_test.cpp: popen, waitpid and a FIFO for the tool's input"
  "tools/pictures_test.cpp: starts the picture tool by std::system with Unix paths, which cmd.exe cannot start"
  "records/file_faults_posix_test.cpp: fork and kill at each step of a rewrite, chmod, setrlimit, FIFOs, flock, SIGTERM"
)

# Takes the files named above out of a test program's list of sources.
function(korvane_leave_out_linux_only srcs_var)
  set(kept)
  foreach(src IN LISTS ${srcs_var})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${src})
    set(left_out OFF)
    foreach(entry IN LISTS korvane_linux_only_tests)
      string(REGEX REPLACE ":.*" "" file ${entry})
      if(rel STREQUAL file)
        set(left_out ON)
      endif()
    endforeach()
    if(NOT left_out)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${srcs_var} ${kept} PARENT_SCOPE)
endfunction()
