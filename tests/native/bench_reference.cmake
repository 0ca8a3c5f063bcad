# The benchmark's reference of exact area coverage.
quarn_add_test(bench_reference_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_reference_test.cpp
  LIBS quarn_bench_reference)
