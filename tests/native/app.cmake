# The console's rules that only compute: the views' texts and the value entry's arithmetic.
quarn_add_test(app_core_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/edit_rules_test.cpp
  LIBS quarn_app_core)
