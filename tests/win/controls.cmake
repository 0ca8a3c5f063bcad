# The skinned controls under Wine. The screen tests show windows, read their pixels and move
# the mouse, so they run alone.
quarn_add_test(controls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/controls_bitmap_slider_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_image_button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_color_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_edits_test.cpp
  LIBS quarn_controls_win comctl32)

quarn_add_test(controls_screen_tests SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/controls_screen_test.cpp
  LIBS quarn_controls_win comctl32)
