# The free-function rasterizer, side by side with LRasEdgeFlag.
quarn_add_test(graphics_ras_array_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_array_test.cpp
  LIBS quarn_graphics_core)
