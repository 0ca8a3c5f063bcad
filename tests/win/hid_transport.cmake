# The HID transport over the emulated amplifiers and over the system's HID stack, and the
# link's writer on top of it.
quarn_add_test(hid_transport_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hid_transport_test.cpp ${CMAKE_CURRENT_LIST_DIR}/link_writer_test.cpp
  LIBS quarn_emulator_win quarn_device_win)
