quarn_add_test(graphics_ras_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_coverage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_clip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_far_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_exact_test.cpp
  LIBS quarn_graphics_core quarn_bench_reference)
