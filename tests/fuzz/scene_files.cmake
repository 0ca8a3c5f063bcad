quarn_add_fuzzer(scene_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_file_fuzz.cpp LIBS quarn_device_core)
quarn_add_fuzzer(firmware_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/firmware_file_fuzz.cpp LIBS quarn_device_core)
quarn_add_fuzzer(version_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_text_fuzz.cpp LIBS quarn_device_core)
