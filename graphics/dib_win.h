// The pixel memory of a render buffer on Windows: a 32-bit DIB section selected
// into a memory device context, ready to be copied to a window with BitBlt.
#pragma once

#include <windows.h>

// A positive height gives bottom-up rows. The pixels go to *bits, the bitmap to
// *bitmap and the object it replaced in the context to *previous; releasing
// them (and the returned context) is the caller's.
HDC LCreateDIB(HDC dc, int width, int height, void** bits, HBITMAP* bitmap, HGDIOBJ* previous);
