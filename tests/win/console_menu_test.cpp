// The menu bar against the emulated amplifier: its entries, the frames its scene commands send,
// scenes kept in and recalled from the amplifier, the factory reset, and the help and About
// windows; and the captions of the console's message boxes.
#include <algorithm>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/win/scenes_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ConsoleMenu = ScenesFixture;

// One row of a menu tree laid out flat. Depth is 0 for entries on the bar itself and grows by one
// for each popup above the entry.
struct MenuItem {
  int depth;
  UINT id;  // 0 for a popup or a separator
  std::wstring text;
  bool enabled;
};

// Appends the entries depth first, a popup's own row just before its children at depth + 1, so one
// flat list fixes both order and nesting. Rows are added to what the vector already holds.
void Walk(HMENU menu, int depth, std::vector<MenuItem>& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Buffer and info are set up afresh for each entry: GetMenuItemInfoW overwrites cch with the
    // length it found, and an entry without a caption has to leave the text empty.
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
    info.dwTypeData = text;
    info.cch = 63;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    const bool popup = info.hSubMenu != nullptr;
    const bool separator = (info.fType & MFT_SEPARATOR) != 0;
    // A popup or separator is given id 0 whatever Windows reports, so the expected table needs no
    // value for it.
    out.push_back({depth, popup || separator ? 0u : info.wID, text, (info.fState & MFS_DISABLED) == 0});
    if (popup) Walk(info.hSubMenu, depth + 1, out);
  }
}

}  // namespace

TEST_F(ConsoleMenu, TheMenuBarHoldsEveryEntryInOrderWithTheNavigationEntryInactive) {
  StartConsole();
  const HMENU bar = GetMenu(Console().m_hWnd);
  ASSERT_NE(bar, nullptr);
  std::vector<MenuItem> items;
  Walk(bar, 0, items);
  // Ids are written as plain numbers, so renumbering a command constant fails here even when the
  // menu and its handler still agree.
  const std::vector<MenuItem> expected = {
      {0, 0, L"文件", true}, {1, 57601, L"打开", true}, {1, 0, L"", true}, {1, 57603, L"保存", true},
      {0, 0, L"场景", true}, {1, 0, L"保存", true},
      {2, 32792, L"M1", true}, {2, 32793, L"M2", true}, {2, 32794, L"M3", true},
      {2, 32795, L"M4", true}, {2, 32796, L"M5", true}, {2, 32797, L"M6", true},
      {1, 0, L"", true}, {1, 0, L"调出", true},
      {2, 32798, L"M1", true}, {2, 32799, L"M2", true}, {2, 32800, L"M3", true},
      {2, 32801, L"M4", true}, {2, 32802, L"M5", true}, {2, 32803, L"M6", true},
      {2, 32825, L"流行乐", true}, {2, 32826, L"摇滚乐", true}, {2, 32827, L"金属乐", true},
      {2, 32828, L"电子乐", true}, {2, 32829, L"爵士乐", true}, {2, 32830, L"古典乐", true},
      {2, 32831, L"舞曲", true}, {2, 32832, L"人声", true},
      {1, 0, L"", true}, {1, 32808, L"初始化", true},
      {0, 0, L"选项", true}, {1, 32814, L"固件更新", true}, {1, 32824, L"导航通信", false},
      {1, 32833, L"静噪设置", true}, {1, 32834, L"选择DSP功放", true}, {1, 32811, L"帮助（F）", true},
      {1, 32812, L"关于（A)", true},
  };
  // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].depth, expected[i].depth) << i;
    EXPECT_EQ(items[i].id, expected[i].id) << i;
    EXPECT_EQ(items[i].text, expected[i].text) << i;
    // Rows with empty text are the separators; their enabled state is not compared.
    if (!expected[i].text.empty()) {
      EXPECT_EQ(items[i].enabled, expected[i].enabled) << i;
    }
  }
}

TEST_F(ConsoleMenu, SceneCommandsSendTheirFramesByteForByte) {
  struct Case {
    const char* name;
    UINT command;
    Bytes frame;
    LinkTime quietMs;  // before the next heartbeat; 0: the heartbeat's own period runs on
  };
  // In these frames the third byte is the whole length, and the last two hold the sum of all bytes
  // before them, low byte first. For "save M3" that is 55+AA+0A+B3+02 = 0x1BE, sent as BE 01. The
  // sixth byte of the scene frames is the zero-based scene: M3 is 2, M6 is 5, and the presets run
  // from 0x10 to 0x17.
  const std::vector<Case> cases = {
      {"save M3", 32794, {0x55, 0xAA, 0x0A, 0xB3, 0x00, 0x02, 0x00, 0x00, 0xBE, 0x01}, 0},
      {"save M6", 32797, {0x55, 0xAA, 0x0A, 0xB3, 0x00, 0x05, 0x00, 0x00, 0xC1, 0x01}, 0},
      {"recall M1", 32798, {0x55, 0xAA, 0x0A, 0xB4, 0x00, 0x00, 0x00, 0x00, 0xBD, 0x01}, 3000},
      {"recall 流行乐", 32825, {0x55, 0xAA, 0x0A, 0xB4, 0x00, 0x10, 0x00, 0x00, 0xCD, 0x01}, 3000},
      {"recall 人声", 32832, {0x55, 0xAA, 0x0A, 0xB4, 0x00, 0x17, 0x00, 0x00, 0xD4, 0x01}, 3000},
      {"check link", IDC_CHECK_LINK, {0x55, 0xAA, 0x06, 0x88, 0x8D, 0x01}, 3000},
  };
  Attach();
  StartConsoleAndSync();
  for (const Case& c : cases) {
    ClearFrames(0);
    const LinkTime at = now_;
    // Read before the command, since a save has to leave this due time as it was, while the
    // recalls and the link check replace it with 3000 ms from now.
    const LinkTime due = HeartbeatAfter(at);
    Command(c.command);
    EXPECT_EQ(HeartbeatAfter(at), c.quietMs == 0 ? due : c.quietMs) << c.name;
    // The command only queues its frame; the transmit tick is what puts it on the wire.
    Tick(LinkTimer::Transmit);
    ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); })) << c.name;
    EXPECT_EQ(Frames(0).front().bytes, c.frame) << c.name;
    // Lets the console take the amplifier's replies before the next case clears the recorded
    // frames and measures its own heartbeat.
    ASSERT_TRUE(PumpUntil([&] { return backend_.RepliesTaken(0); }));
    Pump();
    if (c.command == 32794) {
      EXPECT_EQ(g_params.scene, 2) << "the save makes M3 current";
      EXPECT_TRUE(Console().Clock().Running(LinkTimer::Rearm));
    }
  }
}

// Stores one level in M2, overwrites it in the live tuning, then recalls M2. The level can return
// to -123 only through the amplifier's slot and the image it sends back.
TEST_F(ConsoleMenu, ASavedSceneComesBackFromItsSlotAndTheConsoleTakesTheDumpSentUnasked) {
  Attach();
  StartConsoleAndSync();
  // The tuning to keep: edited on the console and sent to the amplifier.
  g_params.ch[2].level = -123;
  // Writing g_params alone sends nothing; the channel's level has to be queued for the next
  // transmit tick.
  Console().QueueLevel(2);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return AmplifierImage(0).ch[2].level == -123; }));
  Command(ID_MENU_SAVE_M2);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return FramesReceived(0, CMD_SAVE_SCENE) == 1; }));
  // M2 is slot 1, as slots count from zero.
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.SceneSlot(1).ch[2].level; }), -123);

  // Something else, then the recall.
  g_params.ch[2].level = -5;
  Console().QueueLevel(2);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return AmplifierImage(0).ch[2].level == -5; }));
  // Copied before the recall and compared before the transmit tick, so the comparison covers the
  // command handler alone and not the image that arrives later.
  const ParamImage before = g_params;
  Command(ID_MENU_RECALL_M2);
  EXPECT_TRUE(SameImage(g_params, before)) << "the recall itself changes nothing in the console";
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([] { return g_params.ch[2].level == -123; }));
  EXPECT_EQ(g_params.scene, 1);
  // Counts since the start of the test: the single read belongs to the initial sync, so the
  // recalled image came without a request.
  EXPECT_EQ(FramesReceived(0, CMD_READ_IMAGE), 1u) << "the console asked only at start";
}

TEST_F(ConsoleMenu, RecallWhileLinkedSendsOnlyTheRecallAndDropsTheLink) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  // Set directly rather than through the console's controls, so no link frame is queued that would
  // upset the count of one below.
  Console().m_linkLR = 1;
  Command(ID_MENU_PRESET_3);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  EXPECT_EQ(Console().m_linkLR, 0);
  ASSERT_EQ(Frames(0).size(), 1u);
  EXPECT_EQ(Frames(0)[0].command, CMD_RECALL_SCENE);
  // Presets count from 16 in the scene byte, so the third one is 16 + 2 = 18.
  EXPECT_EQ(Frames(0)[0].bytes[5], 18);
}

TEST_F(ConsoleMenu, FactoryResetAsksFirstAndSendsOnlyWhenConfirmed) {
  Attach();
  StartConsoleAndSync();
  ClearFrames(0);
  Console().m_linkLR = 1;
  // The answer has to be in place before the command, which shows its question while it is being
  // handled.
  answers_ = {IDNO};
  Command(ID_MENU_FACTORY_RESET);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], L"是否确定恢复出厂参数？");
  EXPECT_EQ(captions_[0], L"提示");
  // Checked without a transmit tick: a refused reset must not even queue a frame.
  EXPECT_TRUE(Console().WaitingFrames().Empty());
  EXPECT_EQ(Console().m_linkLR, 1) << "No changes nothing";

  answers_ = {IDYES};
  const LinkTime resetAt = now_;
  Command(ID_MENU_FACTORY_RESET);
  EXPECT_EQ(Console().m_linkLR, 0);
  EXPECT_EQ(HeartbeatAfter(resetAt), HEARTBEAT_RESET_PERIOD_MS);
  Tick(LinkTimer::Transmit);
  ASSERT_TRUE(PumpUntil([&] { return !Frames(0).empty(); }));
  ASSERT_EQ(Frames(0).size(), 1u) << "no unlink frame";
  // Unlike the scene frames, this one ends in the fixed pair 00 FF and not in the byte sum, which
  // would be 7C 01.
  EXPECT_EQ(Frames(0)[0].bytes, (Bytes{0x55, 0xAA, 0x06, 0x77, 0x00, 0xFF}));
}

TEST_F(ConsoleMenu, WithoutADeviceSceneCommandsSayNotConnectedAndQueueNothing) {
  StartConsole();  // no amplifier attached
  for (UINT command : {UINT{ID_MENU_SAVE_M1}, UINT{ID_MENU_RECALL_M4}, UINT{ID_MENU_PRESET_8}, UINT{ID_MENU_FACTORY_RESET}}) {
    messages_.clear();
    // Yes is on offer, yet the reset must show just the "not connected" box: the connection is
    // checked before the question is asked.
    answers_ = {IDYES};
    // With an amplifier a save makes its scene current; here the number has to stay as it was.
    const std::uint16_t scene = g_params.scene;
    Command(command);
    ASSERT_EQ(messages_.size(), 1u) << command;
    EXPECT_EQ(messages_[0], L"设备尚未连接!") << command;
    EXPECT_TRUE(Console().WaitingFrames().Empty()) << command;
    EXPECT_EQ(g_params.scene, scene) << command;
  }
}

TEST_F(ConsoleMenu, HelpAndAboutOpenANewWindowEachTime) {
  StartConsole();
  Command(ID_MENU_HELP);
  Command(ID_MENU_HELP);
  Command(ID_MENU_ABOUT);
  std::vector<HWND> help, about;
  // The callback must be a plain function pointer and cannot capture, so both result lists travel
  // through its LPARAM as one pair.
  std::pair<std::vector<HWND>*, std::vector<HWND>*> lists(&help, &about);
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
    auto* found = reinterpret_cast<std::pair<std::vector<HWND>*, std::vector<HWND>*>*>(p);
    wchar_t title[32] = {};
    GetWindowTextW(w, title, 32);
    if (std::wstring(title) == L"帮助" && IsWindowVisible(w)) found->first->push_back(w);
    if (std::wstring(title) == L"About" && IsWindowVisible(w)) found->second->push_back(w);
    // TRUE keeps the enumeration going; stopping at the first match would miss the second help
    // window.
    return TRUE;
  }, reinterpret_cast<LPARAM>(&lists));
  ASSERT_EQ(help.size(), 2u);
  ASSERT_EQ(about.size(), 1u);

  wchar_t text[512] = {};
  // 0xFFFF is the id dialog templates give to static controls that need none of their own.
  GetDlgItemTextW(help[0], 0xFFFF, text, 512);
  const std::wstring shown = text;
  EXPECT_EQ(shown.size(), 281u);
  // Nine characters: six ideographs, the colon, and the CR LF pair.
  EXPECT_EQ(shown.substr(0, 9), L"键盘操作说明:\r\n");
  EXPECT_NE(shown.find(L"\r\n   调节总音量      Ctrl + ↓或↑  \r\n "), std::wstring::npos);
  EXPECT_EQ(shown.back(), L' ');
  // WM_GETFONT returns null for a control left on the system font, so this requires that a font
  // was set.
  EXPECT_NE(reinterpret_cast<HFONT>(SendDlgItemMessageW(help[0], 0xFFFF, WM_GETFONT, 0, 0)), nullptr);

  GetDlgItemTextW(about[0], IDC_ABOUT_TEXT, text, 512);
  EXPECT_EQ(std::wstring(text), L"KSV52B调音软件 0.04");
  // GetParent yields the owner only for popup-style windows, so the owner is also asked for
  // directly; either link to the console will do.
  EXPECT_EQ(GetParent(about[0]) == Console().m_hWnd || GetWindow(about[0], GW_OWNER) == Console().m_hWnd, true);
}

namespace {

// A system whose HID stack cannot hold an interface's details.
class OutOfMemoryBackend : public HidBackend {
 public:
  // Thrown from the device search during start-up, which brings up the out-of-memory box without
  // any menu command.
  bool DevicePath(DWORD, std::string&) override { throw std::bad_alloc(); }
  HANDLE Open(const char*) override { return INVALID_HANDLE_VALUE; }
  BOOL Close(HANDLE) override { return FALSE; }
  void CancelIo(HANDLE) override {}
  bool Attributes(HANDLE, std::uint16_t&, std::uint16_t&) override { return false; }
  bool NumInputBuffers(HANDLE, ULONG&) override { return false; }
  bool SetOutputReport(HANDLE, const std::uint8_t*, std::size_t) override { return false; }
  bool ReadReport(HANDLE, std::uint8_t*, HANDLE, HANDLE) override { return false; }
  DWORD WriteReport(HANDLE, const std::uint8_t*, HANDLE, DWORD, HANDLE) override { return 0; }
  bool RegisterNotification(HWND) override { return false; }
};

// The message boxes, each with what makes it come up.
enum class Box { NoDeviceForAScene, NoDeviceForTheFirmware, NothingToSelect, DeviceSet, GateSet, FileUploaded, ResetQuestion, OutOfMemory };
struct CaptionCase {
  const char* name;
  // Chooses both the setup, with or without an amplifier, and the action that raises the box.
  Box box;
  const wchar_t* text;
  const wchar_t* caption;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

constexpr wchar_t kOwn[] = L"提示";
constexpr wchar_t kConsoleName[] = L"KSV52B调音软件";

class ConsoleCaptions : public ScenesFixture, public ::testing::WithParamInterface<CaptionCase> {};

}  // namespace

// The console captions its own boxes "提示"; those it leaves to the framework take the console's
// name, never the name of the program's file.
TEST_P(ConsoleCaptions, TheBoxTakesItsCaption) {
  const CaptionCase& c = GetParam();
  OutOfMemoryBackend outOfMemory;
  // These boxes come up only with a synced amplifier. NothingToSelect and DeviceSet press the same
  // button and differ in this alone.
  const bool amplifier = c.box == Box::DeviceSet || c.box == Box::GateSet || c.box == Box::FileUploaded ||
                         c.box == Box::ResetQuestion;
  if (c.box == Box::OutOfMemory) {
    // Must precede StartConsole, since the device search that throws runs during start-up.
    HidSetBackend(&outOfMemory);
    StartConsole();
  } else if (amplifier) {
    Attach();
    StartConsoleAndSync();
  } else {
    StartConsole();
  }
  // Runs one action inside the modal dialog a menu command opens, then ends the dialog so that
  // Command can return. The hook is set before the command and cleared afterwards, as it refers to
  // this call's local action.
  auto inDialog = [&](UINT menu, std::function<void(CDialog&)> act) {
    SetModalDialogHook([&](CDialog& d) {
      act(d);
      d.EndDialog(IDCANCEL);
    });
    Command(menu);
    SetModalDialogHook({});
  };
  auto click = [](CDialog& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  switch (c.box) {
    case Box::NoDeviceForAScene:
      Command(ID_MENU_SAVE_M1);
      break;
    case Box::NoDeviceForTheFirmware:
      inDialog(ID_MENU_FIRMWARE, [&](CDialog& d) { click(d, IDC_FW_RUN); });
      break;
    case Box::NothingToSelect:
    case Box::DeviceSet:
      inDialog(ID_MENU_SELECT_DEVICE, [&](CDialog& d) { click(d, IDC_HID_OPEN); });
      break;
    case Box::GateSet:
      inDialog(ID_MENU_NOISE_GATE, [&](CDialog& d) { click(d, IDOK); });
      break;
    case Box::FileUploaded: {
      const std::wstring path = Path(L"tuning.bin");
      // The file is written from the console's current image, so the upload gets valid contents;
      // chosen_ then supplies its path to the file dialog.
      ASSERT_TRUE(WriteAll(path, SceneFileOf(g_params)));
      chosen_ = {path};
      Command(ID_MENU_FILE_OPEN);
      break;
    }
    case Box::ResetQuestion:
      answers_ = {IDNO};
      Command(ID_MENU_FACTORY_RESET);
      break;
    // Nothing to trigger: StartConsole has already raised the box.
    case Box::OutOfMemory:
      break;
  }
  // Searches by text instead of taking the first box, so other boxes shown on the way do not
  // matter.
  const auto shown = std::find(messages_.begin(), messages_.end(), c.text);
  ASSERT_NE(shown, messages_.end()) << "no box says so";
  // Messages and captions are recorded in parallel, so the position of the text is also that of
  // its caption.
  EXPECT_EQ(captions_[static_cast<std::size_t>(shown - messages_.begin())], c.caption);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ConsoleCaptions,
    ::testing::Values(CaptionCase{"NoDeviceForAScene", Box::NoDeviceForAScene, L"设备尚未连接!", kOwn},
                      CaptionCase{"NoDeviceForTheFirmware", Box::NoDeviceForTheFirmware, L"设备尚未连接!", kConsoleName},
                      CaptionCase{"NothingToSelect", Box::NothingToSelect, L"当前系统没有可打开的HID设备", kConsoleName},
                      CaptionCase{"DeviceSet", Box::DeviceSet, L"设置成功!", kConsoleName},
                      CaptionCase{"GateSet", Box::GateSet, L"数据已设置", kConsoleName},
                      CaptionCase{"FileUploaded", Box::FileUploaded, L"文件正确，已下载!", kOwn},
                      CaptionCase{"ResetQuestion", Box::ResetQuestion, L"是否确定恢复出厂参数？", kOwn},
                      CaptionCase{"OutOfMemory", Box::OutOfMemory, L"内存不足!", kOwn}),
    [](const ::testing::TestParamInfo<CaptionCase>& c) { return std::string(c.param.name); });
