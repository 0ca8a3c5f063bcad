quarn_add_fuzzer(reply_parser_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_parser_fuzz.cpp LIBS quarn_device_core)
