// Worker threads. AfxBeginThread starts the procedure at once; the returned object owns the
// thread's handle (not the thread: dropping it lets the thread run on).
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

#include "base/unique_handle.h"

using AFX_THREADPROC = UINT (*)(LPVOID param);

class CWinThread {
 public:
  CWinThread(UniqueHandle thread, DWORD threadId) : m_thread(std::move(thread)), m_threadId(threadId) {}

  HANDLE Handle() const { return m_thread.Get(); }
  DWORD ThreadId() const { return m_threadId; }

  // Waits up to timeoutMs (INFINITE for no limit) for the thread to end, meanwhile handling
  // the messages other threads send to this thread's windows, so that a worker that
  // SendMessages to the waiting user-interface thread cannot deadlock it. Posted messages stay
  // queued. True when the thread has ended.
  bool Wait(DWORD timeoutMs = INFINITE) const;
  // The procedure's return value once the thread has ended, STILL_ACTIVE before.
  DWORD ExitCode() const;

 private:
  UniqueHandle m_thread;
  DWORD m_threadId;
};

// Null when the thread could not be started. priority is a THREAD_PRIORITY_ value.
std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0);
