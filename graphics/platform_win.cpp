// The platform seam on Windows: the fatal message box, process exit and the
// readability probe of the allocator's block checks.
#include <windows.h>

#include "graphics/platform.h"

void PlatformShowFatal(const char* message, const char* caption) {
  MessageBoxA(nullptr, message, caption, MB_ICONERROR);
}

void PlatformExit(int code) { ExitProcess(static_cast<UINT>(code)); }

int PlatformIsBadReadPtr(const void* pointer, std::size_t size) {
  return IsBadReadPtr(pointer, size) ? 1 : 0;
}
