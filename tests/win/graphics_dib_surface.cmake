# The owning DIB surface of the graphics library's Windows side.
quarn_add_test(graphics_dib_surface_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_dib_surface_test.cpp
  LIBS quarn_graphics_win)
