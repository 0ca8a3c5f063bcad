# The frames on their way to the amplifier: the send queue, the writer and the image requests,
# over a fake port.
quarn_add_test(device_link_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_traffic_test.cpp
  LIBS quarn_device_core)

# The link's clock on a virtual clock: its timers and the requests' ages, then the whole link
# (clock, traffic, reply parser) against an emulated amplifier that loses requests, damages an
# image or goes silent.
quarn_add_test(link_clock_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_clock_test.cpp ${CMAKE_CURRENT_LIST_DIR}/link_clock_losses_test.cpp
  LIBS quarn_device_core quarn_emulator_core)
