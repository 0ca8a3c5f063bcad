// Native stand-ins for the platform seam, used by the tests on Linux. The
// Windows build takes platform_win.cpp instead; this file compiles to nothing there.
#ifndef _WIN32

#include "graphics/platform.h"

#include <cstdio>
#include <cstdlib>

void PlatformShowFatal(const char* message, const char* caption) {
  std::fprintf(stderr, "%s\n%s\n", caption, message);
  std::fflush(stderr);  // the process may end right after, without flushing
}

void PlatformExit(int code) {
  // Like ExitProcess: no static destructors and no leak report for the blocks
  // that are still allocated when a fatal error strikes.
  std::_Exit(code);
}

int PlatformIsBadReadPtr(const void* pointer, std::size_t /*size*/) {
  // There is no cheap probe of readability here; only null is known to be bad.
  return pointer == nullptr ? 1 : 0;
}

#endif  // _WIN32
