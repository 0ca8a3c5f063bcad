// A main dialog running modeless against emulated amplifiers, with the message boxes and timer
// settings it produces captured. The console's time is the test's own: the link's clock moves
// only when a test ticks one of its timers (the time jumps to that timer's next tick) or the
// console waits (UiDelay). Window timers never fire on their own: the pump drops every
// WM_TIMER, so each tick happens exactly when a test says so. A test that runs the console on
// its real timers and time asks for it before the console starts (UseRealTimers).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_dialog/console_state.h"
#include "app/link/device_list.h"
#include "app/main_dialog/ui_wait.h"
#include "device/link_clock.h"
#include "emulator/emulated_hid_backend.h"
#include "device/hid_backend.h"
#include "framework/message_box.h"
#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/mic.h"
#include "res/resource.h"
#include "framework/win_app.h"
#include "framework/wnd.h"

class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application does this at start; the dialog's sliders need it.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    HidSetBackend(&backend_);
    g_secondInstance = 0;
    SetMessageBoxHook([this](const std::wstring& text, const std::wstring&, UINT) {
      messages_.push_back(text);
      return IDOK;
    });
    SetTimerObserver([this](const TimerEvent& e) {
      if (dialog_ && e.window == dialog_->m_hWnd) timers_[e.id] = e.periodMs;
    });
    SetLinkTimeSource([this] { return now_; });
    // The console's waits take the time they ask for, on its clock too.
    SetUiDelayHook([this](DWORD ms) {
      AdvanceTime(ms);
      Sleep(ms);
    });
  }

  void TearDown() override {
    TestApp().m_pMainWnd = nullptr;
    dialog_.reset();
    SetUiDelayHook({});
    SetLinkTimeSource({});
    SetReceiveGapHook({});
    SetTimerObserver({});
    SetMessageBoxHook({});
    HidSetBackend(nullptr);
  }

  // The console runs on its real window timer and the real time from its start: the pump serves
  // WM_TIMER (PumpUntilWithTimers). Call it before StartConsole.
  static void UseRealTimers() { SetLinkTimeSource({}); }

  // The console's clock moves on (while the test's time is in use).
  void AdvanceTime(DWORD ms) { now_ += static_cast<LinkTime>(ms); }

  // Attaches amplifiers before the console starts, as if they were plugged in.
  std::size_t Attach() { return backend_.Attach(); }

  void StartConsole() {
    dialog_ = std::make_unique<CMic>(nullptr);
    TestApp().m_pMainWnd = dialog_.get();  // the small dialogs reach the console through it
    ASSERT_TRUE(dialog_->Create(IDD_MAIN, nullptr));
    Pump();
  }

  // The program's application object stands in the test program as a plain one.
  static CWinApp& TestApp() {
    static CWinApp app;
    return app;
  }

  CMic& Console() { return *dialog_; }

  // What the status line says: the link, or its failure (the processor on).
  std::wstring StatusLine() { return dialog_->GetDlgItemText(IDC_STATUS); }
  bool ShowsConnected() { return StatusLine() == StatusText(true, false, g_params.scene); }
  bool ShowsFailed() { return StatusLine() == StatusText(false, false, g_params.scene); }

  // Handles every message that waits, except timer ticks, which only tests produce.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // As the dialog's modal loop runs: each message passes PreTranslateMessage first.
  static void PumpThroughLoop() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) continue;
      if (AfxPreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // Pumps until done() holds; the receive thread reports by SendMessage, which the pump serves.
  // The limit only keeps a broken build from hanging the run.
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 2000; ++round) {
      Pump();
      if (done()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
  }

  // As the dialog's own loop: every message, its timers' ticks too, until done() holds or the
  // time given (real milliseconds) has passed.
  static bool PumpUntilWithTimers(const std::function<bool()>& done, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
      if (GetTickCount64() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // One tick of a link timer: the console's time moves to that timer's next tick (whatever
  // else falls due by then ticks too, as on the real clock) and the window timer's tick runs
  // the link's clock. The frames handed to the link's writer go out on the writer's thread: the
  // tick returns once they are written (or a report failed).
  void Tick(LinkTimer timer) {
    TickWithoutWaiting(timer);
    WaitForWrites();
  }

  // For a device that stalls: the tick returns as the console does, the writes still pending.
  void TickWithoutWaiting(LinkTimer timer) {
    ClockTick(timer);
    Pump();
  }

  // The tick alone, whatever waits for the window left waiting.
  void ClockTick(LinkTimer timer) {
    const LinkClock& clock = dialog_->Clock();
    const LinkTime at = clock.Running(timer) ? clock.NextDue(timer) : now_ + TRANSMIT_PERIOD_MS;
    now_ = std::max(now_, at);
    dialog_->OnTimer(TIMER_LINK_CLOCK);
  }

  // What the link's clock holds now.
  bool Synced() const { return dialog_->Clock().Synced(); }
  // When the next heartbeat goes out, counted from `from`.
  LinkTime HeartbeatAfter(LinkTime from) const { return dialog_->Clock().NextDue(LinkTimer::Heartbeat) - from; }
  bool Alive() const { return dialog_->Clock().Alive(); }
  // Waits until the receive thread has heard a heartbeat or probe reply since `since` replies.
  static bool PumpUntilReplyHeard(std::uint32_t since) {
    return PumpUntil([since] { return g_repliesHeard != since; });
  }

  // Serves the messages of the link's threads until the writer has nothing in hand.
  void WaitForWrites() {
    EXPECT_TRUE(PumpUntil([this] { return !dialog_->Link().Writing(); })) << "the writer never finished";
  }

  // Waits, serving nothing, until the link's writer has written what it was handed: the window
  // stays as the console left it, with whatever the receive thread sends it still waiting.
  bool WaitForWritesWithoutPumping() {
    for (int round = 0; round < 200000 && dialog_->Link().Writing(); ++round) Sleep(0);
    return !dialog_->Link().Writing();
  }

  // Serves the messages the link's threads have sent the window, and nothing else.
  static void ServeSentMessages() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }

  // The console frames amplifier i has received with the given command byte.
  std::size_t FramesReceived(std::size_t amplifier, std::uint8_t command) {
    return backend_.WithAmplifier(amplifier, [command](EmulatedAmplifier& a) {
      std::size_t n = 0;
      for (const ConsoleFrame& f : a.ReceivedFrames()) n += f.command == command ? 1 : 0;
      return n;
    });
  }

  std::vector<ConsoleFrame> Frames(std::size_t amplifier) {
    return backend_.WithAmplifier(amplifier, [](EmulatedAmplifier& a) { return a.ReceivedFrames(); });
  }

  void ClearFrames(std::size_t amplifier) {
    backend_.WithAmplifier(amplifier, [](EmulatedAmplifier& a) {
      a.ClearReceivedFrames();
      return 0;
    });
  }

  // Stores values into the console and its amplifier (when one is attached) alike and shows
  // them, so that a case starts from them.
  template <class Edit>
  void Preset(Edit&& edit) {
    edit(g_params);
    if (backend_.AmplifierCount() > 0) {
      backend_.WithAmplifier(0, [&](EmulatedAmplifier& a) {
        ParamImage image = a.Image();
        edit(image);
        a.SetImage(image);
        return 0;
      });
    }
    Console().ShowChannel(g_curChannel);
    Console().RefreshButtons();
    Console().DropWaitingFrames();
  }

  ParamImage AmplifierImage(std::size_t amplifier) {
    return backend_.WithAmplifier(amplifier, [](EmulatedAmplifier& a) { return a.Image(); });
  }

  // Opens the link as the console does at start and waits until the amplifier's image is in.
  void StartConsoleAndSync() {
    StartConsole();
    Tick(LinkTimer::Transmit);  // sends the image request queued by the opening
    ASSERT_TRUE(PumpUntil([this] { return Synced(); }));
  }

  // After a reopening: a heartbeat's reply shows the link alive (the clock hears of it at its
  // next tick), the connect timer then asks for the image, and the next transmit tick sends the
  // request.
  void FetchImageThroughConnectTimer() {
    const std::uint32_t replies = g_repliesHeard;
    Tick(LinkTimer::Heartbeat);
    Tick(LinkTimer::Transmit);  // the heartbeat, when frames the tick handed held the writer
    ASSERT_TRUE(PumpUntilReplyHeard(replies));
    Tick(LinkTimer::Connect);
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([this] { return Synced(); }));
  }

  // Waits, without handling anything, until a thread has sent this thread a message that waits
  // to be served. The limit only keeps a broken build from hanging the run.
  static bool WaitForSentMessage() {
    for (int round = 0; round < 100000; ++round) {
      if ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0) return true;
      SwitchToThread();
    }
    return false;
  }

  // Waits until amplifier i's answers have all been read.
  bool WaitForReplies(std::size_t i) {
    return PumpUntil([this, i] { return !dialog_->Link().Writing() && backend_.RepliesTaken(i); });
  }

  // Runs the link's timers as time would, one heartbeat period per round, until the console
  // holds the amplifier's image again and nothing waits to go out; amplifier 0 answers. Returns
  // the heartbeats it took, or -1 when the link did not come back within maxHeartbeats.
  int RunLinkUntilSynced(int maxHeartbeats) {
    for (int heartbeat = 1; heartbeat <= maxHeartbeats; ++heartbeat) {
      for (LinkTimer timer : {LinkTimer::Transmit, LinkTimer::Heartbeat, LinkTimer::Transmit, LinkTimer::Connect,
                              LinkTimer::Transmit}) {
        Tick(timer);
        WaitForReplies(0);
      }
      if (g_deviceOk == 1 && Synced() && dialog_->WaitingFrames().Empty()) return heartbeat;
    }
    return -1;
  }

  EmulatedHidBackend backend_;
  std::unique_ptr<CMic> dialog_;
  std::vector<std::wstring> messages_;
  std::map<UINT_PTR, UINT> timers_;  // last period set per timer id, 0 once killed
  LinkTime now_ = 1000000;           // the console's time
};

inline bool SameImage(const ParamImage& a, const ParamImage& b) {
  return EncodeParamImage(a) == EncodeParamImage(b);
}
