# The EQ panel's pure side: response curves, the band model with its mouse
# editing, and frames drawn into a render buffer.
quarn_add_test(eqpanel_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/eqpanel_curve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eqpanel_model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eqpanel_draw_test.cpp
  LIBS quarn_eqpanel_core)
