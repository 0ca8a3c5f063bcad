// Notices the EQ response panel sends to its parent window.
#pragma once

#include <windows.h>

inline constexpr UINT WM_EQPANEL_BANDCHANGED = 0x1421;
inline constexpr UINT WM_EQPANEL_EMPTYCLICK = 0x1422;
inline constexpr UINT WM_EQPANEL_BANDSELECTED = 0x1423;
