// The fatal-error path that every failed check of the library ends in.
#pragma once

// Shows "Error: ( text )" with the source place, writes the text as one line of
// "log.txt" and ends the process with exit code 1.
[[noreturn]] void FatalError(const char* text, const char* file, int line);

// A precondition check that stays in every build: a failed condition ends the
// process through FatalError with the condition's own source text.
#define L_ASSERT(condition)                                       \
  do {                                                            \
    if (!(condition)) FatalError(#condition, __FILE__, __LINE__); \
  } while (0)
