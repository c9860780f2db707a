# Parsing time of long journal receipt texts; prints the times and the 20,000 / 2,000 line ratio.
add_executable(receipt_bench ${CMAKE_CURRENT_LIST_DIR}/receipt_bench.cpp)
target_link_libraries(receipt_bench PRIVATE receipt)
