# The graphics library's own window layer.
quarn_add_test(graphics_window_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_window_test.cpp
  LIBS quarn_graphics_win)
