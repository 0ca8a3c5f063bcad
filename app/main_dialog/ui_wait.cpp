/*
 * Keeps two independent timing services: a wait that a process-wide hook can replace, and a
 * background thread that advances the shared tick count.
 */
#include "app/main_dialog/ui_wait.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "app/main_dialog/console_state.h"
#include "framework/win_thread.h"

namespace {

constexpr DWORD kTickPeriodMs = 500;

// Built on first use, so it is ready even for a call during static initialisation.
UiDelayHook& HookSlot() {
  static UiDelayHook hook;
  return hook;
}

std::atomic<bool> g_ticksHeld{false};

UINT TickThreadProc(LPVOID) {
  for (;;) {
    Sleep(kTickPeriodMs);
    // Holding skips only the count; the sleeps run on, so after release the next tick comes when
    // the current sleep ends.
    if (!g_ticksHeld) ++g_tickCount;
  }
}

}  // namespace

void UiDelay(DWORD ms) {
  if (const UiDelayHook& hook = HookSlot()) {
    hook(ms);
    return;
  }
  Sleep(ms);
}

void SetUiDelayHook(UiDelayHook hook) { HookSlot() = std::move(hook); }

void HoldTicks(bool held) { g_ticksHeld = held; }

void StartTickThread() {
  // The thread never ends, so its handle is kept for the whole run.
  static std::once_flag started;
  static std::unique_ptr<CWinThread> thread;
  std::call_once(started, [] { thread = AfxBeginThread(TickThreadProc, nullptr); });
}
