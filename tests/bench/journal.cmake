# The receipt search dialogue against the simulated device paced at 115200 baud.
add_executable(journal_search_bench ${CMAKE_CURRENT_LIST_DIR}/journal_search_bench.cpp)
target_link_libraries(journal_search_bench PRIVATE journal devsim)
target_include_directories(journal_search_bench PRIVATE ${CMAKE_SOURCE_DIR})
