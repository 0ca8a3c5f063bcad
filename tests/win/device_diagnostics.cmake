# The diagnostic senders over the emulated amplifiers.
quarn_add_test(device_diagnostics_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_diagnostics_test.cpp
  LIBS quarn_emulator_win quarn_device_win)
