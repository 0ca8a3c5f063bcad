# Its inputs are whole sessions of frames, each against a new amplifier: 40000 of them take as
# long as 100000 inputs of the other targets.
quarn_add_fuzzer(emulator_fuzz RUNS 40000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator_fuzz.cpp LIBS quarn_emulator_core)
