quarn_add_test(emulator_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator_test.cpp ${CMAKE_CURRENT_LIST_DIR}/emulator_link_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/emulator_loader_test.cpp
  LIBS quarn_emulator_core)
