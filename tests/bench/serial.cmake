# Serial port: round trips through the port object against raw calls, and the monitor's CPU use.
set(serial_bench_root ${CMAKE_CURRENT_LIST_DIR}/../..)
foreach(bench serial_bench serial_monitor_bench)
  add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp
                          ${serial_bench_root}/tests/serial/PtyPair.cpp)
  target_include_directories(${bench} PRIVATE ${serial_bench_root}
                                              ${serial_bench_root}/tests/serial)
  target_link_libraries(${bench} PRIVATE serial platform Threads::Threads)
endforeach()
