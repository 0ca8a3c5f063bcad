# The console's handling of the EQ panel's notices, against an emulated amplifier.
quarn_add_test(console_eqpanel_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_eqpanel_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)
