/*
 * Formats and shows the message, then logs the text and closes the log before exiting, because
 * LogPrint only buffers.
 */
#include "graphics/fatal.h"

#include <cstdio>

#include "graphics/log.h"
#include "graphics/platform.h"

namespace {
constexpr char kFatalCaption[] = "An error has occured!";
constexpr std::size_t kFatalTextSize = 1024;

const char* OrNull(const char* text) { return text != nullptr ? text : "(null)"; }
}  // namespace

void FatalError(const char* text, const char* file, int line) {
  char message[kFatalTextSize];
  std::snprintf(message, sizeof message, "Error: ( %s )\n\nLook at: %s (line %d)", OrNull(text),
                OrNull(file), line);
  PlatformShowFatal(message, kFatalCaption);
  // Passed through %s so that a percent sign in a condition's source text is not taken as a
  // conversion.
  LogPrint("%s", OrNull(text));
  LogClose();
  PlatformExit(1);
}
