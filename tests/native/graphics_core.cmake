# The graphics library's core: allocator, log and fatal path, colours, render
# buffer, lines, shapes, text and images.
quarn_add_test(graphics_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_color_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_render_buffer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_shapes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_core_image_test.cpp
  LIBS quarn_graphics_core)
