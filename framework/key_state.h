// The state of a key at this moment, as GetAsyncKeyState reports it, behind a seam so that a
// test can say which keys are held without touching the real keyboard.
#pragma once

#include <windows.h>

#include <functional>

// GetAsyncKeyState, or the test hook when one is set.
SHORT AfxGetAsyncKeyState(int virtualKey);
// True when the key is held down (the high bit of the state).
inline bool AfxIsKeyHeld(int virtualKey) { return (AfxGetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Answers every key-state question in the process instead of the keyboard; empty removes it.
using KeyStateHook = std::function<SHORT(int virtualKey)>;
void SetKeyStateHook(KeyStateHook hook);
