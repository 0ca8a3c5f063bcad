#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/win/framework_test_support.h"
#include "framework/message_entries.h"
#include "framework/unique_handle.h"
#include "framework/win_thread.h"

namespace {

using ::testing::ElementsAre;

constexpr UINT WM_FROM_WORKER = WM_APP + 20;

class TimerWindow : public CWnd {
 public:
  std::vector<UINT_PTR> ticks;
  int worker_messages = 0;

  void OnTimer(UINT_PTR id) {
    ticks.push_back(id);
    KillTimer(id);
  }
  LRESULT OnFromWorker(WPARAM value, LPARAM) {
    ++worker_messages;
    return static_cast<LRESULT>(value * 2);
  }

  static const MessageMap& GetThisMessageMap() {
    static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                                On::Timer(&TimerWindow::OnTimer),
                                                                On::Message(WM_FROM_WORKER, &TimerWindow::OnFromWorker),
                                                            });
    return map;
  }
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
};

TEST(Timers, ATimerTicksIntoItsHandlerWhenMessagesArePumped) {
  TimerWindow window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));
  ASSERT_NE(window.SetTimer(7, 10), 0u);
  fwtest::PumpUntil([&] { return !window.ticks.empty(); });
  EXPECT_THAT(window.ticks, ElementsAre(UINT_PTR{7}));
}

TEST(Timers, TheObserverHearsOfEverySetAndKill) {
  struct Call {
    TimerEvent::Kind kind;
    HWND window;
    UINT_PTR id;
    UINT period;
    bool operator==(const Call& o) const {
      return kind == o.kind && window == o.window && id == o.id && period == o.period;
    }
  };
  std::vector<Call> calls;
  fwtest::ScopedTimerObserver observer(
      [&](const TimerEvent& e) { calls.push_back({e.kind, e.window, e.id, e.periodMs}); });
  TimerWindow window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));
  window.SetTimer(1, 100);
  window.SetTimer(2, 2000);
  window.SetTimer(1, 500);  // re-arming replaces the period
  window.KillTimer(2);
  const HWND w = window.m_hWnd;
  EXPECT_THAT(calls, ElementsAre(Call{TimerEvent::Kind::Set, w, 1, 100}, Call{TimerEvent::Kind::Set, w, 2, 2000},
                                 Call{TimerEvent::Kind::Set, w, 1, 500}, Call{TimerEvent::Kind::Kill, w, 2, 0}));
  window.KillTimer(1);
}

// A worker that sends to the user-interface thread while that thread waits for it to end.
struct WorkerJob {
  HWND target;
  int sends;
  std::atomic<long> sum{0};
};

UINT SendingWorker(LPVOID param) {
  auto* job = static_cast<WorkerJob*>(param);
  for (int i = 1; i <= job->sends; ++i) {
    job->sum += static_cast<long>(::SendMessageW(job->target, WM_FROM_WORKER, static_cast<WPARAM>(i), 0));
  }
  return 5;
}

TEST(Threads, WaitingKeepsServingMessagesTheWorkerSends) {
  TimerWindow window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));
  WorkerJob job{window.m_hWnd, 50};
  std::unique_ptr<CWinThread> thread = AfxBeginThread(&SendingWorker, &job);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->Wait());
  EXPECT_EQ(window.worker_messages, 50);
  EXPECT_EQ(job.sum.load(), 2 * (50 * 51 / 2));
  EXPECT_EQ(thread->ExitCode(), 5u);
}

UINT WaitForEvent(LPVOID param) {
  ::WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
  return 9;
}

TEST(Threads, ABoundedWaitReportsAThreadThatHasNotEnded) {
  UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(release.Valid());
  std::unique_ptr<CWinThread> thread = AfxBeginThread(&WaitForEvent, release.Get());
  ASSERT_NE(thread, nullptr);
  EXPECT_FALSE(thread->Wait(0));
  EXPECT_EQ(thread->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
  ::SetEvent(release.Get());
  EXPECT_TRUE(thread->Wait());
  EXPECT_EQ(thread->ExitCode(), 9u);
}

TEST(Threads, WaitingLeavesPostedMessagesQueued) {
  TimerWindow window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));
  window.PostMessage(WM_FROM_WORKER, 1);
  WorkerJob job{window.m_hWnd, 1};
  std::unique_ptr<CWinThread> thread = AfxBeginThread(&SendingWorker, &job);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(thread->Wait());
  EXPECT_EQ(window.worker_messages, 1) << "only the sent one so far";
  fwtest::PumpPending();
  EXPECT_EQ(window.worker_messages, 2);
}

TEST(Threads, WaitingServesASentMessageThatAQueueStatusCallHasAlreadySeen) {
  TimerWindow window;
  ASSERT_TRUE(fwtest::CreateTopLevel(window));
  WorkerJob job{window.m_hWnd, 1};
  std::unique_ptr<CWinThread> thread = AfxBeginThread(&SendingWorker, &job);
  ASSERT_NE(thread, nullptr);
  // Looking at the queue until the worker's message is in it marks that message as seen: from
  // then on it no longer counts as new input, though it has not been handled.
  while ((HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0) ::SwitchToThread();
  // The limit only keeps a broken wait from hanging the run; the worker ends at once once its
  // message has been served.
  constexpr DWORD kBrokenWaitLimitMs = 5000;
  EXPECT_TRUE(thread->Wait(kBrokenWaitLimitMs)) << "the seen message was never served";
  EXPECT_EQ(window.worker_messages, 1);
  fwtest::PumpPending();  // lets a worker that the broken wait left blocked finish
  thread->Wait();
}

TEST(Threads, NoProcedureNoThread) { EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr); }

}  // namespace
