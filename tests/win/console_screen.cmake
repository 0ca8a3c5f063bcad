# What the console's window shows, read from the screen and held against what it holds. The
# window is shown and takes the focus, so these run alone.
quarn_add_test(console_screen_tests SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_screen_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)
