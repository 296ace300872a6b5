# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so
# std::thread and std::mutex work). Everything is linked statically: the
# executables run from a plain folder without the compiler's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LGX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LGX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LGX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LGX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${LGX_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${LGX_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${LGX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Test discovery runs the test executables; under wine when it is there.
find_program(LGX_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(LGX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LGX_WINE})
endif()
