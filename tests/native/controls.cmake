# The skinned controls' arithmetic: slider travel and level conversions.
quarn_add_test(controls_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/controls_slider_travel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_level_conversion_test.cpp
  LIBS quarn_controls_core)
