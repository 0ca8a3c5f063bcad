# The graphics library's Windows side: the DIB target of the render buffer.
quarn_add_test(graphics_core_win_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_core_dib_test.cpp
  LIBS quarn_graphics_win)
