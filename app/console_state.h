// What the console shows and edits right now, shared by its views and its frame builders.
#pragma once

// The channel whose values the dialog shows (0-5) and whose band frames go out.
extern int g_curChannel;

// The slot selected in the EQ panel (0-9 bands, 10 high-pass, 11 low-pass), -1 for none.
extern int g_selBand;
