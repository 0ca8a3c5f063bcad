/*
 * Reads keys from the keyboard unless a process-wide hook is installed, which then answers each
 * query alone.
 */
#include "framework/key_state.h"

#include <utility>

namespace {
KeyStateHook& Hook() {
  static KeyStateHook hook;
  return hook;
}
}  // namespace

SHORT AfxGetAsyncKeyState(int virtualKey) {
  if (const KeyStateHook& hook = Hook()) return hook(virtualKey);
  return ::GetAsyncKeyState(virtualKey);
}

void SetKeyStateHook(KeyStateHook hook) { Hook() = std::move(hook); }
