// The console on its own window timer and the real time, as an installer runs it: an amplifier
// silent for its first second gets synced, with the user editing or not, and a loader left
// waiting after a firmware download ends in a failure and shows as a failed link until the
// amplifier answers again.
// The bounds are those of the link's clock (link_clock_tests); these tests only wait, generously,
// for the outcome.
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/fw_update.h"
#include "app/rules/view_text.h"
#include "tests/firmware_test_files.h"
#include "tests/win/scenes_fixture.h"

namespace {

// Generous: the clock's bounds are a few seconds.
constexpr DWORD kWaitMs = 45000;

class ConsoleRealTimers : public ScenesFixture {
 protected:
  // Serves the window as its message loop does, its timers' ticks too, calling each round with
  // the real milliseconds since the start, until done() holds or the wait runs out.
  bool RunUntil(const std::function<bool()>& done, const std::function<void(ULONGLONG)>& round = {}) {
    const ULONGLONG start = GetTickCount64();
    return PumpUntilWithTimers(
        [&] {
          if (round) round(GetTickCount64() - start);
          return done();
        },
        kWaitMs);
  }
};

}  // namespace

// The first request goes out while the amplifier hears but does not answer; the console must
// still end up with the amplifier's image (and keep every edit the user made meanwhile).
TEST_F(ConsoleRealTimers, AnAmplifierSilentForItsFirstSecondGetsSynced) {
  for (const bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "edits every 1.5 s" : "no edits");
    const std::size_t amplifier = Attach();  // the first case's amplifier is unplugged
    ParamImage tuned = AmplifierImage(amplifier);
    tuned.masterLevel = -111;
    backend_.WithAmplifier(amplifier, [&](EmulatedAmplifier& a) {
      a.SetImage(tuned);
      a.SetSilent(true);
      return 0;
    });
    UseRealTimers();
    StartConsole();
    ParamImage set = tuned;
    int edits = 0;
    const auto round = [&](ULONGLONG ms) {
      if (ms >= 1000) {
        backend_.WithAmplifier(amplifier, [](EmulatedAmplifier& a) {
          a.SetSilent(false);
          return 0;
        });
      }
      if (editing && ms / 1500 > static_cast<ULONGLONG>(edits) && edits < 8) {
        ++edits;
        const int channel = edits % CHANNEL_COUNT;
        set.ch[channel].level = g_params.ch[channel].level = static_cast<std::int16_t>(-20 * edits);
        Console().QueueLevel(channel);
      }
    };
    const auto synced = [&] {
      return (!editing || edits == 8) && Synced() && Console().WaitingFrames().Empty() && ShowsConnected() &&
             SameImage(AmplifierImage(amplifier), set);
    };
    ASSERT_TRUE(RunUntil(synced, round));
    EXPECT_EQ(g_params.masterLevel, -111) << "the amplifier's image is in";
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      EXPECT_EQ(g_params.ch[c].level, set.ch[c].level) << "channel " << c;
    }
    TestApp().m_pMainWnd = nullptr;
    dialog_.reset();
    backend_.Unplug(amplifier);
  }
}

// Files whose header states more than they carry, every block of them whole, leave the loader
// waiting for blocks that never come, deaf to the console's frames: the download must end in a
// failure, the status line must turn to failed, and back once the amplifier answers again
// (switched off and on), after which the next edit reaches it. A whole file still goes down as
// a success, the link going on.
TEST_F(ConsoleRealTimers, ALoaderLeftWaitingShowsTheLinkFailedUntilTheAmplifierAnswersAgain) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    const wchar_t* message;
    bool leftWaiting;
  };
  const Case cases[] = {
      {"states 1054 bytes, carries 1024", FirmwareFileStating(1054, 1024), L"写入失败！", true},
      {"states 9000 bytes, carries 4096", FirmwareFileStating(9000, 4096), L"写入失败！", true},
      {"whole", FirmwareFileOf(4096), L"写入成功！", false},
  };
  Attach();
  UseRealTimers();
  SetUiDelayHook({});  // the firmware update's waits take their real time too
  StartConsole();
  ASSERT_TRUE(RunUntil([&] { return ShowsConnected() && Synced(); }));
  std::int16_t level = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    const std::wstring path = Path(L"fw.bin");
    ASSERT_TRUE(WriteAll(path, c.file));
    chosen_ = {path};
    SetModalDialogHook([](CDialog& dialog) {
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_RUN, BN_CLICKED), 0);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_CANCEL, BN_CLICKED), 0);
    });
    Command(ID_MENU_FIRMWARE);
    SetModalDialogHook({});
    EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
    EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().Running(); }), c.leftWaiting);
    if (c.leftWaiting) {
      EXPECT_TRUE(RunUntil([&] { return ShowsFailed(); })) << "a loader deaf to the frames was shown as a link";
      backend_.WithAmplifier(0, [](EmulatedAmplifier& a) {
        a.Loader().Abandon();
        return 0;
      });
    }
    EXPECT_TRUE(RunUntil([&] { return ShowsConnected() && Synced() && Console().WaitingFrames().Empty(); }));
    EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
    level = static_cast<std::int16_t>(level - 15);
    g_params.ch[2].level = level;
    Console().QueueLevel(2);
    EXPECT_TRUE(RunUntil([&] { return AmplifierImage(0).ch[2].level == level; })) << "the next edit was lost";
  }
}
