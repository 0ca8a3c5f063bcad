# quarn_module(NAME DEPS ...): a module folder's library. Its *.cpp files that only compute form
# NAME_core (both builds); files named *_win.cpp hold the platform side and form NAME_win, built
# only in the cross build on top of NAME_core. A module of platform files alone has no NAME_core
# and a NAME_win of its own.
include_guard(GLOBAL)

function(quarn_module name)
  cmake_parse_arguments(M "" "" "CORE_DEPS;WIN_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(core_sources ${all_sources})
  list(FILTER core_sources EXCLUDE REGEX "_win\\.cpp$")
  set(win_sources ${all_sources})
  list(FILTER win_sources INCLUDE REGEX "_win\\.cpp$")

  if(core_sources)
    add_library(${name}_core STATIC ${core_sources})
    target_link_libraries(${name}_core PUBLIC ${M_CORE_DEPS} PRIVATE quarn_warnings)
    if(QUARN_FUZZ)
      # The fuzzers test this code: its coverage guides them, not only their harnesses'. Whatever
      # links it gets the coverage callbacks from the fuzzer runtime without its main.
      target_compile_options(${name}_core PRIVATE -fsanitize=fuzzer-no-link)
      target_link_options(${name}_core INTERFACE -fsanitize=fuzzer-no-link)
    endif()
  endif()

  if(QUARN_WINDOWS AND win_sources)
    add_library(${name}_win STATIC ${win_sources})
    if(core_sources)
      target_link_libraries(${name}_win PUBLIC ${name}_core)
    endif()
    target_link_libraries(${name}_win PUBLIC ${M_WIN_DEPS} PRIVATE quarn_warnings)
  endif()
endfunction()
