# The window framework's tests (Wine). Resource scripts need the RC language in this folder too.
enable_language(RC)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/framework_test.rc PROPERTIES COMPILE_FLAGS "-c 65001")
quarn_add_test(framework_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/framework_message_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_data_exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_timer_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_app_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_gdi_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_controls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framework_test.rc
  LIBS quarn_framework)
