// The library core's only contact with the operating system.
//
// Everything else in the library is plain C++. The Windows definitions live in
// platform_win.cpp (message box, ExitProcess, IsBadReadPtr); the native stand-ins
// that the tests run against live in platform.cpp, compiled only where _WIN32 is
// not defined, because every non-_win source of this folder is part of the core
// library in both builds.
#pragma once

#include <cstddef>

// Shows a fatal error to the user and blocks until it is acknowledged.
void PlatformShowFatal(const char* message, const char* caption);

// Ends the process at once with the given exit code; nothing after it runs.
[[noreturn]] void PlatformExit(int code);

// Non-zero when the first `size` bytes at `pointer` cannot be read.
int PlatformIsBadReadPtr(const void* pointer, std::size_t size);
