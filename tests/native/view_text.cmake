# The console views' texts and slider positions: pure, so they are checked natively too.
quarn_add_test(view_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_text_test.cpp ${CMAKE_SOURCE_DIR}/app/view_text.cpp)
