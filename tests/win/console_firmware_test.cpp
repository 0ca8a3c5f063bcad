// The firmware update against the emulated amplifier's loader: the whole download, the product
// check, the table of downloads through faults of the loader and the link (each ending in
// success with the file flashed, or in a failure shown as such, with no payload byte written
// twice), and the download that brings an amplifier back from a loader a failure left waiting.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dialogs/fw_update.h"
#include "device/firmware_file.h"
#include "tests/firmware_test_files.h"
#include "tests/win/scenes_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ConsoleFirmware : public ScenesFixture {
 protected:
  void SetUp() override {
    ScenesFixture::SetUp();
    // The amplifier lives on the console's time: what it does later (a late acknowledge) it
    // does once the console's waits have let that time pass.
    onDelay_ = [this](DWORD ms) {
      for (std::size_t i = 0; i < backend_.AmplifierCount(); ++i) {
        backend_.WithAmplifier(i, [this](EmulatedAmplifier& a) {
          a.PassTimeTo(now_);
          return 0;
        });
      }
      if (whileWaiting_) whileWaiting_(ms);
    };
  }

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

  // Chooses the file under the name and runs the update with "更新固件".
  void Update(const std::wstring& name, const Bytes& file) {
    messages_.clear();
    chosen_ = {Firmware(name, file)};
    RunDialog(IDC_FW_RUN);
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

  std::vector<Bytes> PayloadReports() {
    return Amp([](EmulatedAmplifier& a) { return a.Loader().PayloadReports(); });
  }

  std::size_t Hellos(std::size_t amplifier = 0) {
    return backend_.WithAmplifier(amplifier, [](EmulatedAmplifier& a) { return a.Loader().HellosSeen(); });
  }

  void ExpectLinkResumed() {
    EXPECT_EQ(g_linkPaused, 0);
    EXPECT_EQ(g_txBusy, 0);
  }

  // The file chosen under the name goes down whole, each report of it once, and the user is told
  // so.
  void ExpectWrittenWhole(const std::wstring& name, const Bytes& file) {
    Update(name, file);
    EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入成功！"});
    EXPECT_TRUE(Downloaded() == file) << "the amplifier does not run the file";
    EXPECT_TRUE(PayloadReports() == DownloadReportsOf(file)) << "not each report of the file once, in order";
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

  std::function<void(DWORD)> whileWaiting_;  // called in each of the console's waits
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

// Each block goes out as reports of 30 bytes, the last carrying the rest, each report once.
TEST_P(ConsoleFirmwareSizes, DownloadWritesExactlyTheFileBlockByBlock) {
  const SizeCase c = GetParam();
  Attach();
  StartConsoleAndSync();
  ExpectWrittenWhole(L"fw.bin", FirmwareFileOf(c.payload));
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
  Update(L"other.bin", file);
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"下载失败,软件与硬件版本不一致"});
  EXPECT_EQ(version_, L"2018-01-15  QX902A1.2");
  EXPECT_EQ(Hellos(), 0u);
  ExpectLinkResumed();
  ExpectWrittenWhole(L"QX902_new.bin", file);
}

// --- Downloads through faults, and the download that follows -------------------------------

// What goes wrong during a download: the loader's acknowledges late, one lost, a report lost
// on the way, writes that stall (ended by the device's own write time-out), the cable pulled,
// all once the first block is in and the second partly written.
enum class Fault { None, AckLate, AckLost, ReportDropped, StallMidBlock, UnpluggedMidBlock };

struct DownloadCase {
  const char* name;
  Fault fault;
  std::int64_t ackDelayMs;  // AckLate
  std::size_t stated, carried;
  bool written;  // ends in "写入成功！"
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

// Writes of the second block that go through before the fault: it stops it partway.
constexpr std::size_t kWritesIntoTheSecondBlock = 17;

class ConsoleFirmwareDownloads : public ConsoleFirmware, public ::testing::WithParamInterface<DownloadCase> {
 protected:
  void TearDown() override {
    if (expirer_.joinable()) expirer_.join();
    ConsoleFirmware::TearDown();
  }

  void Arm(const DownloadCase& c) {
    Amp([&c](EmulatedAmplifier& a) {
      if (c.fault == Fault::AckLate) a.Loader().SetAckDelay(c.ackDelayMs);
      if (c.fault == Fault::AckLost) a.Loader().LoseAck(2);
      if (c.fault == Fault::ReportDropped) a.Loader().DropReport(40);
      return 0;
    });
    if (c.fault != Fault::StallMidBlock && c.fault != Fault::UnpluggedMidBlock) return;
    armed_ = false;
    whileWaiting_ = [this, fault = c.fault](DWORD) {
      if (armed_ || Amp([](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }) < 1) return;
      armed_ = true;
      if (fault == Fault::UnpluggedMidBlock) {
        backend_.CutAfterWrites(0, kWritesIntoTheSecondBlock);
        return;
      }
      backend_.StallAfterWrites(0, kWritesIntoTheSecondBlock);
      // The window's thread waits in the stalled write: its time-out is ended from here, as the
      // device's own write time-out would end it, and the amplifier takes writes again after it
      // (so that a report written again would reach the loader).
      expirer_ = std::thread([this] {
        for (int round = 0; round < 200000 && backend_.StalledWrites(0) == 0; ++round) Sleep(0);
        backend_.ExpireStalledWrites(0);
        backend_.SetWritesStall(0, false);
      });
    };
  }

  // The fault is over: the amplifier takes writes again and acknowledges at once.
  void Clear(const DownloadCase& c) {
    whileWaiting_ = nullptr;
    if (expirer_.joinable()) expirer_.join();
    if (c.fault == Fault::StallMidBlock) {
      // The write that stalled was given the device's own time-out, and ended by it.
      EXPECT_EQ(backend_.LastStalledWriteTimeout(0), static_cast<DWORD>(Console().Device().WriteTimeoutMs()));
      EXPECT_EQ(backend_.WritesTimedOut(0), 1u);
    }
    Amp([](EmulatedAmplifier& a) {
      a.Loader().SetAckDelay(0);
      return 0;
    });
  }

  bool armed_ = false;
  std::thread expirer_;
};

// Every download ends either with the file flashed byte for byte and "写入成功！", or with
// "写入失败！" and the status line showing the link failed; the loader never receives a byte of
// the payload twice. Then, whatever the first ended in and wherever it left the amplifier, the
// update runs again on the open device (only without one it says there is none), a good file
// goes down whole, the link comes back and the next edit reaches the amplifier.
TEST_P(ConsoleFirmwareDownloads, EndInTheFileWrittenOrAFailureShownAndTheNextDownloadBringsItBack) {
  const DownloadCase& c = GetParam();
  Attach();
  StartConsoleAndSync();
  const Bytes file = FirmwareFileStating(c.stated, c.carried, 1);
  Arm(c);
  Update(L"fw.bin", file);
  ASSERT_EQ(messages_.size(), 1u);
  const bool written = messages_[0] == L"写入成功！";
  EXPECT_EQ(written, c.written) << "the message: " << messages_[0];
  Clear(c);
  if (c.fault == Fault::UnpluggedMidBlock) {
    backend_.Unplug(0);  // Windows' removal notice
    ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  }
  Tick(LinkTimer::Transmit);
  if (written) {
    EXPECT_TRUE(Downloaded() == file);
    EXPECT_TRUE(PayloadReports() == DownloadReportsOf(file)) << "not each report of the file once, in order";
    EXPECT_TRUE(ShowsConnected()) << StatusLine();
  } else {
    EXPECT_EQ(messages_[0], L"写入失败！");
    EXPECT_TRUE(ShowsFailed()) << StatusLine();
    EXPECT_EQ(g_deviceOk, 0);
  }
  EXPECT_TRUE(EachPayloadByteCameAtMostOnce(file, PayloadReports())) << "a payload byte was written twice";
  ExpectLinkResumed();

  if (c.fault == Fault::UnpluggedMidBlock) {
    Update(L"fw.bin", file);
    EXPECT_EQ(messages_, std::vector<std::wstring>{L"设备尚未连接!"});
    backend_.Plug(0);
    ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  }
  const Bytes good = FirmwareFileOf(3000, 2);
  ExpectWrittenWhole(L"fw_good.bin", good);
  ExpectTheLinkBackOnceItAnswers();
  EXPECT_TRUE(Downloaded() == good);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConsoleFirmwareDownloads,
    ::testing::Values(
        DownloadCase{"AcknowledgesOnTime", Fault::None, 0, 5000, 5000, true},
        DownloadCase{"Acknowledges60MsLate", Fault::AckLate, 60, 5000, 5000, true},
        DownloadCase{"Acknowledges200MsLate", Fault::AckLate, 200, 5000, 5000, true},
        DownloadCase{"Acknowledges500MsLate", Fault::AckLate, 500, 5000, 5000, true},
        // Flashed whole, but the console cannot tell a lost acknowledge from a lost block.
        DownloadCase{"OneAcknowledgeLost", Fault::AckLost, 0, 5000, 5000, false},
        DownloadCase{"OneReportDropped", Fault::ReportDropped, 0, 5000, 5000, false},
        DownloadCase{"StallsMidBlock", Fault::StallMidBlock, 0, 5000, 5000, false},
        DownloadCase{"UnpluggedMidBlock", Fault::UnpluggedMidBlock, 0, 5000, 5000, false},
        // The loader waits for a block the file does not carry.
        DownloadCase{"HeaderStatesMore", Fault::None, 0, 9000, 5000, false},
        // Every block the file carries is acknowledged; the loader waits for a block more.
        DownloadCase{"HeaderStatesAWholeBlockMore", Fault::None, 0, 5120, 4096, false},
        // The loader's last block ends inside the file's, and what it holds fails its sum.
        DownloadCase{"HeaderStatesLess", Fault::None, 0, 4000, 6000, false},
        // ... inside the file's last report, so that every block of the file is acknowledged.
        DownloadCase{"HeaderStatesLessByPartOfAReport", Fault::None, 0, 5000, 5010, false}),
    [](const ::testing::TestParamInfo<DownloadCase>& param) { return std::string(param.param.name); });

// The loader's hello or header unanswered: the message says which, and the download that
// follows, once the loader answers, brings the amplifier back.
struct HandshakeCase {
  const char* name;
  void (*fault)(EmulatedAmplifier&, bool on);
  const wchar_t* message;
  bool leftInLoader;  // deaf to the console's frames afterwards
};
void PrintTo(const HandshakeCase& c, std::ostream* os) { *os << c.name; }

class ConsoleFirmwareHandshake : public ConsoleFirmware, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(ConsoleFirmwareHandshake, EndsInItsMessageAndTheNextDownloadBringsItBack) {
  const HandshakeCase& c = GetParam();
  Attach();
  StartConsoleAndSync();
  Amp([&c](EmulatedAmplifier& a) {
    c.fault(a, true);
    return 0;
  });
  Update(L"fw.bin", FirmwareFileOf(3000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
  EXPECT_TRUE(Downloaded().empty());
  ExpectLinkResumed();
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(ShowsFailed(), c.leftInLoader) << StatusLine();
  Amp([&c](EmulatedAmplifier& a) {
    c.fault(a, false);
    return 0;
  });
  ExpectWrittenWhole(L"fw.bin", FirmwareFileOf(3000));
  ExpectTheLinkBackOnceItAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    Loader, ConsoleFirmwareHandshake,
    ::testing::Values(
        // The loader never woke: the amplifier answers frames as before.
        HandshakeCase{"NoHello", [](EmulatedAmplifier& a, bool on) { a.Loader().SetIgnoresHello(on); }, L"下载失败2",
                      false},
        HandshakeCase{"NoHeaderAnswer", [](EmulatedAmplifier& a, bool on) { a.Loader().SetIgnoresHeader(on); },
                      L"下载失败3", true}),
    [](const ::testing::TestParamInfo<HandshakeCase>& param) { return std::string(param.param.name); });

// After a download that left the loader waiting, the version read gets no answer: the file is
// checked against the version the amplifier gave for that download. Another product's file is
// refused before its hello starts the loader afresh; the product's own goes down.
TEST_F(ConsoleFirmware, AfterAFailedDownloadTheFileIsCheckedAgainstTheAmplifiersVersion) {
  Attach();
  StartConsoleAndSync();
  Amp([](EmulatedAmplifier& a) {
    a.SetLoaderVersionForm(true, "QX902A");
    return 0;
  });
  Update(L"QX902_more.bin", FirmwareFileStating(9000, 5000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入失败！"});
  const std::size_t hellos = Hellos();
  Update(L"other.bin", FirmwareFileOf(3000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"下载失败,软件与硬件版本不一致"});
  EXPECT_EQ(Hellos(), hellos) << "another product's file reached the loader";
  EXPECT_TRUE(Amp([](EmulatedAmplifier& a) { return a.Loader().Running(); }));
  ExpectWrittenWhole(L"QX902_good.bin", FirmwareFileOf(3000, 3));
  ExpectTheLinkBackOnceItAnswers();
}

// The version kept for a loader left waiting serves only that device, and only until the
// amplifier answers as itself: another amplifier, in its loader too, or the same one running
// again but silent, gets no hello, and the update says it could not read the version.
TEST_F(ConsoleFirmware, TheVersionKeptForALoaderLeftWaitingServesOnlyItUntilItAnswers) {
  Attach();
  Attach();
  StartConsoleAndSync();
  const auto leaveInLoader = [this](std::size_t amplifier) {
    const Bytes more = FirmwareFileStating(9000, 5000);
    backend_.WithAmplifier(amplifier, [&more](EmulatedAmplifier& a) {
      Bytes header(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end());
      header.insert(header.end(), more.begin(), more.begin() + FW_HEADER_SIZE);
      a.OnOutputReport(LOADER_HELLO.data(), LOADER_HELLO.size());
      a.OnOutputReport(header.data(), header.size());
      return 0;
    });
  };
  Update(L"fw.bin", FirmwareFileStating(9000, 5000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"写入失败！"});

  // The first amplifier goes, the second comes, in its loader as well.
  backend_.Unplug(0);
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  leaveInLoader(1);
  backend_.Unplug(1);
  backend_.Plug(1);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  ASSERT_EQ(_stricmp(Console().Device().Path().c_str(), backend_.AmplifierPath(1).c_str()), 0);
  const std::size_t hellos = Hellos(1);
  Update(L"fw.bin", FirmwareFileOf(3000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"读版本号失败!"});
  EXPECT_EQ(Hellos(1), hellos);
  EXPECT_TRUE(fileDialogs_.size() == 1) << "a file was chosen for the other amplifier";

  // The first one back, switched off and on: it answers, and the link comes back.
  backend_.Unplug(1);
  ASSERT_TRUE(PumpUntil([&] { return !Console().Device().IsOpen(); }));
  SwitchAmplifierOffAndOn();
  backend_.Plug(0);
  ASSERT_TRUE(PumpUntil([&] { return Console().Device().IsOpen(); }));
  ExpectTheLinkBackOnceItAnswers();
  Amp([](EmulatedAmplifier& a) {
    a.SetSilent(true);
    return 0;
  });
  Update(L"fw.bin", FirmwareFileOf(3000));
  EXPECT_EQ(messages_, std::vector<std::wstring>{L"读版本号失败!"});
  EXPECT_EQ(Hellos(), 1u) << "only the failed download's";
}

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
  whileWaiting_ = [&](DWORD) {
    if (!lastAckAt && Amp([](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }) == blocks) {
      lastAckAt = now_;
    }
    const bool silent = lastAckAt && now_ < *lastAckAt + c.silentFor;
    Amp([silent](EmulatedAmplifier& a) {
      a.SetSilent(silent);
      return 0;
    });
  };
  Update(L"fw.bin", file);
  whileWaiting_ = nullptr;
  Amp([](EmulatedAmplifier& a) {
    a.SetSilent(false);
    return 0;
  });
  EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
  EXPECT_TRUE(Downloaded() == file) << "the loader took the whole file either way";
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

// Files whose header the loader cannot take, or whose header disagrees with the file, with the
// amplifier switched off and on afterwards: what the console says, what the loader ended in, and
// what the status line shows until the amplifier answers again. A loader left in its loader takes
// the console's frames for itself.
struct HeaderCase {
  const char* name;
  Bytes (*file)();
  const wchar_t* message;
  std::size_t acknowledged;
  bool inLoader;  // afterwards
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
  Attach();
  StartConsoleAndSync();
  Update(L"fw.bin", c.file());
  EXPECT_EQ(messages_, std::vector<std::wstring>{c.message});
  ExpectLinkResumed();
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().BlocksAcknowledged(); }), c.acknowledged);
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().Running(); }), c.inLoader);
  // From the next tick on, the status line says whether the amplifier is back.
  Tick(LinkTimer::Transmit);
  EXPECT_EQ(ShowsFailed(), c.inLoader) << StatusLine();
  EXPECT_EQ(g_deviceOk == 0, c.inLoader);
  EXPECT_EQ(EditReachesTheAmplifier(-77), !c.inLoader);
  EXPECT_EQ(Amp([](EmulatedAmplifier& a) { return a.Loader().CompletedDownloads(); }), 0u);
  EXPECT_TRUE(Downloaded().empty()) << "the loader ran nothing";
  if (c.inLoader) {
    EXPECT_EQ(RunLinkUntilSynced(kHeartbeatsToComeBack), -1);
    EXPECT_TRUE(ShowsFailed()) << "shown as a link while the loader waits: " << StatusLine();
  }
  SwitchAmplifierOffAndOn();
  ExpectTheLinkBackOnceItAnswers();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConsoleFirmwareHeaders,
    ::testing::Values(
        HeaderCase{"RandomBytes", &RandomFile, L"下载失败3", 0, false},
        HeaderCase{"StatesNothing", [] { return FirmwareFileStating(0, 5000); }, L"下载失败3", 0, false},
        // The stated length ends at a block's end and fails its sum; the console sends the rest.
        HeaderCase{"StatesTheFirstBlockOnly", [] { return FirmwareFileStating(1024, 5000); }, L"写入失败！", 1, true},
        // Every block the file carries is whole and acknowledged; the loader waits for more, and
        // the version reads that look for the amplifier after the download go to it.
        HeaderCase{"StatesMoreThanOneWholeBlock", [] { return FirmwareFileStating(1054, 1024); }, L"写入失败！", 2,
                   true},
        HeaderCase{"StatesMoreThanFourWholeBlocks", [] { return FirmwareFileStating(9000, 4096); }, L"写入失败！", 4,
                   true}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return std::string(param.param.name); });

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
