# The handle owners' template, over a handle that only counts its closings.
quarn_add_test(base_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_owner_test.cpp)
