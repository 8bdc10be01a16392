# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, so that
# std::thread and std::mutex work). Used for the Windows platform layer, the host's Win32
# layer and their tests; see docs/windows.md.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TELUMA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TELUMA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TELUMA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TELUMA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TELUMA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
