// The firmware update against the emulated amplifier's loader: the whole download, the product
// check, and each fault of the loader or the link ending in its message with the link resumed.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/fw_update.h"
#include "device/firmware_file.h"
#include "tests/firmware_test_files.h"
#include "tests/win/scenes_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ConsoleFirmware : public ScenesFixture {
 protected:
  // Opens the firmware dialog from the menu, clicks button id in it and closes it again.
  void RunDialog(UINT button) {
    SetModalDialogHook([this, button](CDialog& dialog) {
      auto* fw = dynamic_cast<CFwUpdate*>(&dialog);
      ASSERT_NE(fw, nullptr);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      auto* progress = dialog.GetDlgItemAs<CProgressCtrl>(IDC_FW_PROGRESS);
      progress->GetRange(rangeLow_, rangeHigh_);
      position_ = progress->GetPos();
      version_ = dialog.GetDlgItemText(IDC_FW_VERSION);
      shownPath_ = dialog.GetDlgItemText(IDC_FW_PATH);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_CANCEL, BN_CLICKED), 0);
    });
    Command(ID_MENU_FIRMWARE);
    SetModalDialogHook({});
  }

  std::wstring Firmware(const std::wstring& name, const Bytes& bytes) {
    const std::wstring path = Path(name);
    EXPECT_TRUE(WriteAll(path, bytes));
    return path;
  }

  template <typename Fn>
  decltype(auto) Amp(Fn&& fn) {
    return backend_.WithAmplifier(0, std::forward<Fn>(fn));
  }

  Bytes Downloaded() {
    return Amp([](EmulatedAmplifier& a) { return a.Loader().Downloaded(); });
  }

  void ExpectLinkResumed() {
    EXPECT_EQ(g_linkPaused, 0);
    EXPECT_EQ(g_txBusy, 0);
  }

  // The file chosen under the name goes down whole, and the user is told so.
  void ExpectWrittenWhole(const std::wstring& name, const Bytes& file) {
    messages_.clear();
    chosen_ = {Firmware(name, file)};
    RunDialog(IDC_FW_RUN);
    EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入成功！"});
    EXPECT_EQ(Downloaded(), file);
  }

  // The amplifier was switched off and on: a download its loader waited on is abandoned.
  void SwitchAmplifierOffAndOn() {
    Amp([](EmulatedAmplifier& a) {
      a.Loader().Abandon();
      return 0;
    });
  }

  // An edit made now reaches the amplifier at the next transmit tick.
  bool EditReachesTheAmplifier(std::int16_t level) {
    g_params.ch[2].level = level;
    Console().QueueLevel(2);
    Tick(LinkTimer::Transmit);
    return AmplifierImage(0).ch[2].level == level;
  }

  // Once the amplifier answers, the link comes back as at opening: the console shows the
  // amplifier's image and the link, and the next edit reaches the amplifier.
  void ExpectTheLinkBackOnceItAnswers() {
    ASSERT_GT(RunLinkUntilSynced(kHeartbeatsToComeBack), 0) << "the link did not come back";
    Tick(LinkTimer::Transmit);
    EXPECT_TRUE(ShowsConnected()) << StatusLine();
    EXPECT_TRUE(SameImage(g_params, AmplifierImage(0)));
    EXPECT_TRUE(EditReachesTheAmplifier(-88));
  }

  static constexpr int kHeartbeatsToComeBack = 3;

  int rangeLow_ = -1, rangeHigh_ = -1, position_ = -1;
  std::wstring version_, shownPath_;
};

}  // namespace

struct SizeCase {
  std::size_t payload;
  int range;  // the progress bar's upper end
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.payload << " bytes"; }

class ConsoleFirmwareSizes : public ConsoleFirmware, public ::testing::WithParamInterface<SizeCase> {};

// Each block goes out as reports of 30 bytes, the last carrying the rest: 34 of 30 and one of
// 4 for a whole block.
std::vector<std::size_t> BlockReportSizesOf(std::size_t payload) {
  std::vector<std::size_t> sizes;
  for (std::size_t block = 0; block * 1024 < payload; ++block) {
    for (std::size_t left = std::min<std::size_t>(1024, payload - block * 1024); left > 0;) {
      const std::size_t n = std::min<std::size_t>(30, left);
      sizes.push_back(n);
      left -= n;
    }
  }
  return sizes;
}

TEST_P(ConsoleFirmwareSizes, DownloadWritesExactlyTheFileBlockByBlock) {
  const SizeCase c = GetParam();
  Attach();
  StartConsoleAndSync();
  const Bytes file = FirmwareFileOf(c.payload);
  chosen_ = {Firmware(L"fw.bin", file)};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入成功！"});
  EXPECT_EQ(Downloaded(), file);
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().BlockReportSizes(); }), BlockReportSizesOf(c.payload));
  EXPECT_EQ(rangeLow_, 0);
  EXPECT_EQ(rangeHigh_, c.range);
  EXPECT_EQ(position_, c.range);
  EXPECT_EQ(version_, L"KSV52B-TQ2562-V1.0-18-01-01");
  EXPECT_EQ(shownPath_, Path(L"fw.bin"));
  ExpectLinkResumed();
}

INSTANTIATE_TEST_SUITE_P(Payloads, ConsoleFirmwareSizes,
                         ::testing::Values(SizeCase{2048, 2}, SizeCase{100, 0}, SizeCase{5000, 4}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           return "Bytes" + std::to_string(param.param.payload);
                         });

TEST_F(ConsoleFirmware, TheLoaderVersionFormAndTheProductCodeMustAgree) {
  Attach();
  StartConsoleAndSync();
  Amp([](EmulatedAmplifier& a) {
    a.SetLoaderVersionForm(true, "QX902A");
    return 0;
  });
  const Bytes file = FirmwareFileOf(300);
  // Another product's file: refused before the loader hears anything.
  chosen_ = {Firmware(L"other.bin", file)};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"下载失败,软件与硬件版本不一致"});
  EXPECT_EQ(version_, L"2018-01-15  QX902A1.2");
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); }), 0u);
  ExpectLinkResumed();
  ExpectWrittenWhole(L"QX902_new.bin", file);
}

struct FaultCase {
  const char* name;
  void (*fault)(EmulatedAmplifier&);
  const wchar_t* message;
  bool leftInLoader;  // deaf to the console's frames afterwards
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ConsoleFirmwareFaults : public ConsoleFirmware, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ConsoleFirmwareFaults, EndsInItsMessageWithTheLinkResumed) {
  Attach();
  StartConsoleAndSync();
  Amp([](EmulatedAmplifier& a) {
    GetParam().fault(a);
    return 0;
  });
  chosen_ = {Firmware(L"fw.bin", FirmwareFileOf(3000))};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{GetParam().message});
  EXPECT_NE(Downloaded(), FirmwareFileOf(3000));
  ExpectLinkResumed();
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(ShowsFailed(), GetParam().leftInLoader) << StatusLine();
  SwitchAmplifierOffAndOn();
  ExpectTheLinkBackOnceItAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    Loader, ConsoleFirmwareFaults,
    ::testing::Values(
        // The loader never woke: the amplifier answers frames as before.
        FaultCase{"NoHello", [](EmulatedAmplifier& a) { a.Loader().SetIgnoresHello(true); }, L"下载失败2", false},
        FaultCase{"NoHeaderAnswer", [](EmulatedAmplifier& a) { a.Loader().SetIgnoresHeader(true); }, L"下载失败3",
                  true},
        FaultCase{"BlockNeverAcknowledged", [](EmulatedAmplifier& a) { a.Loader().DropBlock(1, 1000); },
                  L"写入失败！", true}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// Files whose header the loader cannot take, or whose header disagrees with the file: what the
// console says, what the loader ended in, and what the status line shows until the amplifier
// answers again. The loader must never end complete unless the whole stated payload came (a whole
// file's row is ConsoleFirmwareSizes), and a loader left waiting is never a success.
enum class LoaderEnd {
  Untouched,  // it refused the header
  Waiting,    // for blocks that never came
  Void,       // the stated length came, and then more
};

struct HeaderCase {
  const char* name;
  Bytes (*file)();
  const wchar_t* message;
  std::size_t acknowledged;
  LoaderEnd end;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Random bytes: the header states a length no firmware has, and the loader does not answer it.
Bytes RandomFile() {
  Bytes random(50000);
  std::uint32_t state = 20261217u;
  for (std::uint8_t& b : random) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return random;
}

class ConsoleFirmwareHeaders : public ConsoleFirmware, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ConsoleFirmwareHeaders, EndInAFailureAndTheLinkShowsWhetherTheAmplifierAnswers) {
  const HeaderCase& c = GetParam();
  const bool waiting = c.end == LoaderEnd::Waiting;
  Attach();
  StartConsoleAndSync();
  chosen_ = {Firmware(L"fw.bin", c.file())};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
  ExpectLinkResumed();
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }), c.acknowledged);
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().Running(); }), waiting);
  // From the next tick on, the status line says whether the amplifier is back.
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(ShowsFailed(), waiting) << StatusLine();
  EXPECT_EQ(g_deviceOk == 0, waiting);
  // The console's frames flow again: a loader that still waits takes them for blocks; otherwise
  // the download it took past its stated length is void.
  EXPECT_EQ(EditReachesTheAmplifier(-77), !waiting);
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().CompletedDownloads(); }), 0u);
  EXPECT_EQ(Downloaded(), Bytes{}) << "the loader kept nothing";
  if (waiting) {
    EXPECT_EQ(RunLinkUntilSynced(kHeartbeatsToComeBack), -1);
    EXPECT_TRUE(ShowsFailed()) << "shown as a link while the loader waits: " << StatusLine();
  }
  SwitchAmplifierOffAndOn();
  ExpectTheLinkBackOnceItAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConsoleFirmwareHeaders,
    ::testing::Values(
        HeaderCase{"RandomBytes", &RandomFile, L"下载失败3", 0, LoaderEnd::Untouched},
        HeaderCase{"StatesNothing", [] { return FirmwareFileStating(0, 5000); }, L"下载失败3", 0, LoaderEnd::Untouched},
        // The stated length ends at a block's end, and the console sends the next block.
        HeaderCase{"StatesTheFirstBlockOnly", [] { return FirmwareFileStating(1024, 5000); }, L"写入失败！", 1,
                   LoaderEnd::Void},
        HeaderCase{"StatesWholeBlocksFewer", [] { return FirmwareFileStating(4096, 5000); }, L"写入失败！", 4,
                   LoaderEnd::Void},
        // Every block the file carries is whole and acknowledged; the loader waits for more.
        HeaderCase{"StatesMoreThanOneWholeBlock", [] { return FirmwareFileStating(1054, 1024); }, L"写入失败！", 1,
                   LoaderEnd::Waiting},
        HeaderCase{"StatesMoreThanFourWholeBlocks", [] { return FirmwareFileStating(9000, 4096); }, L"写入失败！", 4,
                   LoaderEnd::Waiting},
        // The last block comes short, in reports the loader refuses.
        HeaderCase{"StatesMore", [] { return FirmwareFileStating(9000, 5000); }, L"写入失败！", 4, LoaderEnd::Waiting},
        HeaderCase{"StatesMoreInTheMiddle", [] { return FirmwareFileStating(8000, 6000); }, L"写入失败！", 5,
                   LoaderEnd::Waiting},
        // The loader's last block ends inside the file's block.
        HeaderCase{"StatesLess", [] { return FirmwareFileStating(4000, 6000); }, L"写入失败！", 3, LoaderEnd::Waiting}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return std::string(param.param.name); });

// A whole file goes down, and the amplifier is silent for a while after its last block was
// acknowledged, as one that restarts slowly: the download is done only when it answers within
// FW_COMEBACK_LIMIT_MS; later, it ends in a failure and the link shows failed until the amplifier
// answers.
struct ComebackCase {
  const char* name;
  LinkTime silentFor;  // after the last block's acknowledge
  const wchar_t* message;
};
void PrintTo(const ComebackCase& c, std::ostream* os) { *os << c.name; }

class ConsoleFirmwareComeback : public ConsoleFirmware, public ::testing::WithParamInterface<ComebackCase> {};

TEST_P(ConsoleFirmwareComeback, TheDownloadIsDoneOnlyWhenTheAmplifierAnswersInTime) {
  const ComebackCase& c = GetParam();
  const bool back = c.message == std::wstring(L"写入成功！");
  Attach();
  StartConsoleAndSync();
  const Bytes file = FirmwareFileOf(2500);
  const std::size_t blocks = FirmwareBlockCount(2500);
  std::optional<LinkTime> lastAckAt;
  onDelay_ = [&](DWORD) {
    if (!lastAckAt && Amp([](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }) == blocks) {
      lastAckAt = now_;
    }
    const bool silent = lastAckAt && now_ < *lastAckAt + c.silentFor;
    Amp([silent](EmulatedAmplifier& a) {
      a.SetSilent(silent);
      return 0;
    });
  };
  chosen_ = {Firmware(L"fw.bin", file)};
  RunDialog(IDC_FW_RUN);
  onDelay_ = nullptr;
  Amp([](EmulatedAmplifier& a) {
    a.SetSilent(false);
    return 0;
  });
  EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
  EXPECT_EQ(Downloaded(), file) << "the loader took the whole file either way";
  ExpectLinkResumed();
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(ShowsConnected(), back) << StatusLine();
  EXPECT_EQ(ShowsFailed(), !back) << StatusLine();
  ExpectTheLinkBackOnceItAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    AmplifierSilentAfterTheLastBlock, ConsoleFirmwareComeback,
    ::testing::Values(ComebackCase{"NotAtAll", 0, L"写入成功！"},
                      ComebackCase{"ASecondLessThanTheLimit", FW_COMEBACK_LIMIT_MS - 1000, L"写入成功！"},
                      ComebackCase{"PastTheLimit", FW_COMEBACK_LIMIT_MS + 100, L"写入失败！"}),
    [](const ::testing::TestParamInfo<ComebackCase>& param) { return std::string(param.param.name); });

TEST_F(ConsoleFirmware, ABlockAcknowledgedOnlyWhenSentAgainStillCompletes) {
  Attach();
  StartConsoleAndSync();
  Amp([](EmulatedAmplifier& a) {
    a.Loader().DropBlock(0, 2);
    return 0;
  });
  const Bytes file = FirmwareFileOf(2500);
  chosen_ = {Firmware(L"fw.bin", file)};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入成功！"});
  EXPECT_EQ(Downloaded(), file);
}

TEST_F(ConsoleFirmware, UnpluggedMidDownloadIsNoSuccess) {
  Attach();
  StartConsoleAndSync();
  // Pulled out once the loader has acknowledged the first block.
  onDelay_ = [this](DWORD) {
    if (backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }) >= 1) {
      backend_.Unplug(0);
    }
  };
  chosen_ = {Firmware(L"fw.bin", FirmwareFileOf(4000))};
  RunDialog(IDC_FW_RUN);
  onDelay_ = nullptr;
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入失败！"});
  ExpectLinkResumed();
}

// Files the download cannot take are refused in the file checks, each with its reason, before
// the loader is woken: the amplifier goes on as it was, and the next edit reaches it. A header
// with nothing behind it would leave the loader waiting for blocks that never come, deaf to
// every frame and heartbeat.
TEST_F(ConsoleFirmware, FilesWithNothingToWriteOrTooLargeAreRefusedBeforeTheLoaderWakes) {
  struct Case {
    const char* name;
    Bytes file;
    const wchar_t* message;
  };
  Attach();
  StartConsoleAndSync();
  const wchar_t* const noPayload = L"固件文件只有文件头,没有可写入的固件!";
  const Case cases[] = {
      {"one byte more than the buffers hold", Bytes(FW_FILE_MAX_SIZE + 1, 0x42), L"固件文件过大!"},
      {"part of a header", Bytes(5, 0x42), L"固件文件不完整!"},
      {"a header stating a payload that is not there", FirmwareFileStating(5000, 0), noPayload},
      {"a header stating no payload", FirmwareFileOf(0), noPayload},
  };
  std::int16_t level = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    chosen_ = {Firmware(L"odd.bin", c.file)};
    RunDialog(IDC_FW_RUN);
    EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
    EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); }), 0u) << "the loader was woken";
    EXPECT_FALSE(Amp([](EmulatedAmplifier& a) { return a.Loader().Running(); }));
    ExpectLinkResumed();
    level = static_cast<std::int16_t>(level - 15);
    g_params.ch[2].level = level;
    Console().QueueLevel(2);
    Tick(LinkTimer::Transmit);
    EXPECT_EQ(AmplifierImage(0).ch[2].level, level) << "the next edit did not reach the amplifier";
  }
  // The largest file that fits, and the smallest with something to write, go down whole.
  for (const Bytes& file : {FirmwareFileOf(FW_FILE_MAX_SIZE - FW_HEADER_SIZE), FirmwareFileOf(1)}) {
    SCOPED_TRACE(file.size());
    ExpectWrittenWhole(L"fits.bin", file);
  }
}

// What the real file dialog lists, read from it while it is open, then cancelled: the names in
// its list of files. Runs on a thread timer, which the dialog's own message loop dispatches.
struct FileListReader {
  static inline std::vector<std::wstring> listed;
  static inline bool seen = false;
  static inline int looks = 0;

  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    HWND list = nullptr;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM found) {
      HWND view = FindWindowExW(w, nullptr, L"SHELLDLL_DefView", nullptr);
      if (view != nullptr && IsWindowVisible(w)) *reinterpret_cast<HWND*>(found) = w;
      return TRUE;
    }, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    list = FindWindowExW(FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr), nullptr, L"SysListView32", nullptr);
    const int count = list != nullptr ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    // The folder is read as the view opens; a few looks more allow for a view that fills later.
    if (count == 0 && ++looks < 10) return;
    for (int i = 0; i < count; ++i) {
      wchar_t name[MAX_PATH] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = name;
      item.cchTextMax = MAX_PATH;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      listed.push_back(name);
    }
    seen = true;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

// The file dialog itself, as the user meets it: opened in a folder of firmware files and others,
// it lists the firmware files, each by its name.
TEST_F(ConsoleFirmware, TheFileDialogListsTheFirmwareFilesOfItsFolder) {
  Attach();
  StartConsoleAndSync();
  for (const wchar_t* name : {L"fw_v2.bin", L"QX902_v3.bin", L"notes.txt"}) Firmware(name, FirmwareFileOf(100));
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  SetFileDialogHook({});
  FileListReader::listed.clear();
  FileListReader::seen = false;
  FileListReader::looks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &FileListReader::Look);
  RunDialog(IDC_FW_RUN);
  KillTimer(nullptr, timer);
  SetCurrentDirectoryW(previous);
  ASSERT_TRUE(FileListReader::seen) << "no file dialog came up";
  std::vector<std::wstring> names;
  for (const std::wstring& shown : FileListReader::listed) {
    // The list may leave the known extensions out of the names it shows.
    names.push_back(shown.size() > 4 && shown.compare(shown.size() - 4, 4, L".bin") == 0 ? shown.substr(0, shown.size() - 4) : shown);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"QX902_v3", L"fw_v2"}));
  EXPECT_TRUE(messages_.empty()) << "a cancelled choice ends the update without a word";
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); }), 0u);
  ExpectLinkResumed();
}

TEST_F(ConsoleFirmware, WithoutADeviceNothingIsSentAndTheUserIsTold) {
  StartConsole();
  chosen_ = {Firmware(L"fw.bin", FirmwareFileOf(100))};
  for (UINT button : {UINT{IDC_FW_RUN}, UINT{IDC_FW_RUN_UNCHECKED}, UINT{IDC_FW_READ_VERSION}}) {
    messages_.clear();
    RunDialog(button);
    EXPECT_EQ(messages_, std::vector<std::wstring>{L"设备尚未连接!"}) << button;
    ExpectLinkResumed();
  }
  EXPECT_TRUE(fileDialogs_.empty()) << "no file is chosen without a version";
}

TEST_F(ConsoleFirmware, ASilentAmplifierGivesNoVersionAndNoDownload) {
  Attach();
  StartConsoleAndSync();
  Amp([](EmulatedAmplifier& a) {
    a.SetSilent(true);
    return 0;
  });
  chosen_ = {Firmware(L"fw.bin", FirmwareFileOf(100))};
  RunDialog(IDC_FW_RUN);
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"读版本号失败!"});
  EXPECT_TRUE(fileDialogs_.empty());
  ExpectLinkResumed();
}
