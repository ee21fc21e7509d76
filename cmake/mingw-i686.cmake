# Cross-compiling for 32-bit Windows, the release target, with Debian's
# mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KDX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KDX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KDX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KDX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KDX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under 32-bit Wine (wine32:i386, which scripts/setup.sh installs).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
