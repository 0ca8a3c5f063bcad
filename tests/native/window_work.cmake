# The stress runs' account of what held the window during a wait (tests/window_work.h).
quarn_add_test(window_work_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_work_test.cpp)
