# Compiler settings shared by every target of the project.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(QUARN_WINDOWS ON)
else()
  set(QUARN_WINDOWS OFF)
endif()

option(QUARN_SANITIZE "Native build: AddressSanitizer and UBSan on every target" OFF)
option(QUARN_FUZZ "Native build with clang: build the libFuzzer targets" OFF)
option(QUARN_BENCH "Native build: build the Google Benchmark binaries" OFF)

add_library(quarn_warnings INTERFACE)
target_compile_options(quarn_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
option(QUARN_WERROR "Treat warnings as errors" ON)
if(QUARN_WERROR)
  target_compile_options(quarn_warnings INTERFACE -Werror)
endif()

if(QUARN_WINDOWS)
  # Wide API everywhere; UTF-8 sources and strings.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=UTF-8)
  # A self-contained .exe: no mingw runtime DLLs to ship or to find under Wine.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(QUARN_SANITIZE AND NOT QUARN_WINDOWS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# GoogleTest from the distribution's sources, built with our flags.
function(quarn_add_googletest)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endfunction()
