quarn_add_test(graphics_vec_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_vec_test.cpp LIBS quarn_graphics_core)
