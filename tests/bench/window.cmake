# The window's start-up time under Xvfb (a script; needs Xvfb and the storno executable).
if(STORNO_WITH_QT)
  add_test(NAME bench_window_start
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_start.sh $<TARGET_FILE:storno> 10)
endif()
