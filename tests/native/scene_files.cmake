quarn_add_test(scene_files_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_files_test.cpp
  LIBS quarn_device_core)
