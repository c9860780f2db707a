# The Windows build, cross-compiled with mingw-w64 and run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR: the layers below the front ends (platform, base, register, serial,
# receipt, printer, journal, devsim) with their unit suites, and over them the refund layer and the
# command-line program storno.exe (app/: the demo device, the desk and the commands; no Qt, and no
# service yet, which still needs an HTTP library the Windows build lacks). Included from the
# top-level CMakeLists.txt in place of the Linux build; scripts/windows.sh configures it:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#     -DSTORNO_WINDOWS_LOWER=ON -DSTORNO_WITH_QT=OFF -DSTORNO_SQLITE_AMALGAMATION=<folder>
if(NOT WIN32)
  message(FATAL_ERROR "STORNO_WINDOWS_LOWER builds for Windows: configure with "
                      "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake")
endif()
if(STORNO_WITH_QT)
  message(FATAL_ERROR "The Windows build has no Qt: configure with -DSTORNO_WITH_QT=OFF")
endif()

enable_language(C)  # SQLite
enable_language(RC)  # the version resource

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# GoogleTest from Debian's source package, built by the cross compiler: the host's libgtest is a
# Linux library. Its own warnings are not this project's to fix.
set(STORNO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${STORNO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${STORNO_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${STORNO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  target_compile_options(${lib} PRIVATE -w)
endforeach()

# SQLite's amalgamation, made by scripts/windows.sh from Debian's sqlite3 source package.
set(STORNO_SQLITE_AMALGAMATION "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h")
if(NOT EXISTS "${STORNO_SQLITE_AMALGAMATION}/sqlite3.c")
  message(FATAL_ERROR "STORNO_SQLITE_AMALGAMATION must name a folder with sqlite3.c "
                      "(scripts/windows.sh makes one)")
endif()

# mingw's own localtime_r and gmtime_r (over localtime_s and gmtime_s), as the sources call them;
# windows.h without its macros that rename this project's methods (winspool's SetPort) or clash
# with std::min and std::max.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS WIN32_LEAN_AND_MEAN NOMINMAX)

enable_testing()
foreach(dir platform net base register serial receipt printer journal devsim)
  add_subdirectory(${dir})
endforeach()

# The front ends over the layers: the refund layer, then storno.exe.
add_subdirectory(refund)
add_subdirectory(app)

add_subdirectory(tests)
