# The console end to end: the main dialog and its device link against emulated amplifiers.
quarn_add_test(console_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_face_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_link_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_timers_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)

# The menu bar's commands, scene files and closing, the firmware update and the small dialogs;
# the link on the console's real timers.
quarn_add_test(console_scenes_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console_menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_scene_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_firmware_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_gate_nav_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_real_timers_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)

# Editing as a user does it: keys, focus and presses. The keyboard focus belongs to the one
# active window of the display, so these run alone.
quarn_add_test(console_edit_tests SERIAL
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console_buttons_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_property_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)

# Start-up of the program as a whole; it starts the emulated console, so it runs alone.
quarn_add_test(console_start_tests SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_start_test.cpp
  LIBS quarn_app quarn_resources)

# Whole-dialog repaints counted for GDI objects; heavy enough to run alone.
quarn_add_test(console_gdi_tests SERIAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_gdi_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)

# The link under long runs of unplugs, stalls and bad files: a few cycles here, as many as asked
# for through tools/stress-link.sh.
quarn_add_test(console_stress_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_stress_test.cpp
  LIBS quarn_app quarn_resources quarn_emulator_win comctl32)
