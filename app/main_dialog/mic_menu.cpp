// The menu bar's commands that act on the amplifier's scene slots and genre presets, the factory
// reset, the connection check, and the small windows the menu opens (keyboard help, About box,
// noise gate, firmware update).
#include <algorithm>

#include "app/main_dialog/console_messages.h"
#include "app/dialogs/fw_update.h"
#include "app/dialogs/gate_dialog.h"
#include "app/main_dialog/mic.h"
#include "device/frames.h"
#include "app/main_dialog/console_state.h"
#include "framework/controls.h"
#include "framework/gdi_objects.h"
#include "framework/menu.h"
#include "framework/win_app.h"
#include "framework/message_box.h"
#include "res/resource.h"

namespace {

constexpr wchar_t kNoDevice[] = L"设备尚未连接!";
constexpr wchar_t kAskFactoryReset[] = L"是否确定恢复出厂参数？";
constexpr wchar_t kAboutCaption[] = L"About";
constexpr wchar_t kAboutText[] = L"KSV52B调音软件 0.04";


// The help window's text control.
constexpr int kHelpFontTenths = 100;
constexpr wchar_t kHelpFontFace[] = L"宋体";
// The text's box keeps this far from the window's top and left edges and from its buttons.
constexpr int kHelpTextMargin = 10;
constexpr UINT kHelpTextId = 0xFFFF;

// A modeless help window: its text control and the font it shows, which must live as long as
// the window does.
class HelpWindow : public CDialog {
 public:
  // The window goes before the font it shows.
  ~HelpWindow() override { DestroyWindow(); }
  CFont m_font;
  CStatic m_text;
};

}  // namespace

void CMic::AttachMenuBar() {
  CMenu menu;
  if (!menu.LoadMenu(IDR_MAIN_MENU)) return;
  // The template may have made a menu bar of its own: one bar, owned by the window.
  const HMENU previous = GetMenu();
  if (!SetMenu(std::move(menu))) return;
  const CMenu replaced(previous);  // the window's no longer: destroyed here
}

bool CMic::DeviceOpenOrSay() {
  if (m_link.IsOpen()) return true;
  // A command queued now would run when some amplifier appears, maybe minutes later.
  MessageBox(kNoDevice, MESSAGE_CAPTION, MB_OK);
  return false;
}

void CMic::QueueSceneFrame(std::uint8_t cmd, std::uint8_t slot, FrameKind kind) {
  QueueFrame(kind, [&](TxBuffer& b) { return BuildCmdFrame(b, cmd, 0, slot, 0); });
}

void CMic::SaveScene(std::uint8_t slot) { QueueSceneFrame(CMD_SAVE_SCENE, slot, FrameKind::Rearmed); }

void CMic::RecallScene(std::uint8_t slot) {
  // The link goes off as its button switches it off, but only the recall reaches the
  // amplifier, which leaves its link with the recall.
  if (m_linkLR != 0) DropLink();
  QueueSceneFrame(CMD_RECALL_SCENE, slot, FrameKind::SlowSetting);
}

void CMic::OnMenuSaveScene(UINT id) {
  if (!DeviceOpenOrSay()) return;
  const auto slot = static_cast<std::uint8_t>(id - ID_MENU_SAVE_M1);
  g_params.scene = slot;
  SaveScene(slot);
}

void CMic::OnMenuRecallScene(UINT id) {
  if (!DeviceOpenOrSay()) return;
  RecallScene(static_cast<std::uint8_t>(id - ID_MENU_RECALL_M1));
}

void CMic::OnMenuPreset(UINT id) {
  if (!DeviceOpenOrSay()) return;
  RecallScene(static_cast<std::uint8_t>(GENRE_PRESET_FIRST + (id - ID_MENU_PRESET_1)));
}

void CMic::OnMenuFactoryReset() {
  if (!DeviceOpenOrSay()) return;
  if (MessageBox(kAskFactoryReset, MESSAGE_CAPTION, MB_YESNO) != IDYES) return;
  // No unlink frame: the reset drops the amplifier's link itself. The view is shown again
  // from the console's image, which the amplifier's image replaces when it comes.
  DropLink();
  ShowChannel(g_curChannel);
  RefreshButtons();
  FocusBand(static_cast<std::uint8_t>(m_curBand));
  QueueFrame(FrameKind::FactoryReset, [](TxBuffer& b) { return BuildShortFrame(b, CMD_FACTORY_RESET); });
}

void CMic::OnBnClickedCheckLink() { QueueSummedCmd(CMD_READ_IMAGE); }

void CMic::KeepNoteWindow(std::unique_ptr<CDialog> window) {
  // Closing one only hides it: those the user has closed go when the next one opens.
  m_noteWindows.erase(std::remove_if(m_noteWindows.begin(), m_noteWindows.end(),
                                     [](const std::unique_ptr<CDialog>& w) { return !w->IsWindowVisible(); }),
                      m_noteWindows.end());
  m_noteWindows.push_back(std::move(window));
}

void CMic::OnMenuHelp() {
  auto window = std::make_unique<HelpWindow>();
  if (!window->Create(IDD_KEY_HELP, this)) return;
  window->m_font.CreatePointFont(kHelpFontTenths, kHelpFontFace);
  // Above the buttons and as wide as they reach: a box reaching down to the buttons' row would
  // run under them and into "取消".
  const CRect ok = window->GetDlgItemRect(IDOK);
  const CRect cancel = window->GetDlgItemRect(IDCANCEL);
  const CRect box(kHelpTextMargin, kHelpTextMargin, std::max(ok.right, cancel.right),
                  std::min(ok.top, cancel.top) - kHelpTextMargin);
  window->m_text.Create(L"静态文本框", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_LEFTNOWORDWRAP, box, window.get(),
                        kHelpTextId);
  window->m_text.SetFont(&window->m_font);
  window->m_text.SetWindowText(AfxLoadString(IDS_KEY_HELP));
  window->m_text.ShowWindow(SW_SHOW);
  window->ShowWindow(SW_SHOW);
  KeepNoteWindow(std::move(window));
}

void CMic::OnMenuAbout() {
  auto window = std::make_unique<CDialog>();
  if (!window->Create(IDD_ABOUT, this)) return;
  window->ShowWindow(SW_SHOW);
  window->SetWindowText(kAboutCaption);
  window->SetDlgItemText(IDC_ABOUT_TEXT, kAboutText);
  KeepNoteWindow(std::move(window));
}

void CMic::OnMenuNoiseGate() {
  SendGateQuery();
  Mute_Offset dialog(*this);
  dialog.DoModal();
  // The level is polled exactly while the dialog is open, however it ended.
  PollLevel(false);
}

void CMic::OnMenuFirmwareUpdate() {
  CFwUpdate dialog(*this);
  dialog.DoModal();
}
