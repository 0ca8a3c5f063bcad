quarn_add_test(device_frames_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_frames_test.cpp ${CMAKE_CURRENT_LIST_DIR}/reply_parser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/send_queue_test.cpp
  LIBS quarn_device_core)
