# Every input draws and checks whole buffers: 50000 of them take as long as 100000 of the
# quicker targets.
quarn_add_fuzzer(graphics_ras_fuzz RUNS 50000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_fuzz.cpp LIBS quarn_graphics_core)
