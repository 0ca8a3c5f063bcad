quarn_add_fuzzer(legacy_reply_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/legacy_reply_fuzz.cpp LIBS quarn_device_core)
