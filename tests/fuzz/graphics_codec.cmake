# Every input decodes, and half of them also encode and decode again: 50000 of them take as
# long as 100000 of the quicker targets.
quarn_add_fuzzer(graphics_codec_fuzz RUNS 50000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_codec_fuzz.cpp LIBS quarn_graphics_core)
