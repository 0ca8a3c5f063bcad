// The library's buffered text log, written to "log.txt" in the current directory.
#pragma once

// Appends one formatted line ("\r\n"-terminated) and returns the length of the
// formatted text without the line end. The file is created at the first call;
// text reaches it only when the buffer would overflow or at LogClose.
int LogPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes out what the buffer holds and closes the file (nothing when it is empty).
void LogClose();
