# LoadFromText under libFuzzer. The receipt sources are compiled into the target itself so that
# the fuzzer sees their coverage. Seed corpus: corpus/receipt/.
file(GLOB receipt_fuzz_sources ${CMAKE_SOURCE_DIR}/receipt/*.cpp)
add_executable(receipt_fuzz ${CMAKE_CURRENT_LIST_DIR}/receipt_fuzz.cpp ${receipt_fuzz_sources})
target_include_directories(receipt_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(receipt_fuzz PRIVATE basics)
target_compile_options(receipt_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                                            -fno-sanitize-recover=all)
target_link_options(receipt_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
