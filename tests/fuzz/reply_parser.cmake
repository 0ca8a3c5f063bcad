# Every input is a stream of whole replies checked byte by byte: 50000 of them take as long as
# 100000 of the quicker targets.
quarn_add_fuzzer(reply_parser_fuzz RUNS 50000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_parser_fuzz.cpp LIBS quarn_device_core)
