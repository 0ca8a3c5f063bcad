// Waits on the user-interface thread. The firmware download, the navigation read and closing
// hold the interface still while the amplifier answers; tests replace the wait with one that
// returns as soon as the emulated amplifier's answer has been read.
#pragma once

#include <windows.h>

#include <functional>

// Sleeps ms milliseconds, or calls the hook in place of sleeping.
void UiDelay(DWORD ms);

using UiDelayHook = std::function<void(DWORD ms)>;
// Process-wide; an empty function brings the real sleep back.
void SetUiDelayHook(UiDelayHook hook);

// The half-second tick thread: adds 1 to g_tickCount every 500 ms until the process ends.
// Started once per process, however often it is asked for.
void StartTickThread();
// While held, the tick thread adds nothing: a test that plays the ticks itself is not raced by
// the real ones.
void HoldTicks(bool held);
