#include "framework/win_thread.h"

#include <process.h>

namespace {

struct StartBlock {
  AFX_THREADPROC proc;
  LPVOID param;
};

unsigned __stdcall ThreadEntry(void* raw) {
  // Takes the start block back from the thread that made it.
  std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(raw));
  return start->proc(start->param);
}

}  // namespace

bool CWinThread::Wait(DWORD timeoutMs) const {
  HANDLE handle = m_thread.Get();
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD remaining = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG elapsed = ::GetTickCount64() - start;
      remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
    }
    // MWMO_INPUTAVAILABLE: a sent message that a queue-status call has already seen (and so no
    // longer counts as new) must still wake the wait, or the sender and this wait would wait
    // for each other for good.
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;  // time-out or failure
    // Peeking runs the handlers of the sent messages; nothing is taken from the queue.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

DWORD CWinThread::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (!::GetExitCodeThread(m_thread.Get(), &code)) return STILL_ACTIVE;
  return code;
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize) {
  if (proc == nullptr) return nullptr;
  auto start = std::make_unique<StartBlock>(StartBlock{proc, param});
  unsigned threadId = 0;
  const uintptr_t raw = ::_beginthreadex(nullptr, stackSize, &ThreadEntry, start.get(), CREATE_SUSPENDED, &threadId);
  if (raw == 0) return nullptr;  // the start block is still ours and goes with `start`
  UniqueHandle thread(reinterpret_cast<HANDLE>(raw));
  static_cast<void>(start.release());  // the thread owns it now
  ::SetThreadPriority(thread.Get(), priority);
  ::ResumeThread(thread.Get());
  return std::make_unique<CWinThread>(std::move(thread), static_cast<DWORD>(threadId));
}
