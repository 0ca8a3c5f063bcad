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

// A window of this thread, and a worker started to send it messages.
class WorkerSending : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fwtest::CreateTopLevel(window_)); }

  // Starts the worker: it sends the window `sends` messages, then ends.
  void StartWorker(int sends) {
    job_ = std::make_unique<WorkerJob>();
    job_->target = window_.m_hWnd;
    job_->sends = sends;
    thread_ = AfxBeginThread(&SendingWorker, job_.get());
    ASSERT_NE(thread_, nullptr);
  }

  TimerWindow window_;
  std::unique_ptr<WorkerJob> job_;
  std::unique_ptr<CWinThread> thread_;
};

TEST_F(WorkerSending, WaitingKeepsServingMessagesTheWorkerSends) {
  StartWorker(50);
  EXPECT_TRUE(thread_->Wait());
  EXPECT_EQ(window_.worker_messages, 50);
  EXPECT_EQ(job_->sum.load(), 2 * (50 * 51 / 2));
  EXPECT_EQ(thread_->ExitCode(), 5u);
}

TEST_F(WorkerSending, WaitingLeavesPostedMessagesQueued) {
  window_.PostMessage(WM_FROM_WORKER, 1);
  StartWorker(1);
  ASSERT_TRUE(thread_->Wait());
  EXPECT_EQ(window_.worker_messages, 1) << "only the sent one so far";
  fwtest::PumpPending();
  EXPECT_EQ(window_.worker_messages, 2);
}

TEST_F(WorkerSending, WaitingServesASentMessageThatAQueueStatusCallHasAlreadySeen) {
  StartWorker(1);
  // Looking at the queue until the worker's message is in it marks that message as seen: from
  // then on it no longer counts as new input, though it has not been handled.
  while ((HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0) ::SwitchToThread();
  // The limit only keeps a broken wait from hanging the run; the worker ends at once once its
  // message has been served.
  constexpr DWORD kBrokenWaitLimitMs = 5000;
  EXPECT_TRUE(thread_->Wait(kBrokenWaitLimitMs)) << "the seen message was never served";
  EXPECT_EQ(window_.worker_messages, 1);
  fwtest::PumpPending();  // lets a worker that the broken wait left blocked finish
  thread_->Wait();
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

TEST(Threads, NoProcedureNoThread) { EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr); }

}  // namespace
