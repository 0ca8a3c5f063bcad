// What the console shows and edits right now, shared by its views and its frame builders.
#pragma once

#include <cstdint>

// The channel whose values the dialog shows (0-5) and whose band frames go out.
extern int g_curChannel;

// How the delay edits show and read the delay: 0 milliseconds, 1 centimetres (at start).
extern std::uint8_t g_delayUnit;
