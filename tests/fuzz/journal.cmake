# The journal link's frame reader under libFuzzer: the fuzzer plays the device on an in-memory
# line under a virtual clock. The link's sources are compiled into the target for coverage.
# Seed corpus: corpus/journal/.
file(GLOB journal_fuzz_sources ${CMAKE_SOURCE_DIR}/journal/*.cpp)
add_executable(journal_fuzz ${CMAKE_CURRENT_LIST_DIR}/journal_fuzz.cpp ${journal_fuzz_sources})
target_include_directories(journal_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(journal_fuzz PRIVATE serial basics)
target_compile_options(journal_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                                            -fno-sanitize-recover=all)
target_link_options(journal_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
