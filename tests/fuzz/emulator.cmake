quarn_add_fuzzer(emulator_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator_fuzz.cpp LIBS quarn_emulator_core)
