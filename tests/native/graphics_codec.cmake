# The byte compressor and the anti-aliased font it unpacks (a test program of
# their own, as loading the font sets a process-wide glyph table).
quarn_add_test(graphics_codec_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/graphics_codec_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics_font_aa_test.cpp
  LIBS quarn_graphics_core)
