#include <windows.h>

#include "graphics/sample.h"

int SayHello(void* /*instance*/, void* /*previous*/, char* /*commandLine*/, int /*show*/) {
  return MessageBoxA(nullptr, "Hello World!", "SayHello", MB_OK);
}
