// Scene files written, read back and uploaded; damaged files refused with a reason; closing
// with its question and its frame.
#include <string>
#include <vector>

#include "tests/win/scenes_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ConsoleSceneFile = ScenesFixture;

// The files (not folders) in a folder.
int FilesIn(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  const UniqueFindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &found));
  if (!find.Valid()) return 0;
  int files = 0;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ++files;
  } while (FindNextFileW(find.Get(), &found));
  return files;
}

ParamImage Tuned() {
  ParamImage image{};
  LoadFactoryImage(image, 0);
  image.ch[0].level = -31;
  image.ch[3].filter[5].gain = -47;
  image.ch[5].delay = 77;
  image.masterLevel = -90;
  return image;
}

}  // namespace

TEST_F(ConsoleSceneFile, SavedFileHoldsTheImageAndTheNameEndsInBin) {
  struct Case {
    std::wstring typed;
    std::wstring written;
  };
  const std::vector<Case> cases = {
      {L"preset", L"preset.bin"}, {L"loud.BIN", L"loud.BIN"}, {L"mixed.Bin", L"mixed.Bin.bin"}, {L"plain.bin", L"plain.bin"}};
  StartConsole();
  g_params = Tuned();
  for (const Case& c : cases) {
    chosen_ = {Path(c.typed)};
    EXPECT_TRUE(Console().SaveSceneFile());
    EXPECT_EQ(ReadAll(Path(c.written)), SceneFileOf(g_params)) << std::string(c.written.begin(), c.written.end());
  }
  ASSERT_FALSE(fileDialogs_.empty());
  EXPECT_FALSE(fileDialogs_[0].open);
  EXPECT_EQ(fileDialogs_[0].defaultExt, L"bin") << "the dialog asks about overwriting the real name";
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Console().m_sceneSaved, 1);
}

TEST_F(ConsoleSceneFile, LongAndNonAsciiPathsAreTakenWhole) {
  StartConsole();
  std::wstring folder = Path(L"场景文件 — 夜间调音");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring path = folder + L"\\" + std::wstring(120, L'长') + L".bin";
  chosen_ = {path};
  g_params = Tuned();
  Command(ID_MENU_FILE_SAVE);
  EXPECT_EQ(ReadAll(path), SceneFileOf(g_params));

  LoadFactoryImage(g_params, 0);
  chosen_ = {path};
  Command(ID_MENU_FILE_OPEN);
  EXPECT_TRUE(SameImage(g_params, Tuned()));
}

TEST_F(ConsoleSceneFile, AFailedSaveKeepsThePreviousFileAndIsNotASave) {
  StartConsole();
  const std::wstring path = Path(L"kept.bin");
  const Bytes previous = SceneFileOf(Tuned());
  ASSERT_TRUE(WriteAll(path, previous));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  LoadFactoryImage(g_params, 0);
  chosen_ = {path};
  EXPECT_FALSE(Console().SaveSceneFile());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], L"创建文件出错!");
  EXPECT_EQ(captions_[0], L"提示");
  EXPECT_EQ(ReadAll(path), previous);
  EXPECT_EQ(Console().m_sceneSaved, 0);
  EXPECT_EQ(FilesIn(dir_), 1) << "nothing is left beside it";

  // A folder that does not exist cannot take the file either.
  chosen_ = {Path(L"missing\\x.bin")};
  EXPECT_FALSE(Console().SaveSceneFile());
  EXPECT_EQ(messages_.back(), L"创建文件出错!");
  EXPECT_EQ(Console().m_sceneSaved, 0);
}

// The new file is written beside the old one and put in its place only when whole: a write or
// the replacement failing on the way leaves the old file as it was and nothing beside it, and
// tells the user.
TEST_F(ConsoleSceneFile, ASaveFailingOnTheWayKeepsThePreviousFileAndSaysSo) {
  StartConsole();
  const std::wstring path = Path(L"kept.bin");
  const Bytes previous = SceneFileOf(Tuned());
  const struct {
    const char* name;
    FileStep step;
    const wchar_t* message;
  } cases[] = {{"a write", FileStep::Write, L"写入文件出错!"}, {"the replacement", FileStep::Replace, L"创建文件出错!"}};
  LoadFactoryImage(g_params, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteAll(path, previous));
    std::vector<std::wstring> failedOn;
    Bytes movedWhole;
    SetFileFaultHook([&](FileStep step, const std::wstring& on) {
      if (step == FileStep::Replace) movedWhole = ReadAll(on);
      if (step != c.step) return false;
      failedOn.push_back(on);
      return true;
    });
    messages_.clear();
    chosen_ = {path};
    EXPECT_FALSE(Console().SaveSceneFile());
    SetFileFaultHook(nullptr);
    ASSERT_EQ(failedOn.size(), 1u);
    EXPECT_NE(failedOn[0], path) << "the file is written beside the old one, not over it";
    if (c.step == FileStep::Replace) {
      EXPECT_EQ(movedWhole, SceneFileOf(g_params)) << "only a whole file takes its place";
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], c.message);
    EXPECT_EQ(ReadAll(path), previous);
    EXPECT_EQ(FilesIn(dir_), 1) << "nothing is left beside it";
    EXPECT_EQ(Console().m_sceneSaved, 0);
  }
  // Without a fault the new file takes the old one's place.
  chosen_ = {path};
  EXPECT_TRUE(Console().SaveSceneFile());
  EXPECT_EQ(ReadAll(path), SceneFileOf(g_params));
  EXPECT_EQ(FilesIn(dir_), 1);
}

TEST_F(ConsoleSceneFile, RefusedFilesSayWhyAndChangeNothing) {
  const Bytes good = SceneFileOf(Tuned());
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  Bytes wrongSum = good;
  wrongSum[300] ^= 0x10;
  struct Case {
    const char* name;
    std::wstring file;
    std::optional<Bytes> bytes;  // none: a folder
    const wchar_t* message;
  };
  const std::vector<Case> cases = {
      {"wrong magic", L"magic.bin", wrongMagic, L"不是此设备的文件!"},
      {"wrong sum", L"sum.bin", wrongSum, L"文件已损坏!"},
      {"short", L"short.bin", Bytes(good.begin(), good.begin() + 700), L"文件已损坏!"},
      {"empty", L"empty.bin", Bytes{}, L"文件为空!"},
      {"a folder", L"folder.bin", std::nullopt, L"无法读取文件!"},
  };
  Attach();
  StartConsoleAndSync();
  g_curChannel = 3;
  for (const Case& c : cases) {
    const std::wstring path = Path(c.file);
    if (c.bytes) {
      ASSERT_TRUE(WriteAll(path, *c.bytes)) << c.name;
    } else {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << c.name;
    }
    const ParamImage before = g_params;
    messages_.clear();
    chosen_ = {path};
    Command(ID_MENU_FILE_OPEN);
    ASSERT_EQ(messages_.size(), 1u) << c.name;
    EXPECT_EQ(messages_[0], c.message) << c.name;
    EXPECT_EQ(captions_.back(), L"提示") << c.name;
    EXPECT_TRUE(SameImage(g_params, before)) << c.name;
    EXPECT_EQ(g_curChannel, 3) << c.name;
    EXPECT_TRUE(Console().WaitingFrames().Empty()) << c.name << ": nothing goes to the amplifier";
    EXPECT_TRUE(IsWindowEnabled(Console().m_hWnd)) << c.name;
  }
}

TEST_F(ConsoleSceneFile, OpeningWithAnAmplifierUploadsTheImage) {
  Attach();
  StartConsoleAndSync();
  const std::wstring path = Path(L"tuned.bin");
  ParamImage wild = Tuned();
  wild.ch[1].level = 500;  // out of range: the console sanitizes what it loads
  ASSERT_TRUE(WriteAll(path, SceneFileOf(wild)));
  g_curChannel = 4;
  chosen_ = {path};
  Command(ID_MENU_FILE_OPEN);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], L"文件正确，已下载!");
  EXPECT_EQ(g_curChannel, 0);
  EXPECT_EQ(g_params.ch[0].level, -31);
  EXPECT_LE(g_params.ch[1].level, 0) << "sanitized";
  EXPECT_TRUE(fileDialogs_.back().open);
  EXPECT_EQ(fileDialogs_.back().filter, L"*.bin|*.bin||");

  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return SameImage(AmplifierImage(0), g_params); }));
}

TEST_F(ConsoleSceneFile, AnUnplugAtAnyReportOfTheUploadLeavesTheLinkBackSoonAndInAgreement) {
  Attach();
  StartConsoleAndSync();
  const std::wstring path = Path(L"tuned.bin");
  constexpr std::size_t kUploadReports = (IMAGE_FRAME_LEN + HID_MAX_PAYLOAD - 1) / HID_MAX_PAYLOAD;
  constexpr int kFewHeartbeats = 3;
  // Pulled out before the first report, after each one, and once the whole upload is in.
  for (std::size_t cut = 0; cut <= kUploadReports; ++cut) {
    SCOPED_TRACE(cut);
    ParamImage file = Tuned();
    file.ch[2].level = static_cast<std::int16_t>(-10 - static_cast<int>(cut));
    ASSERT_TRUE(WriteAll(path, SceneFileOf(file)));
    chosen_ = {path};
    Command(ID_MENU_FILE_OPEN);
    backend_.CutAfterWrites(0, cut);
    Tick(LinkTimer::Transmit);
    backend_.Unplug(0);  // Windows' removal notice
    Pump();
    ASSERT_FALSE(Console().Device().IsOpen());

    backend_.Plug(0);
    ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
    const int heartbeats = RunLinkUntilSynced(kFewHeartbeats);
    EXPECT_GT(heartbeats, 0) << "the link did not come back within " << kFewHeartbeats << " heartbeats";
    EXPECT_EQ(g_params.ch[2].level, file.ch[2].level) << "the file's tuning was lost";
    EXPECT_TRUE(SameImage(AmplifierImage(0), g_params));
  }
}

TEST_F(ConsoleSceneFile, OpeningWhileLinkedUploadsFirstThenSwitchesTheLinkOff) {
  Attach();
  StartConsoleAndSync();
  Console().m_linkLR = 1;
  const std::wstring path = Path(L"tuned.bin");
  ASSERT_TRUE(WriteAll(path, SceneFileOf(Tuned())));
  chosen_ = {path};
  ClearFrames(0);
  Command(ID_MENU_FILE_OPEN);
  EXPECT_EQ(Console().m_linkLR, 0);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return Frames(0).size() == 2; }));
  EXPECT_EQ(Frames(0)[0].form, FrameForm::Image);
  EXPECT_EQ(Frames(0)[1].bytes, (Bytes{0x55, 0xAA, 0x0A, 0xBA, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x01}));
  EXPECT_TRUE(SameImage(AmplifierImage(0), g_params));
}

TEST_F(ConsoleSceneFile, TheClosingFrameLeavesBesideAnEditStillWaiting) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  g_params.ch[1].level = -44;
  Console().QueueLevel(1);  // not yet sent when the console closes
  answers_ = {IDNO};
  Console().SendMessage(WM_CLOSE);
  Pump();
  const std::vector<ConsoleFrame> frames = Frames(0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].command, CMD_SET_LEVEL);
  EXPECT_EQ(frames[1].bytes, (Bytes{0x55, 0xAA, 0x06, 0x99, 0x00, 0xFF}));
  EXPECT_EQ(AmplifierImage(0).ch[1].level, -44);
}

TEST_F(ConsoleSceneFile, OpeningWithoutAnAmplifierChangesOnlyTheConsole) {
  StartConsole();
  const std::wstring path = Path(L"tuned.bin");
  ASSERT_TRUE(WriteAll(path, SceneFileOf(Tuned())));
  chosen_ = {path};
  Command(ID_MENU_FILE_OPEN);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(g_params.ch[3].filter[5].gain, -47);
  EXPECT_TRUE(Console().WaitingFrames().Empty());
}

TEST_F(ConsoleSceneFile, ClosingAsksSendsTheClosingFrameAndStaysOpenUnlessSaved) {
  Attach();
  StartConsoleAndSync();
  Console().ShowWindow(SW_SHOW);
  const Bytes closing = {0x55, 0xAA, 0x06, 0x99, 0x00, 0xFF};

  // Cancel: the console stays, nothing is sent.
  answers_ = {IDCANCEL};
  Console().SendMessage(WM_CLOSE);
  EXPECT_EQ(messages_.back(), L"是否保存当前场景文件");
  EXPECT_TRUE(IsWindowVisible(Console().m_hWnd));
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 0u);

  // Yes, then the file dialog cancelled: still open, the tuning is not lost.
  answers_ = {IDYES};
  Console().SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindowVisible(Console().m_hWnd));
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 0u);

  // Yes with a file that cannot be written: told, still open.
  answers_ = {IDYES};
  chosen_ = {Path(L"missing\\x.bin")};
  Console().SendMessage(WM_CLOSE);
  EXPECT_EQ(messages_.back(), L"创建文件出错!");
  EXPECT_TRUE(IsWindowVisible(Console().m_hWnd));
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 0u);

  // Yes with a file: written, the closing frame goes out, the console closes.
  answers_ = {IDYES};
  chosen_ = {Path(L"last")};
  Console().SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(ReadAll(Path(L"last.bin")), SceneFileOf(g_params));
  EXPECT_FALSE(IsWindowVisible(Console().m_hWnd));
  ASSERT_EQ(FramesReceived(0, CMD_CLOSE), 1u);
  EXPECT_EQ(LastFrame(), closing);
}

TEST_F(ConsoleSceneFile, ClosingAfterASaveOrAnsweringNoAsksNothingMore) {
  Attach();
  StartConsoleAndSync();
  Console().ShowWindow(SW_SHOW);
  answers_ = {IDNO};
  Console().SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(IsWindowVisible(Console().m_hWnd));
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 1u);

  Console().ShowWindow(SW_SHOW);
  messages_.clear();
  chosen_ = {Path(L"saved")};
  ASSERT_TRUE(Console().SaveSceneFile());
  Console().SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(messages_.empty()) << "a saved scene closes without the question";
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 2u);
}

TEST_F(ConsoleSceneFile, ClosingWaitsTwoTicksAfterTheClosingFrameWentOut) {
  Attach();
  StartConsoleAndSync();
  Console().ShowWindow(SW_SHOW);
  ClearFrames(0);
  int waits = 0;
  bool openDuringTheWait = true;
  bool waitedPastTwoTicks = false;
  // Once the closing frame is out, each wait stands in for a tick of the tick thread, so that
  // the ticks come as the test says; the real thread's ticks are held off. Before, the console
  // waits for its writer.
  HoldTicks(true);
  onDelay_ = [&](DWORD) {
    if (FramesReceived(0, CMD_CLOSE) == 0) return;
    ++waits;
    openDuringTheWait = openDuringTheWait && IsWindowVisible(Console().m_hWnd);
    waitedPastTwoTicks = waitedPastTwoTicks || g_tickCount >= 2;
    ++g_tickCount;
  };
  answers_ = {IDNO};
  Console().SendMessage(WM_CLOSE);
  const int ticksAtClose = g_tickCount;
  onDelay_ = nullptr;
  HoldTicks(false);
  Pump();
  EXPECT_EQ(FramesReceived(0, CMD_CLOSE), 1u);
  EXPECT_GT(waits, 0) << "the console closed without waiting once the closing frame had left";
  EXPECT_GE(ticksAtClose, 2);
  EXPECT_FALSE(waitedPastTwoTicks) << "it waited on after the second tick";
  EXPECT_TRUE(openDuringTheWait);
  EXPECT_FALSE(IsWindowVisible(Console().m_hWnd));
}

// Closing while the amplifier stalls at some moment of a write: before the first report of an
// upload, after it, in its middle, before its last report, or at the closing frame itself.
// Whatever it does, the window is let go within the closing's limit on the console's clock
// (its waits, through the test's hook), the write it holds given up at the deadline rather than
// left to its 3 s time-out. An amplifier that takes writes again within the limit gets
// everything that waited, and the closing frame behind it; the wait for the tick thread's ticks
// that follows ends at the deadline too, however little of it is left.
TEST_F(ConsoleSceneFile, ClosingLetsTheWindowGoWithinItsLimitWhateverTheAmplifierDoes) {
  constexpr LinkTime kNever = 0;
  // Should the console never let go, the test ends the stall itself at last.
  constexpr LinkTime kGiveUpAfter = 5000;
  struct Case {
    const char* name;
    std::size_t stallAfterReports;
    LinkTime takesWritesAgainAfter;
  };
  const Case cases[] = {
      {"before the upload's first report", 0, kNever},
      {"after its first report", 1, kNever},
      {"in its middle", 12, kNever},
      {"before its last report", 22, kNever},
      {"at the closing frame", 23, kNever},
      {"in its middle, taking writes again", 12, 600},
      {"in its middle, taking writes again just before the limit", 12, LAST_FRAMES_LIMIT_MS - 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t amplifier = Attach();  // the earlier cases' amplifiers are unplugged
    StartConsoleAndSync();
    Console().ShowWindow(SW_SHOW);
    ClearFrames(amplifier);
    g_params.masterLevel = -123;
    Console().QueueImageUpload();
    backend_.StallAfterWrites(amplifier, c.stallAfterReports);

    const LinkTime closedAt = now_;
    bool released = false;
    HoldTicks(true);
    SetUiDelayHook([&](DWORD ms) {
      AdvanceTime(ms);
      const LinkTime waited = now_ - closedAt;
      const bool takesWritesAgain = c.takesWritesAgainAfter != kNever && waited >= c.takesWritesAgainAfter;
      if (!released && (waited >= kGiveUpAfter || takesWritesAgain)) {
        backend_.SetWritesStall(amplifier, false);
        released = true;
      }
      // The amplifier takes each write before the console's next look, until it stalls, however
      // slowly a loaded machine lets the writer's thread run. A write it held counts as stalled
      // until the writer's thread wakes to finish it, so once released that count says nothing.
      // The limit only keeps a broken build from hanging the run.
      const ULONGLONG limit = GetTickCount64() + 20000;
      while (Console().Link().Writing() && (released || backend_.StalledWrites(amplifier) == 0) &&
             GetTickCount64() < limit) {
        Sleep(0);
      }
      if (waited % 500 == 0) ++g_tickCount;  // the tick thread's half seconds
      Sleep(0);
    });
    answers_ = {IDNO};
    Console().SendMessage(WM_CLOSE);
    const LinkTime held = now_ - closedAt;
    const bool writing = Console().Link().Writing();
    HoldTicks(false);
    Pump();
    EXPECT_FALSE(IsWindowVisible(Console().m_hWnd));
    EXPECT_LE(held, LAST_FRAMES_LIMIT_MS) << "closing held the window";
    EXPECT_FALSE(writing) << "the stalled write was left pending";
    EXPECT_EQ(backend_.WritesTimedOut(amplifier), 0u) << "the write was left to its time-out";
    if (c.takesWritesAgainAfter != kNever) {
      EXPECT_EQ(AmplifierImage(amplifier).masterLevel, -123) << "the upload went through";
      EXPECT_EQ(FramesReceived(amplifier, CMD_CLOSE), 1u);
    } else {
      EXPECT_EQ(FramesReceived(amplifier, CMD_CLOSE), 0u);
    }
    TestApp().m_pMainWnd = nullptr;
    dialog_.reset();
    backend_.Unplug(amplifier);
  }
}
