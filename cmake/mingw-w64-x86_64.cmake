# Cross-builds KORVANE for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix).
# scripts/build-windows uses it for the libraries and for the game:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKORVANE_WINDOWS_DEPS=<the libraries' prefix> [-DKORVANE_WINE_PREFIX=<a Wine prefix>]
# The programs built for the build itself (the font and picture tools) and the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: std::thread and std::mutex need it with GCC 12.
set(korvane_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${korvane_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${korvane_target}-g++-posix)
set(CMAKE_RC_COMPILER ${korvane_target}-windres)

# A command line or the environment names the libraries' prefix; the checks CMake compiles on
# its own (try_compile) are given the same values.
foreach(var KORVANE_WINDOWS_DEPS KORVANE_WINE_PREFIX)
  if(NOT DEFINED ${var} AND DEFINED ENV{${var}})
    set(${var} "$ENV{${var}}")
  endif()
endforeach()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_WINDOWS_DEPS KORVANE_WINE_PREFIX)

# Headers, libraries and CMake packages come from the MinGW-w64 tree and the libraries' prefix,
# never from Debian's own /usr; programs (the compilers' helpers, wine) from the build machine.
# pkg-config, where a library's build asks it, likewise sees no Linux .pc file.
set(CMAKE_FIND_ROOT_PATH /usr/${korvane_target})
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${korvane_target}/lib/pkgconfig")
if(KORVANE_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${KORVANE_WINDOWS_DEPS}")
  set(ENV{PKG_CONFIG_LIBDIR} "${KORVANE_WINDOWS_DEPS}/lib/pkgconfig")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into each program and DLL, so
# a player gets no DLL of the compiler's to keep beside the game.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Windows programs run under Wine: quietly, in the build's own prefix when one is named, and
# finding the libraries' DLLs in their bin/ folder.
find_program(KORVANE_WINE wine)
if(KORVANE_WINE)
  set(korvane_wine_env WINEDEBUG=-all)
  if(KORVANE_WINE_PREFIX)
    list(APPEND korvane_wine_env "WINEPREFIX=${KORVANE_WINE_PREFIX}")
  endif()
  if(KORVANE_WINDOWS_DEPS)
    list(APPEND korvane_wine_env "WINEPATH=Z:${KORVANE_WINDOWS_DEPS}/bin")
  endif()
  find_program(KORVANE_ENV env REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_ENV} ${korvane_wine_env} ${KORVANE_WINE})
endif()
