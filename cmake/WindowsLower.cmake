# The Windows build of the layers below the front ends (platform, base, register, serial, receipt,
# printer, journal, devsim) and their unit suites, cross-compiled with mingw-w64 and run under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR. Included from the top-level CMakeLists.txt in place of the
# Linux build; scripts/windows.sh configures it:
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
foreach(dir platform base register serial receipt printer journal devsim)
  add_subdirectory(${dir})
endforeach()

# The log writer still calls the POSIX file functions directly; until it goes through the
# platform layer's (platform/Files.h) it stays out of the Windows build. Nothing below the front
# ends uses it.
file(READ ${CMAKE_SOURCE_DIR}/base/FileLogger.cpp storno_file_logger)
if(storno_file_logger MATCHES "renameat2|<unistd.h>")
  get_target_property(storno_base_sources base SOURCES)
  list(FILTER storno_base_sources EXCLUDE REGEX "^(FileLogger|UConstUnit)\\.cpp$")
  set_property(TARGET base PROPERTY SOURCES ${storno_base_sources})
  message(STATUS "base/FileLogger.cpp uses POSIX calls: the log writer and the settings are left "
                 "out of this Windows build")
endif()

add_subdirectory(tests)
