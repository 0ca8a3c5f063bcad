/*
 * Creates a memory context and selects a new 32-bit DIB section into it; LDibSurface::Create
 * judges success from the handles and bits handed back.
 */
#include "graphics/dib_win.h"

HDC LCreateDIB(HDC dc, int width, int height, void** bits, HBITMAP* bitmap, HGDIOBJ* previous) {
  HDC memoryDc = CreateCompatibleDC(dc);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  // Four bytes per pixel match LArgb and leave rows unpadded.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  *bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  *previous = SelectObject(memoryDc, *bitmap);
  return memoryDc;
}
