# The handle owners against the system: each kind's failure value and its closing.
quarn_add_test(base_handles_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_handles_test.cpp
  LIBS quarn_framework gdi32 setupapi)
