# Every input draws twice and compares whole pictures: 50000 of them take as long as 100000
# of the quicker targets.
quarn_add_fuzzer(graphics_ras_array_fuzz RUNS 50000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_ras_array_fuzz.cpp LIBS quarn_graphics_core)
if(TARGET graphics_ras_array_fuzz)
  # The harness compares whole pictures pixel by pixel after every input;
  # optimised, that stays a small part of each run.
  target_compile_options(graphics_ras_array_fuzz PRIVATE -O1)
endif()
