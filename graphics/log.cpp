#include "graphics/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kLogFileName[] = "log.txt";
constexpr std::size_t kLogBufferSize = 8192;
constexpr std::size_t kLogLineSize = 1024;  // one formatted entry, terminator included

// Taken straight from the runtime heap so that the log stays outside the
// allocator's total; it lives until the process ends.
char* g_logBuffer = nullptr;
std::size_t g_logUsed = 0;  // the write cursor, as an offset into the buffer
std::FILE* g_logFile = nullptr;

void WriteOut() {
  if (g_logFile != nullptr && g_logUsed > 0) {
    std::fwrite(g_logBuffer, 1, g_logUsed, g_logFile);
    std::fflush(g_logFile);
  }
}
}  // namespace

int LogPrint(const char* format, ...) {
  if (g_logBuffer == nullptr) {
    g_logBuffer = static_cast<char*>(std::malloc(kLogBufferSize));
    if (g_logBuffer == nullptr) return 0;
    g_logUsed = 0;
    // A log that cannot be created loses its text; the caller goes on regardless.
    g_logFile = std::fopen(kLogFileName, "wb");
  }

  char text[kLogLineSize] = "";
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
    va_end(args);
  }
  // A longer entry is cut at the line buffer.
  const std::size_t n = std::strlen(text);

  if (g_logUsed + n + 4 >= kLogBufferSize) {
    WriteOut();
    g_logUsed = 0;
  }
  std::memcpy(g_logBuffer + g_logUsed, text, n);
  std::memcpy(g_logBuffer + g_logUsed + n, "\r\n", 2);
  g_logUsed += n + 2;
  return static_cast<int>(n);
}

void LogClose() {
  if (g_logBuffer == nullptr || g_logUsed == 0) return;
  WriteOut();
  if (g_logFile != nullptr) {
    std::fclose(g_logFile);
    g_logFile = nullptr;
  }
}
