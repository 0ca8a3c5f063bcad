# The EQ panel window inside a test parent: creation, drawing through its DIB
# surface, and the mouse editing with its notices.
quarn_add_test(eqpanel_win_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/eqpanel_window_test.cpp
  LIBS quarn_eqpanel_win)
