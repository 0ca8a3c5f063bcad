// Long runs of what a car does to the link, cycle after cycle: an unplug racing an incoming
// image, a stalled amplifier while the user edits, an unplug at every report of a scene upload,
// random firmware files. After each cycle the link must be back and the console and the
// amplifier must hold the same image; over the run no handle, thread or GDI object may pile up,
// and no call into the console may hold the window.
//
// The test command runs a few cycles of each. tools/stress-link.sh runs as many as asked for
// (QUARN_STRESS_CYCLES), lets the stalled writes run into the console's real 3 s time-out
// (QUARN_STRESS_REAL_TIMEOUT=1) and prints the figures each scenario reports.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/fw_update.h"
#include "app/view_text.h"
#include "device/firmware_file.h"
#include "tests/win/process_counts.h"
#include "tests/win/scenes_fixture.h"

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
    const double start = NowMs();
    const LRESULT result = CallWindowProcW(meter_->dialogProc_, window, message, wParam, lParam);
    const double took = NowMs() - start;
    meter_->newsMs_ += took;
    meter_->newsBlockMs_ = std::max(meter_->newsBlockMs_, took);
    return result;
  }

  // Runs a call into the console on this, the window's thread, and keeps the longest time it
  // held the window besides handling the receive thread's news.
  template <class Call>
  void Metered(Call&& call) {
    const double newsBefore = newsMs_;
    const double start = NowMs();
    call();
    linkBlockMs_ = std::max(linkBlockMs_, NowMs() - start - (newsMs_ - newsBefore));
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

  void MeteredTick(UINT_PTR timer, bool waitForWrites = true) {
    Metered([&] { Console().OnTimer(timer); });
    MeteredPump();
    if (waitForWrites) MeteredPumpUntil([&] { return !Console().Link().Writing(); });
    // The transmit tick refreshes the status line.
    if (timer == TIMER_TRANSMIT && Console().GetDlgItemText(IDC_STATUS) == StatusText(false, false, g_params.scene)) {
      statusShowedLost_ = true;
    }
  }

  int MeteredRunLinkUntilSynced(int maxHeartbeats) {
    for (int heartbeat = 1; heartbeat <= maxHeartbeats; ++heartbeat) {
      for (UINT_PTR timer : {TIMER_TRANSMIT, TIMER_HEARTBEAT, TIMER_TRANSMIT, TIMER_CONNECT, TIMER_TRANSMIT}) {
        MeteredTick(timer);
        MeteredPumpUntil([&] { return backend_.RepliesTaken(0); });
      }
      if (g_deviceOk == 1 && g_imageSynced == 1 && Console().WaitingFrames().Empty()) {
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

  // One edit as a user makes it: the value into the image, then its frame.
  void RandomEdit() {
    const int channel = Pick(CHANNEL_COUNT);
    switch (Pick(3)) {
      case 0:
        g_params.ch[channel].level = static_cast<std::int16_t>(-Pick(601));
        Console().QueueLevel(channel);
        break;
      case 1:
        g_params.ch[channel].delay = static_cast<std::uint16_t>(Pick(kDelayMaxSamples + 1));
        Console().QueueDelay(channel);
        break;
      default: {
        const int band = Pick(EQ_BAND_COUNT);
        g_curChannel = channel;
        g_params.ch[channel].filter[band].gain = static_cast<std::int16_t>(Pick(361) - 240);
        Console().QueueBandFrame(band);
        g_curChannel = 0;
        break;
      }
    }
  }

  // What one cycle ended in.
  struct Outcome {
    bool linkBack;
    bool agreed;
  };

  // Runs a scenario against one amplifier: warm-up cycles first, then the counted ones, each
  // with the cycle's number and whether it counts; stops at the first cycle that leaves the
  // link down. Prints the scenario's figures (with extra() behind them) and checks them.
  void RunCycles(const char* scenario, int fewCycles, const std::function<Outcome(int cycle, bool counted)>& cycle,
                 const std::function<std::string()>& extra = {}) {
    Attach();
    StartConsoleAndSync();
    MeterNews();
    const int cycles = Cycles(fewCycles);
    int linkBack = 0;
    int agreed = 0;
    counts::Snapshot before;
    for (int n = 0; n < kWarmUpCycles + cycles; ++n) {
      const bool counted = n >= kWarmUpCycles;
      if (n == kWarmUpCycles) before = counts::Take();
      const Outcome outcome = cycle(n, counted);
      if (HasFatalFailure()) return;
      linkBack += counted && outcome.linkBack ? 1 : 0;
      agreed += counted && outcome.agreed ? 1 : 0;
      if (!outcome.linkBack) break;  // nothing more to learn from this run
    }
    const counts::Snapshot after = counts::Take();
    std::printf(
        "stress %s: cycles %d, link back %d/%d, agreement %d/%d, max window block %.1f ms "
        "(an arriving image with its view refresh, apart: %.1f ms), max heartbeats to come back %d, "
        "handles %d -> %d, threads %d -> %d, GDI objects %d -> %d%s\n",
        scenario, cycles, linkBack, cycles, agreed, cycles, linkBlockMs_, newsBlockMs_, maxHeartbeats_,
        before.handles, after.handles, before.threads, after.threads, before.gdi, after.gdi,
        extra ? extra().c_str() : "");
    std::fflush(stdout);
    EXPECT_EQ(linkBack, cycles);
    EXPECT_EQ(agreed, cycles);
    EXPECT_LE(after.threads, before.threads) << "threads left running";
    EXPECT_LE(after.gdi, before.gdi + kLazilyCreatedGdiObjects) << "GDI objects left behind";
    EXPECT_LE(after.handles, before.handles + kLazilyCreatedHandles) << "handles left open";
  }

  std::mt19937 rng_;
  bool realTimeout_ = false;
  bool statusShowedLost_ = false;  // at a transmit tick since the flag was last cleared
  double linkBlockMs_ = 0;  // the longest call into the console, its news left out
  double newsBlockMs_ = 0;  // the longest handling of one message of the receive thread's
  double newsMs_ = 0;       // all time spent handling them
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
    bool closedClean = true;
    switch (Pick(4)) {
      case 0:  // the receive thread waits with the image in SendMessage when the removal comes
        backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
          a.SendImageDump();
          return 0;
        });
        if (!WaitForSentMessage()) return Outcome{false, false};
        Metered([&] { backend_.Unplug(0); });
        // The notice's handling, run before the image is taken; the notice itself, handled
        // below, then finds the link closed already.
        Metered([&] { Console().OnHidDeviceChange(HID_CHANGE_REMOVED, 0); });
        closedClean = g_deviceOk == 0 && g_imageSynced == 0;
        break;
      case 1: {  // the request goes out and the device goes a moment later, wherever the image is
        Console().QueueSummedCmd(CMD_READ_IMAGE);
        MeteredTick(TIMER_TRANSMIT, false);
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
        MeteredTick(TIMER_TRANSMIT);
        MeteredPumpUntil([] { return g_imageSynced == 1; });
        Metered([&] { backend_.Unplug(0); });
        break;
    }
    MeteredPump();
    closedClean = closedClean && !Console().Device().IsOpen() && g_deviceOk == 0;
    const bool back = closedClean && PlugAndResync();
    return Outcome{back, back && Agree()};
  });
}

TEST_F(LinkStress, AStalledAmplifierWhileTheUserEdits) {
  int timedOut = 0;
  int lostShown = 0;
  RunCycles(
      "stall while editing", 6,
      [&](int, bool counted) {
        const std::size_t timeoutsBefore = backend_.WritesTimedOut(0);
        MeteredTick(TIMER_TRANSMIT);
        statusShowedLost_ = false;
        backend_.SetWritesStall(0, true);
        // Up to 4.5 s of editing at the transmit timer's pace; with the real time-out a stall of
        // more than 3 s runs into it, else the test ends some writes as their time-out would.
        const int ticks = 5 + Pick(41);
        for (int tick = 0; tick < ticks; ++tick) {
          const double slotEnd = NowMs() + TRANSMIT_PERIOD_MS;
          if (Pick(2) == 0) RandomEdit();
          MeteredTick(TIMER_TRANSMIT, false);
          if (tick % 20 == 19) MeteredTick(TIMER_HEARTBEAT, false);
          if (tick % 30 == 29) MeteredTick(TIMER_CONNECT, false);
          if (!realTimeout_ && Pick(8) == 0) backend_.ExpireStalledWrites(0);
          if (realTimeout_) {
            while (NowMs() < slotEnd) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
          }
        }
        backend_.SetWritesStall(0, false);
        const bool ranIntoTimeout = backend_.WritesTimedOut(0) > timeoutsBefore;
        const bool back = MeteredRunLinkUntilSynced(kFewHeartbeats) > 0;
        if (counted) {
          timedOut += ranIntoTimeout ? 1 : 0;
          lostShown += ranIntoTimeout && statusShowedLost_ ? 1 : 0;
        }
        return Outcome{back, back && Agree()};
      },
      [&] {
        return ", writes timed out in " + std::to_string(timedOut) + " cycles (status line showed the link lost in " +
               std::to_string(lostShown) + ")" +
               (realTimeout_ ? ", real 3000 ms time-out" : ", time-outs ended by the test");
      });
  EXPECT_EQ(lostShown, timedOut) << "a write that timed out must show the link as lost";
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
        if (!WriteAll(path, Bytes(file.begin(), file.end()))) return Outcome{false, false};
        chosen_ = {path};
        // The user's own command, reading the file and showing it: timed apart.
        const double start = NowMs();
        Console().SendMessage(WM_COMMAND, MAKEWPARAM(ID_MENU_FILE_OPEN, BN_CLICKED), 0);
        longestOpeningMs = std::max(longestOpeningMs, NowMs() - start);
        // Before the first report, after each one, or once the whole upload is in.
        backend_.CutAfterWrites(0, static_cast<std::size_t>(cycle % (kUploadReports + 1)));
        MeteredTick(TIMER_TRANSMIT);
        Unplug();
        const bool back = !Console().Device().IsOpen() && PlugAndResync();
        return Outcome{back, back && Agree() && g_params.ch[0].level == tuning.ch[0].level};
      },
      [&] {
        char extra[96];
        std::snprintf(extra, sizeof extra, ", longest opening of the file %.1f ms", longestOpeningMs);
        return std::string(extra);
      });
}

TEST_F(LinkStress, RandomFirmwareFiles) {
  int refused = 0;
  double longestUpdateMs = 0;
  RunCycles(
      "random firmware", 6,
      [&](int cycle, bool counted) {
        Bytes file(50000);
        for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(rng_());
        const std::wstring path = Path(L"fw" + std::to_wstring(cycle) + L".bin");
        if (!WriteAll(path, file)) return Outcome{false, false};
        chosen_ = {path};
        messages_.clear();
        SetModalDialogHook([](CDialog& dialog) {
          dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_RUN, BN_CLICKED), 0);
          dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_CANCEL, BN_CLICKED), 0);
        });
        // The update itself runs on the window's thread with its waits, as designed: timed apart.
        const double start = NowMs();
        Console().SendMessage(WM_COMMAND, MAKEWPARAM(ID_MENU_FIRMWARE, BN_CLICKED), 0);
        longestUpdateMs = std::max(longestUpdateMs, NowMs() - start);
        SetModalDialogHook({});
        const bool failedAsItShould =
            messages_.size() == 1 && (messages_[0] == L"下载失败3" || messages_[0] == L"写入失败！") &&
            backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().CompletedDownloads(); }) == 0;
        refused += counted && failedAsItShould ? 1 : 0;
        // The link goes on: an edit reaches the amplifier, a heartbeat is answered.
        RandomEdit();
        g_linkAlive = 0;
        const bool back = MeteredRunLinkUntilSynced(kFewHeartbeats) > 0 && g_linkAlive == 1;
        return Outcome{back, back && Agree()};
      },
      [&] {
        char extra[128];
        std::snprintf(extra, sizeof extra, ", refused with its message %d/%d, longest update %.1f ms", refused,
                      Cycles(6), longestUpdateMs);
        return std::string(extra);
      });
  EXPECT_EQ(refused, Cycles(6));
}

}  // namespace
