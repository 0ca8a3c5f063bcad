// Notices a bitmap slider posts to its parent window.
#pragma once

#include <windows.h>

inline constexpr UINT WM_SKINSLIDER_MOVING = 0x28D1;
inline constexpr UINT WM_SKINSLIDER_RELEASED = 0x28D2;
