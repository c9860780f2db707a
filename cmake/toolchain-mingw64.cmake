# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and
# std::mutex). The runtime is linked statically so that an executable runs copied alone; tests run
# under Wine through the emulator wrapper.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STORNO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${STORNO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STORNO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${STORNO_MINGW_TRIPLE}-windres)

# Only the mingw sysroot is searched for headers and libraries: the host's /usr/include holds
# Linux headers that must never reach a Windows compile.
set(CMAKE_FIND_ROOT_PATH /usr/${STORNO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
