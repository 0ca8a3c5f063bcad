quarn_add_fuzzer(graphics_ras_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_fuzz.cpp LIBS quarn_graphics_core)
