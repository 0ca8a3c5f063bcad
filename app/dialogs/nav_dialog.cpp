// The navigation-voice dialog.
#include "app/dialogs/nav_dialog.h"

#include <array>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/main_dialog/ui_wait.h"
#include "app/main_dialog/console_state.h"
#include "framework/controls.h"
#include "framework/message_entries.h"
#include "res/resource.h"

namespace {

// The radios in the order of the choice they stand for (0-4).
constexpr std::array<int, 5> kChoiceRadio = {IDC_NAV_NONE, IDC_NAV_20, IDC_NAV_50, IDC_NAV_80, IDC_NAV_MUTE};

constexpr DWORD kAfterSetMs = 200;

constexpr int kFontHeight = 14;
constexpr wchar_t kFontFace[] = L"Arial";

}  // namespace

MixerSetup::MixerSetup(CMic& console) : CDialog(IDD_NAV_VOICE, nullptr), m_console(console) {}

const MessageMap& MixerSetup::GetThisMessageMap() {
  static const MessageMap map(&CDialog::GetThisMessageMap(), {
      On::Command(IDOK, &MixerSetup::OnBnClickedOk),
      On::Command(IDCANCEL, &MixerSetup::OnBnClickedCancel),
      On::Close(&MixerSetup::OnClose),
      On::Timer(&MixerSetup::OnTimer),
  });
  return map;
}

const MessageMap& MixerSetup::GetMessageMap() const { return GetThisMessageMap(); }

BOOL MixerSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(TIMER_NAV_REFRESH, NAV_REFRESH_PERIOD_MS);
  ShowNavChoice();
  m_font.CreateFont(kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace);
  // The label and the radios; the two push buttons keep the dialog's font.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id != IDOK && id != IDCANCEL) CWnd::FromHandle(child)->SetFont(&m_font);
  }
  return TRUE;
}

void MixerSetup::ShowNavChoice() {
  const std::uint16_t choice = g_navSettings[1];
  for (std::size_t i = 0; i < kChoiceRadio.size(); ++i) {
    CheckDlgButton(kChoiceRadio[i], i == choice ? BST_CHECKED : BST_UNCHECKED);
  }
}

void MixerSetup::OnTimer(UINT_PTR id) {
  // A reply that came after the read's wait shows now; the timer ticks once.
  ShowNavChoice();
  KillTimer(id);
}

void MixerSetup::OnBnClickedOk() {
  int choice = -1;
  for (std::size_t i = 0; i < kChoiceRadio.size() && choice < 0; ++i) {
    if (IsDlgButtonChecked(kChoiceRadio[i]) == BST_CHECKED) choice = static_cast<int>(i);
  }
  // Without a choice there is nothing to set: the read marker is no setting of the amplifier.
  if (choice >= 0) {
    g_navSettings[1] = static_cast<std::uint16_t>(choice);
    g_navSettings[0] = 0;
    m_console.QueueNavCmd(CMD_SET_NAV);
    UiDelay(kAfterSetMs);
  }
  EndDialog(IDOK);
}

void MixerSetup::OnBnClickedCancel() { EndDialog(IDCANCEL); }

void MixerSetup::OnClose() {
  EndDialog(0);
  Default();
}
