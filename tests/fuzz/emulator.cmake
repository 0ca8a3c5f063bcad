# Its inputs are whole sessions of frames, each against a new amplifier: 30000 of them take as
# long as 100000 of the quicker targets.
quarn_add_fuzzer(emulator_fuzz RUNS 30000 SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator_fuzz.cpp LIBS quarn_emulator_core)
