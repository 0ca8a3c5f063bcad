# The frames on their way to the amplifier: the send queue, the writer and the image requests,
# over a fake port.
quarn_add_test(device_link_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_traffic_test.cpp
  LIBS quarn_device_core)
