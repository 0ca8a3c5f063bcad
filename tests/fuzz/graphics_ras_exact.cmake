# The rasterizer against the exact point-sampling reference of graphics_ras_exact_test, for longer
# runs than the test's. Every input draws a scene in eight modes through both interfaces and works
# out the reference at four sample counts: 150 of them take about as long as 100000 of the quicker
# targets. The test's helpers bring GoogleTest's headers.
quarn_add_fuzzer(graphics_ras_exact_fuzz RUNS 150 SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_exact_fuzz.cpp
  LIBS quarn_graphics_core gtest)
