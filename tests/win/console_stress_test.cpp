// Long runs of what a car does to the link, cycle after cycle: an unplug racing an incoming
// image, a stalled amplifier while the user edits, an amplifier silent for a while as the user
// edits, one deaf for a while as the user edits, an unplug at every report of a scene upload,
// random firmware downloads (the loader acknowledging late, files that are whole, random, with
// nothing to write or a header that disagrees, an acknowledge or a report lost), each failed one
// followed by a good one. After each cycle the link must be back, the amplifier must hold every value
// the cycle set (compared with a record of them that no image fetched from the amplifier can
// rewrite), and the console must show the same; over the run no handle, thread or GDI object may
// pile up. A watcher thread sends the window WM_NULL again and again and times how long each
// waits to be served: the longest the window held every message, whatever held it.
//
// The test command runs a few cycles of each. tools/stress-link.sh runs as many as asked for
// (QUARN_STRESS_CYCLES), lets the stalled writes run into the console's real 3 s time-out
// (QUARN_STRESS_REAL_TIMEOUT=1) and prints the figures each scenario reports.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/fw_update.h"
#include "app/rules/view_text.h"
#include "device/firmware_file.h"
#include "tests/firmware_test_files.h"
#include "tests/win/process_counts.h"
#include "tests/win/scenes_fixture.h"
#include "tests/window_work.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The longest delay the console lets the user set (4.6 ms at 48 kHz).
constexpr int kDelayMaxSamples = 221;
// Cycles run before the counting starts: they set up whatever the first cycles create once
// (the firmware dialog's first paint, the first wait on a lock).
constexpr int kWarmUpCycles = 2;
// The threads library creates the event behind a mutex or a condition variable the first time
// a thread has to wait on it, once, whenever that happens: so many handles may appear once in a
// run however long it is. A leak grows with the cycles instead.
constexpr int kLazilyCreatedHandles = 4;
// Wine's window code makes a few GDI objects of its own when a paint first needs them, which
// under a loaded machine can fall after the warm-up (seen once: three, in a six-cycle run, and
// none in runs of sixty or three hundred cycles). A leak of one object a cycle still shows in
// the short runs, and in the long ones by far.
constexpr int kLazilyCreatedGdiObjects = 3;
// Heartbeat periods within which the link must be back after each cycle.
constexpr int kFewHeartbeats = 3;

int EnvInt(const wchar_t* name, int fallback) {
  wchar_t text[32] = {};
  const DWORD n = GetEnvironmentVariableW(name, text, 32);
  if (n == 0 || n >= 32) return fallback;
  const int value = _wtoi(text);
  return value > 0 ? value : fallback;
}

double NowMs() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// What the window's thread works at, so that a long wait can be put down to what held the
// window: calls into the console (the news they handle left out), and the receive thread's news.
enum WorkKind : std::size_t { kConsoleWork, kImageWork, kStatusWork, kWorkKinds };
using ConsoleWork = WindowWork<kWorkKinds>;

// What held the window while one WM_NULL waited.
struct Hold {
  double ms = 0;
  double consoleMs = 0;
  double imageMs = 0;
  double statusMs = 0;
};

// Sends the window WM_NULL from a thread of its own, one after another, and keeps the longest
// wait: apart for those during which an image was applied.
class HoldWatcher {
 public:
  HoldWatcher(HWND window, const ConsoleWork& work) : m_window(window), m_work(work) {
    m_thread = std::thread([this] { Run(); });
  }
  ~HoldWatcher() { Stop(); }

  // Window thread; the figures below are read once it has stopped.
  void Stop() {
    m_stop = true;
    Pause();
    if (m_thread.joinable()) m_thread.join();
  }

  // The test's own holds (a wait that must leave a sent message unserved, a modal run timed on
  // its own) are no hold of the console's: no WM_NULL waits while paused. Window thread only.
  void Pause() {
    m_paused = true;
    while (m_inFlight) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      SwitchToThread();
    }
  }
  void Resume() { m_paused = false; }

  Hold Longest() const { return m_longest; }
  Hold LongestWithImage() const { return m_longestWithImage; }
  long Samples() const { return m_samples; }

 private:
  void Run() {
    while (!m_stop) {
      m_inFlight = true;
      if (m_paused) {
        m_inFlight = false;
        Sleep(1);
        continue;
      }
      const ConsoleWork::Reading before = m_work.Read();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
      const ConsoleWork::Reading after = m_work.Read();
      const auto during = [&](WorkKind kind) { return after.done[kind] - before.done[kind]; };
      Hold hold{after.at - before.at, during(kConsoleWork), during(kImageWork), during(kStatusWork)};
      m_inFlight = false;
      Hold& longest = hold.imageMs > 0 ? m_longestWithImage : m_longest;
      if (hold.ms > longest.ms) longest = hold;
      ++m_samples;
      Sleep(1);
    }
  }

  HWND m_window;
  const ConsoleWork& m_work;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_inFlight{false};
  // Written by the watcher's thread, read once it has ended.
  Hold m_longest;
  Hold m_longestWithImage;
  long m_samples = 0;
  std::thread m_thread;
};

// Where the longest wait's time went, for the run's figures.
std::string HoldText(const Hold& h) {
  char text[160];
  std::snprintf(text, sizeof text, "%.1f ms (console calls %.1f, image %.1f, status %.1f, the rest %.1f)", h.ms,
                h.consoleMs, h.imageMs, h.statusMs, std::max(0.0, h.ms - h.consoleMs - h.imageMs - h.statusMs));
  return text;
}

// The one-minute load average of the machine, when the system shows it (Wine passes Linux's
// /proc through to the Z: drive).
std::string LoadAverage() {
  std::ifstream file("Z:\\proc\\loadavg");
  std::string oneMinute;
  return file >> oneMinute ? oneMinute : std::string("unknown");
}

class LinkStress : public ScenesFixture {
 protected:
  void SetUp() override {
    ScenesFixture::SetUp();
    rng_.seed(static_cast<std::uint32_t>(EnvInt(L"QUARN_STRESS_SEED", 20261217)));
    realTimeout_ = EnvInt(L"QUARN_STRESS_REAL_TIMEOUT", 0) == 1;
  }

  // The cycles of a run: the test command's few, or the script's.
  static int Cycles(int few) { return EnvInt(L"QUARN_STRESS_CYCLES", few); }

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

  // From here on, what the receive thread sends the window (an image arriving, with the view
  // refresh it brings, or a status) is timed on its own, wherever the window handles it.
  void MeterNews() {
    meter_ = this;
    dialogProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Console().m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LinkStress::NewsMeter)));
  }

  static LRESULT CALLBACK NewsMeter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DEVICE_IMAGE && message != WM_DEVICE_STATUS) {
      return CallWindowProcW(meter_->dialogProc_, window, message, wParam, lParam);
    }
    const bool image = message == WM_DEVICE_IMAGE;
    meter_->work_.Begin(image ? kImageWork : kStatusWork);
    const double start = NowMs();
    const LRESULT result = CallWindowProcW(meter_->dialogProc_, window, message, wParam, lParam);
    const double took = NowMs() - start;
    meter_->work_.End();
    meter_->newsMs_ += took;
    double& longest = image ? meter_->imageBlockMs_ : meter_->statusBlockMs_;
    longest = std::max(longest, took);
    return result;
  }

  // Runs a call into the console on this, the window's thread, and keeps the longest time it
  // held the window besides handling the receive thread's news.
  template <class Call>
  void Metered(Call&& call) {
    const double newsBefore = newsMs_;
    work_.Begin(kConsoleWork);
    const double start = NowMs();
    call();
    const double took = NowMs() - start - (newsMs_ - newsBefore);
    work_.End();
    linkBlockMs_ = std::max(linkBlockMs_, took);
  }

  // Runs what holds the window on purpose, unwatched.
  template <class Call>
  void Unwatched(Call&& call) {
    if (watcher_) watcher_->Pause();
    call();
    if (watcher_) watcher_->Resume();
  }

  // As the window's message loop: every message, each one's handling metered. Looking at the
  // queue runs what the receive thread sent.
  void MeteredPump() {
    for (;;) {
      MSG msg;
      bool got = false;
      Metered([&] { got = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; });
      if (!got) return;
      if (msg.message == WM_TIMER) continue;  // ticks come from the test
      Metered([&] {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      });
    }
  }

  bool MeteredPumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 2000; ++round) {
      MeteredPump();
      if (done()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
  }

  void MeteredTick(LinkTimer timer, bool waitForWrites = true) {
    Metered([&] { ClockTick(timer); });
    MeteredPump();
    if (waitForWrites) MeteredPumpUntil([&] { return !Console().Link().Writing(); });
    // The transmit tick refreshes the status line.
    if (timer == LinkTimer::Transmit && Console().GetDlgItemText(IDC_STATUS) == StatusText(false, false, g_params.scene)) {
      statusShowedLost_ = true;
    }
  }

  int MeteredRunLinkUntilSynced(int maxHeartbeats) {
    for (int heartbeat = 1; heartbeat <= maxHeartbeats; ++heartbeat) {
      for (LinkTimer timer : {LinkTimer::Transmit, LinkTimer::Heartbeat, LinkTimer::Transmit, LinkTimer::Connect,
                              LinkTimer::Transmit}) {
        MeteredTick(timer);
        MeteredPumpUntil([&] { return backend_.RepliesTaken(0); });
      }
      if (g_deviceOk == 1 && Synced() && Console().WaitingFrames().Empty()) {
        maxHeartbeats_ = std::max(maxHeartbeats_, heartbeat);
        return heartbeat;
      }
    }
    return -1;
  }

  void Unplug() {
    Metered([&] { backend_.Unplug(0); });  // the notice reaches the window on this thread
    MeteredPump();
  }

  // Plugs the amplifier back in and waits for the link to come back; true when it did.
  bool PlugAndResync() {
    Metered([&] { backend_.Plug(0); });
    if (!MeteredPumpUntil([&] { return Console().Device().IsOpen(); })) return false;
    return MeteredRunLinkUntilSynced(kFewHeartbeats) > 0;
  }

  bool Agree() { return SameImage(g_params, AmplifierImage(0)); }

  // A tuning within every range, different each time.
  ParamImage RandomTuning() {
    ParamImage image{};
    LoadFactoryImage(image, 0);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      image.ch[c].level = static_cast<std::int16_t>(-Pick(601));
      image.ch[c].delay = static_cast<std::uint16_t>(Pick(kDelayMaxSamples + 1));
      image.ch[c].filter[Pick(EQ_BAND_COUNT)].gain = static_cast<std::int16_t>(Pick(361) - 240);
    }
    image.masterLevel = static_cast<std::int16_t>(-Pick(600));
    return image;
  }

  // One edit as a user makes it: the value into the image, then its frame. The value is kept
  // in the record of what was set too.
  void RandomEdit() {
    const int channel = Pick(CHANNEL_COUNT);
    switch (Pick(3)) {
      case 0:
        set_.ch[channel].level = g_params.ch[channel].level = static_cast<std::int16_t>(-Pick(601));
        Console().QueueLevel(channel);
        break;
      case 1:
        set_.ch[channel].delay = g_params.ch[channel].delay =
            static_cast<std::uint16_t>(Pick(kDelayMaxSamples + 1));
        Console().QueueDelay(channel);
        break;
      default: {
        const int band = Pick(EQ_BAND_COUNT);
        g_curChannel = channel;
        set_.ch[channel].filter[band].gain = g_params.ch[channel].filter[band].gain =
            static_cast<std::int16_t>(Pick(361) - 240);
        Console().QueueBandFrame(band);
        g_curChannel = 0;
        break;
      }
    }
  }

  // What one cycle ended in.
  struct Outcome {
    bool linkBack;
    bool agreed;  // console and amplifier hold the same image
    bool held;    // the amplifier holds every value the cycle set, and the console shows them
  };

  // The amplifier holds every value set so far. Compared with the record, not with the
  // console's image, which a fetch from the amplifier rewrites.
  bool AmplifierHoldsWhatWasSet() { return SameImage(AmplifierImage(0), set_); }
  bool Held() { return AmplifierHoldsWhatWasSet() && SameImage(g_params, set_); }

  // Runs a scenario against one amplifier: warm-up cycles first, then the counted ones, each
  // with the cycle's number and whether it counts; stops at the first cycle that leaves the
  // link down. Prints the scenario's figures (with extra() behind them) and checks them.
  void RunCycles(const char* scenario, int fewCycles, const std::function<Outcome(int cycle, bool counted)>& cycle,
                 const std::function<std::string()>& extra = {}) {
    Attach();
    StartConsoleAndSync();
    set_ = AmplifierImage(0);
    MeterNews();
    const int cycles = Cycles(fewCycles);
    int linkBack = 0;
    int agreed = 0;
    int held = 0;
    const std::string loadBefore = LoadAverage();
    counts::Snapshot before;
    watcher_ = std::make_unique<HoldWatcher>(Console().m_hWnd, work_);
    for (int n = 0; n < kWarmUpCycles + cycles; ++n) {
      const bool counted = n >= kWarmUpCycles;
      if (n == kWarmUpCycles) Unwatched([&] { before = counts::Take(); });
      const Outcome outcome = cycle(n, counted);
      if (HasFatalFailure()) break;
      linkBack += counted && outcome.linkBack ? 1 : 0;
      agreed += counted && outcome.agreed ? 1 : 0;
      held += counted && outcome.held ? 1 : 0;
      if (!outcome.linkBack) break;  // nothing more to learn from this run
    }
    // Counted while the watcher's thread still runs, as at the start.
    watcher_->Pause();
    const counts::Snapshot after = counts::Take();
    watcher_->Stop();
    const Hold longest = watcher_->Longest();
    const Hold longestWithImage = watcher_->LongestWithImage();
    const long samples = watcher_->Samples();
    watcher_.reset();
    if (HasFatalFailure()) return;
    std::printf(
        "stress %s: cycles %d, link back %d/%d, agreement %d/%d, amplifier holds every value set %d/%d, "
        "max window hold %s, with an image applied %s (%ld WM_NULL timed), "
        "longest call into the console %.1f ms, image applied in at most %.1f ms, status in %.1f ms, "
        "load average %s -> %s, max heartbeats to come back %d, "
        "handles %d -> %d, threads %d -> %d, GDI objects %d -> %d%s\n",
        scenario, cycles, linkBack, cycles, agreed, cycles, held, cycles, HoldText(longest).c_str(),
        HoldText(longestWithImage).c_str(), samples, linkBlockMs_, imageBlockMs_, statusBlockMs_,
        loadBefore.c_str(), LoadAverage().c_str(), maxHeartbeats_, before.handles, after.handles,
        before.threads, after.threads, before.gdi, after.gdi, extra ? extra().c_str() : "");
    std::fflush(stdout);
    EXPECT_EQ(linkBack, cycles);
    EXPECT_EQ(agreed, cycles);
    EXPECT_EQ(held, cycles) << "an edit or a scene never reached the amplifier, or the console lost it";
    EXPECT_LE(after.threads, before.threads) << "threads left running";
    EXPECT_LE(after.gdi, before.gdi + kLazilyCreatedGdiObjects) << "GDI objects left behind";
    EXPECT_LE(after.handles, before.handles + kLazilyCreatedHandles) << "handles left open";
  }

  // What the spells of a run showed.
  struct Spells {
    int longOnes = 0;    // spells of 13 heartbeats or more
    int lostShown = 0;   // of those, the ones the status line showed as a lost link
    int lengthened = 0;  // spells that ran on until mayEnd() let them end
    LinkTime longestBack = 0;
  };

  // One cycle of a fault the amplifier has for a random span at a random moment while the user
  // edits: up to 25 s of editing, a span of up to 60 s starting somewhere in it, run on until
  // mayEnd() holds. Back: within two connect periods and a heartbeat period of the span's end,
  // the console holds the amplifier's image and the amplifier every value the cycle set.
  Outcome SpellCycle(bool counted, const std::function<void(bool on)>& fault, const std::function<bool()>& mayEnd,
                     Spells& spells) {
    constexpr LinkTime kBackWithin = 2 * CONNECT_PERIOD_MS + HEARTBEAT_PERIOD_MS;
    constexpr LinkTime kLongSpell = (LinkClock::kMissesBeforeAsking + 2) * HEARTBEAT_SLOW_PERIOD_MS;
    MeteredTick(LinkTimer::Transmit);
    statusShowedLost_ = false;
    const int editTicks = 20 + Pick(231);
    const int spellFrom = Pick(editTicks);
    const int spellTicks = 2 + Pick(599);
    const auto linkBack = [&] { return g_deviceOk == 1 && Synced() && Console().WaitingFrames().Empty() && Held(); };
    bool during = false;
    LinkTime began = -1;
    LinkTime ended = -1;
    LinkTime backAt = -1;
    const auto tick = [&] {
      MeteredTick(LinkTimer::Transmit);
      MeteredPumpUntil([&] { return backend_.RepliesTaken(0); });
      if (ended >= 0 && backAt < 0 && linkBack()) backAt = now_;
    };
    for (int t = 0; t < editTicks || t <= spellFrom || during; ++t) {
      if (t == spellFrom) {
        fault(true);
        during = true;
        began = now_;
      }
      if (during && t >= spellFrom + spellTicks && mayEnd()) {
        fault(false);
        during = false;
        ended = now_;
        if (counted && t > spellFrom + spellTicks) ++spells.lengthened;
      }
      if (t < editTicks && Pick(4) == 0) RandomEdit();
      tick();
    }
    if (counted && ended - began >= kLongSpell) {
      ++spells.longOnes;
      spells.lostShown += statusShowedLost_ ? 1 : 0;
    }
    // A frame the last tick queued behind one still being written (a heartbeat, say) goes at the
    // next tick.
    while ((backAt < 0 || !Console().WaitingFrames().Empty()) && now_ - ended <= kBackWithin) tick();
    const bool back = backAt >= 0 && backAt - ended <= kBackWithin && linkBack();
    if (back) spells.longestBack = std::max(spells.longestBack, backAt - ended);
    return Outcome{back, back && Agree(), back && Held()};
  }

  std::mt19937 rng_;
  bool realTimeout_ = false;
  bool statusShowedLost_ = false;  // at a transmit tick since the flag was last cleared
  ParamImage set_{};         // every value the cycles set, as the amplifier must hold it
  double linkBlockMs_ = 0;    // the longest call into the console, its news left out
  double imageBlockMs_ = 0;   // the longest handling of an arriving image
  double statusBlockMs_ = 0;  // of a status
  double newsMs_ = 0;         // all time spent handling the receive thread's news
  ConsoleWork work_{NowMs};
  std::unique_ptr<HoldWatcher> watcher_;
  WNDPROC dialogProc_ = nullptr;
  static inline LinkStress* meter_ = nullptr;
  int maxHeartbeats_ = 0;
};

TEST_F(LinkStress, AnUnplugRacingAnIncomingImage) {
  RunCycles("unplug racing an image", 12, [this](int, bool) {
    const ParamImage tuning = RandomTuning();
    backend_.WithAmplifier(0, [&](EmulatedAmplifier& a) {
      a.SetImage(tuning);
      return 0;
    });
    set_ = tuning;
    bool closedClean = true;
    bool waited = true;
    switch (Pick(4)) {
      case 0:  // the receive thread waits with the image in SendMessage when the removal comes
        // The window leaves the image unserved on purpose meanwhile.
        Unwatched([&] {
          backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
            a.SendImageDump();
            return 0;
          });
          waited = WaitForSentMessage();
          if (!waited) return;
          Metered([&] { backend_.Unplug(0); });
          // The notice's handling, run before the image is taken; the notice itself, handled
          // below, then finds the link closed already.
          Metered([&] { Console().OnHidDeviceChange(HID_CHANGE_REMOVED, 0); });
        });
        if (!waited) return Outcome{false, false, false};
        closedClean = g_deviceOk == 0 && !Synced();
        break;
      case 1: {  // the request goes out and the device goes a moment later, wherever the image is
        Console().QueueSummedCmd(CMD_READ_IMAGE);
        MeteredTick(LinkTimer::Transmit, false);
        const double until = NowMs() + 0.002 * Pick(1000);
        while (NowMs() < until) SwitchToThread();
        Metered([&] { backend_.Unplug(0); });
        break;
      }
      case 2:  // the image comes in pieces while the removal is handled
        backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
          a.SendImageDump();
          return 0;
        });
        Metered([&] { backend_.Unplug(0); });
        break;
      default:  // the image is in first
        Console().QueueSummedCmd(CMD_READ_IMAGE);
        MeteredTick(LinkTimer::Transmit);
        MeteredPumpUntil([this] { return Synced(); });
        Metered([&] { backend_.Unplug(0); });
        break;
    }
    MeteredPump();
    closedClean = closedClean && !Console().Device().IsOpen() && g_deviceOk == 0;
    const bool back = closedClean && PlugAndResync();
    return Outcome{back, back && Agree(), back && Held()};
  });
}

TEST_F(LinkStress, AStalledAmplifierWhileTheUserEdits) {
  int noticed = 0;
  int lostShown = 0;
  RunCycles(
      "stall while editing", 6,
      [&](int, bool counted) {
        const std::size_t timeoutsBefore = backend_.WritesTimedOut(0);
        MeteredTick(LinkTimer::Transmit);
        statusShowedLost_ = false;
        backend_.SetWritesStall(0, true);
        // Up to 4.5 s of editing at the transmit timer's pace; with the real time-out a stall of
        // more than 3 s runs into it, else the test ends some writes as their time-out would.
        const int ticks = 5 + Pick(41);
        int timedOutAtTick = -1;
        for (int tick = 0; tick < ticks; ++tick) {
          const double slotEnd = NowMs() + TRANSMIT_PERIOD_MS;
          if (Pick(2) == 0) RandomEdit();
          MeteredTick(LinkTimer::Transmit, false);
          if (tick % 20 == 19) MeteredTick(LinkTimer::Heartbeat, false);
          if (tick % 30 == 29) MeteredTick(LinkTimer::Connect, false);
          if (!realTimeout_ && Pick(8) == 0) backend_.ExpireStalledWrites(0);
          if (timedOutAtTick < 0 && backend_.WritesTimedOut(0) > timeoutsBefore) timedOutAtTick = tick;
          // The rest of the period as the window's message loop spends it.
          while (realTimeout_ && NowMs() < slotEnd) {
            MeteredPump();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
          }
        }
        backend_.SetWritesStall(0, false);
        // The next transmit tick takes the frames of the write that timed out back and marks
        // the link lost; the one after shows it: a time-out in the last two ticks is shown after
        // the stall, if the link is not back first.
        const bool ranIntoTimeout = timedOutAtTick >= 0 && timedOutAtTick + 2 < ticks;
        if (counted) {
          noticed += ranIntoTimeout ? 1 : 0;
          lostShown += ranIntoTimeout && statusShowedLost_ ? 1 : 0;
        }
        // What waited goes out; the amplifier must hold every edit before the console fetches
        // its image again (a transmit tick asks for none).
        for (int tick = 0; tick < 3; ++tick) MeteredTick(LinkTimer::Transmit);
        const bool arrived = AmplifierHoldsWhatWasSet();
        const bool back = MeteredRunLinkUntilSynced(kFewHeartbeats) > 0;
        return Outcome{back, back && Agree(), arrived && back && Held()};
      },
      [&] {
        return ", writes timed out with two ticks to follow in " + std::to_string(noticed) +
               " cycles (status line showed the link lost in " + std::to_string(lostShown) + ")" +
               (realTimeout_ ? ", real 3000 ms time-out" : ", time-outs ended by the test");
      });
  EXPECT_EQ(lostShown, noticed) << "a write that timed out must show the link as lost";
}

// The amplifier goes silent (its reports dropped, nothing said) for a random span at a random
// moment while the user edits: some spans pass 13 heartbeats, and the status line must then show
// the link lost. Once it answers again the console must hold its image, with every edit made
// meanwhile, within two connect periods and a heartbeat period.
TEST_F(LinkStress, ASilentAmplifierWhileTheUserEdits) {
  Spells spells;
  RunCycles(
      "silent while editing", 6,
      [&](int, bool counted) {
        return SpellCycle(
            counted,
            [this](bool on) {
              backend_.WithAmplifier(0, [on](EmulatedAmplifier& a) {
                a.SetSilent(on);
                return 0;
              });
            },
            [] { return true; }, spells);
      },
      [&] {
        return ", silences of 13 heartbeats or more " + std::to_string(spells.longOnes) +
               " (status line showed the link lost in " + std::to_string(spells.lostShown) +
               "), longest from the amplifier answering again to the console holding its image " +
               std::to_string(spells.longestBack) + " ms";
      });
  EXPECT_EQ(spells.lostShown, spells.longOnes) << "a long silence must show the link as lost";
}

// The amplifier hears nothing (its processor restarting as the engine cranks, a bridge passing
// nothing on) for a random span at a random moment while the user edits: once it answers again,
// everything it missed must reach it, and the console must show what it holds. A span that
// swallows nothing the amplifier answers leaves the console no sign, so a span runs on until a
// heartbeat has gone unheard in it. Spans of 13 heartbeats or more must show the link lost.
TEST_F(LinkStress, ADeafAmplifierWhileTheUserEdits) {
  Spells spells;
  RunCycles(
      "deaf while editing", 6,
      [&](int, bool counted) {
        return SpellCycle(
            counted,
            [this](bool on) {
              backend_.WithAmplifier(0, [on](EmulatedAmplifier& a) {
                a.SetDeaf(on);
                if (on) a.ClearUnheardFrames();
                return 0;
              });
            },
            [this] {
              return backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
                return std::any_of(a.UnheardFrames().begin(), a.UnheardFrames().end(),
                                   [](const ConsoleFrame& f) { return f.command == CMD_HEARTBEAT; });
              });
            },
            spells);
      },
      [&] {
        return ", spells of 13 heartbeats or more " + std::to_string(spells.longOnes) +
               " (status line showed the link lost in " + std::to_string(spells.lostShown) +
               "), spells lengthened until a heartbeat went unheard " + std::to_string(spells.lengthened) +
               ", longest from the amplifier hearing again to it and the console holding every value " +
               std::to_string(spells.longestBack) + " ms";
      });
  EXPECT_EQ(spells.lostShown, spells.longOnes) << "a long deaf spell must show the link as lost";
}

TEST_F(LinkStress, AnUnplugAtEveryReportOfASceneUpload) {
  constexpr int kUploadReports = static_cast<int>((IMAGE_FRAME_LEN + HID_MAX_PAYLOAD - 1) / HID_MAX_PAYLOAD);
  const std::wstring path = Path(L"scene.bin");
  double longestOpeningMs = 0;
  RunCycles(
      "unplug at every report of an upload", kUploadReports + 1,
      [&](int cycle, bool) {
        const ParamImage tuning = RandomTuning();
        const SceneFileBytes file = EncodeSceneFile(tuning);
        if (!WriteAll(path, Bytes(file.begin(), file.end()))) return Outcome{false, false, false};
        chosen_ = {path};
        set_ = tuning;
        // The user's own command, reading the file and showing it: timed apart.
        Unwatched([&] {
          const double start = NowMs();
          Console().SendMessage(WM_COMMAND, MAKEWPARAM(ID_MENU_FILE_OPEN, BN_CLICKED), 0);
          longestOpeningMs = std::max(longestOpeningMs, NowMs() - start);
        });
        // Before the first report, after each one, or once the whole upload is in.
        backend_.CutAfterWrites(0, static_cast<std::size_t>(cycle % (kUploadReports + 1)));
        MeteredTick(LinkTimer::Transmit);
        Unplug();
        const bool back = !Console().Device().IsOpen() && PlugAndResync();
        return Outcome{back, back && Agree(), back && Held()};
      },
      [&] {
        char extra[96];
        std::snprintf(extra, sizeof extra, ", longest opening of the file %.1f ms", longestOpeningMs);
        return std::string(extra);
      });
}

// What a cycle's first download is given.
enum class FirmwareKind { Good, RandomBytes, NothingToWrite, StatesMore, StatesLess, AckLost, ReportDropped };

TEST_F(LinkStress, RandomFirmwareFiles) {
  int asTheyShould = 0;
  int secondDownloads = 0;
  double longestUpdateMs = 0;
  // The amplifier lives on the console's time: a late acknowledge comes once the console's
  // waits have let that time pass.
  onDelay_ = [this](DWORD) {
    backend_.WithAmplifier(0, [this](EmulatedAmplifier& a) {
      a.PassTimeTo(now_);
      return 0;
    });
  };
  const auto randomPayload = [this] { return 1 + static_cast<std::size_t>(Pick(16384)); };
  // Runs the update with the file from the menu, the loader acknowledging each block that late;
  // the message it ended in.
  const auto update = [&](int cycle, const wchar_t* step, const Bytes& file, std::int64_t ackDelayMs) {
    const std::wstring path = Path(L"fw" + std::to_wstring(cycle) + step + L".bin");
    if (!WriteAll(path, file)) return std::wstring();
    backend_.WithAmplifier(0, [ackDelayMs](EmulatedAmplifier& a) {
      a.Loader().SetAckDelay(ackDelayMs);
      return 0;
    });
    chosen_ = {path};
    messages_.clear();
    SetModalDialogHook([](CDialog& dialog) {
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_RUN, BN_CLICKED), 0);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_CANCEL, BN_CLICKED), 0);
    });
    // The update itself runs on the window's thread with its waits, as designed: timed apart.
    Unwatched([&] {
      const double start = NowMs();
      Console().SendMessage(WM_COMMAND, MAKEWPARAM(ID_MENU_FIRMWARE, BN_CLICKED), 0);
      longestUpdateMs = std::max(longestUpdateMs, NowMs() - start);
    });
    SetModalDialogHook({});
    return messages_.size() == 1 ? messages_[0] : std::wstring();
  };
  const auto downloaded = [this] {
    return backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().Downloaded(); });
  };
  const auto eachByteOnce = [this](const Bytes& file) {
    return EachPayloadByteCameAtMostOnce(
        file, backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().PayloadReports(); }));
  };
  RunCycles(
      "random firmware", 6,
      [&](int cycle, bool counted) {
        // Every third file has nothing to write: half of them a header alone that states a
        // length the loader takes, the others not even a whole header. They must be refused
        // before the loader is woken, or it would wait for blocks that never come, deaf. The
        // others: a whole file, the loader acknowledging 0 to 500 ms late; 50,000 random bytes;
        // a header stating more or less than the file carries; a whole file with an acknowledge
        // lost or a report lost on the way.
        constexpr FirmwareKind kWithSomethingToWrite[] = {FirmwareKind::Good,       FirmwareKind::RandomBytes,
                                                          FirmwareKind::StatesMore, FirmwareKind::StatesLess,
                                                          FirmwareKind::AckLost,    FirmwareKind::ReportDropped};
        const FirmwareKind kind = cycle % 3 == 2 ? FirmwareKind::NothingToWrite : kWithSomethingToWrite[Pick(6)];
        Bytes file;
        std::int64_t ackDelayMs = 0;
        const std::uint32_t seed = static_cast<std::uint32_t>(rng_());
        switch (kind) {
          case FirmwareKind::Good:
            file = FirmwareFileOf(randomPayload(), seed);
            ackDelayMs = Pick(501);
            break;
          case FirmwareKind::RandomBytes:
            file.resize(50000);
            for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(rng_());
            break;
          case FirmwareKind::NothingToWrite:
            if (Pick(2) == 0) {
              file = FirmwareFileStating(1 + static_cast<std::size_t>(Pick(FW_FILE_MAX_SIZE - FW_HEADER_SIZE)), 0);
            } else {
              file.resize(static_cast<std::size_t>(Pick(FW_HEADER_SIZE)));
              for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(rng_());
            }
            break;
          case FirmwareKind::StatesMore: {
            const std::size_t carried = randomPayload();
            file = FirmwareFileStating(carried + 1 + static_cast<std::size_t>(Pick(4096)), carried, seed);
            break;
          }
          case FirmwareKind::StatesLess: {
            const std::size_t carried = 2 + static_cast<std::size_t>(Pick(16383));
            file = FirmwareFileStating(1 + static_cast<std::size_t>(Pick(static_cast<int>(carried) - 1)), carried, seed);
            break;
          }
          case FirmwareKind::AckLost:
          case FirmwareKind::ReportDropped: {
            const std::size_t payload = randomPayload();
            file = FirmwareFileOf(payload, seed);
            backend_.WithAmplifier(0, [&](EmulatedAmplifier& a) {
              if (kind == FirmwareKind::AckLost) {
                a.Loader().LoseAck(static_cast<std::size_t>(Pick(static_cast<int>(FirmwareBlockCount(payload)))));
              } else {
                a.Loader().DropReport(static_cast<std::size_t>(Pick(static_cast<int>(DownloadReportsOf(file).size()))));
              }
              return 0;
            });
            break;
          }
        }
        const std::size_t hellosBefore =
            backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); });
        const std::wstring said = update(cycle, L"a", file, ackDelayMs);
        const std::size_t hellos =
            backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); });
        bool asItShould = false;
        switch (kind) {
          case FirmwareKind::Good:
            asItShould = said == L"写入成功！" && downloaded() == file;
            break;
          case FirmwareKind::NothingToWrite:
            asItShould = (said == L"固件文件只有文件头,没有可写入的固件!" || said == L"固件文件不完整!") && hellos == hellosBefore;
            break;
          case FirmwareKind::RandomBytes:
            asItShould = said == L"下载失败3" || said == L"写入失败！";
            break;
          default:
            asItShould = said == L"写入失败！";
            break;
        }
        // Never a success with another image; a failed download shows the link failed.
        if (said == L"写入成功！" && downloaded() != file) asItShould = false;
        if (said == L"写入失败！") {
          MeteredTick(LinkTimer::Transmit);
          if (Console().GetDlgItemText(IDC_STATUS) != StatusText(false, false, g_params.scene)) asItShould = false;
        }
        if (kind != FirmwareKind::NothingToWrite && !eachByteOnce(file)) asItShould = false;
        // After anything but a success, a second download of a whole file, however the first
        // left the amplifier, and with the loader's acknowledges late again.
        if (said != L"写入成功！") {
          secondDownloads += counted ? 1 : 0;
          const Bytes good = FirmwareFileOf(randomPayload(), seed + 1);
          const std::wstring again = update(cycle, L"b", good, Pick(501));
          if (again != L"写入成功！" || downloaded() != good || !eachByteOnce(good)) asItShould = false;
          file = good;
        }
        // The amplifier runs the last good file.
        if (downloaded() != file) asItShould = false;
        asTheyShould += counted && asItShould ? 1 : 0;
        // The link goes on: an edit reaches the amplifier, a heartbeat is answered.
        RandomEdit();
        const std::uint32_t replies = g_repliesHeard;
        const bool back = MeteredRunLinkUntilSynced(kFewHeartbeats) > 0 && g_repliesHeard != replies;
        return Outcome{back, back && Agree(), back && Held()};
      },
      [&] {
        char extra[192];
        std::snprintf(extra, sizeof extra,
                      ", downloads ended as they should %d/%d (%d of them with a second download), longest update "
                      "%.1f ms",
                      asTheyShould, Cycles(6), secondDownloads, longestUpdateMs);
        return std::string(extra);
      });
  EXPECT_EQ(asTheyShould, Cycles(6));
}

}  // namespace
