# The legacy frame format, its link and the byte work of the diagnostic senders.
quarn_add_test(device_legacy_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_legacy_frames_test.cpp ${CMAKE_CURRENT_LIST_DIR}/device_legacy_link_test.cpp
  LIBS quarn_device_core)
