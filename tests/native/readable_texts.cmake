# The tests' own main: how it writes a failure's wide texts.
quarn_add_test(readable_texts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/readable_texts_test.cpp)
