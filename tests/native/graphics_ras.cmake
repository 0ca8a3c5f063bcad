quarn_add_test(graphics_ras_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_coverage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_clip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_far_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_exact_test.cpp
  LIBS quarn_graphics_core quarn_bench_reference)
# The exact test's random scenes cost about a hundred times as much under the sanitizers as
# optimised: there each kind and sample count checks a share of them, so that no test comes near
# its time limit on a loaded machine, and the optimised build's gate checks them all.
if(QUARN_SANITIZE)
  target_compile_definitions(graphics_ras_tests PRIVATE QUARN_RAS_EXACT_SANITIZED=1)
endif()
if(QUARN_BENCH)
  add_test(NAME graphics_bench.exact_scenes
    COMMAND graphics_ras_tests --gtest_filter=Edges/*:Allowance/*:Kinds/*:RasBeyondSideTest.*)
endif()
