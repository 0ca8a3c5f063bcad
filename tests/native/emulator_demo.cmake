# The emulated console's demo scene.
quarn_add_test(emulator_demo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator_demo_scene_test.cpp
  LIBS quarn_emulator_core)
