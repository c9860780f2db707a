# A refund-sized printer sequence against the simulated printer, paced at 115200 baud and unpaced:
# total time, pure line time of every byte both ways, and their ratio.
add_executable(printer_refund_bench ${CMAKE_CURRENT_LIST_DIR}/printer_refund_bench.cpp)
target_link_libraries(printer_refund_bench PRIVATE printer devsim)
target_include_directories(printer_refund_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
