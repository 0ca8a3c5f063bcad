// The navigation-voice dialog and the main dialog's hidden mixer-input boxes and "Button3".
#include "app/nav_dialog.h"

#include <array>

#include "app/console_messages.h"
#include "app/control_ids.h"
#include "app/mic.h"
#include "app/ui_wait.h"
#include "app/console_state.h"
#include "framework/controls.h"
#include "framework/message_entries.h"
#include "res/resource.h"

namespace {

// The radios in the order of the choice they stand for (0-4).
constexpr std::array<int, 5> kChoiceRadio = {IDC_NAV_NONE, IDC_NAV_20, IDC_NAV_50, IDC_NAV_80, IDC_NAV_MUTE};

constexpr DWORD kAfterSetMs = 200;
// The navigation read waits for the reply at most this many half-second ticks.
constexpr int kNavReadTicks = 5;
constexpr DWORD kNavPollMs = 10;
constexpr UINT NAV_READ_HEARTBEAT_MS = 5000;

constexpr int kFontHeight = 14;
constexpr wchar_t kFontFace[] = L"Arial";

// The mixer boxes in the order of m_mixBox: channel and input of each.
struct MixBox {
  int id;
  int channel;
  int input;
};
constexpr std::array<MixBox, 4> kMixBoxes = {{
    {IDC_MIX_0, 4, 0}, {IDC_MIX_1, 4, 1}, {IDC_MIX_2, 5, 0}, {IDC_MIX_3, 5, 1}}};
constexpr std::uint8_t MIX_PENDING_ON = 0x55;
constexpr std::uint8_t MIX_PENDING_OFF = 0xAA;
constexpr UINT MIX_PERIOD_MS = 1000;
constexpr DWORD kAfterMixMs = 500;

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

// --- The main dialog's side -----------------------------------------------------------------

void CMic::OnMenuNavComm() {
  MixerSetup dialog(*this);
  g_navSettings[1] = NAV_READ_MARKER;
  g_tickCount = 0;
  SetTimer(TIMER_HEARTBEAT, NAV_READ_HEARTBEAT_MS);
  g_txBusy = 1;
  QueueShortCmd(CMD_READ_NAV);
  TransmitQueue();
  g_txBusy = 0;

  g_tickCount = 0;
  StartTickThread();
  while (g_navSettings[1] == NAV_READ_MARKER && g_tickCount <= kNavReadTicks) UiDelay(kNavPollMs);
  dialog.DoModal();
}

void CMic::OnBnClickedMix(UINT id) {
  const int box = IndexOf(g_idMixBox, static_cast<int>(id));
  if (box < 0) return;
  const MixBox& mine = kMixBoxes[static_cast<std::size_t>(box)];
  const int partner = box ^ 1;  // the other input of the same channel
  auto& row = m_mixOn[static_cast<std::size_t>(mine.channel)];
  std::uint8_t& on = row[static_cast<std::size_t>(mine.input)];
  const std::uint8_t otherOn = row[static_cast<std::size_t>(mine.input ^ 1)];
  if (on == 0) {
    on = 1;
    m_mixPending.fill(0);
    m_mixPending[static_cast<std::size_t>(box)] = MIX_PENDING_ON;
    CheckDlgButton(mine.id, BST_CHECKED);
  } else {
    CheckDlgButton(mine.id, BST_CHECKED);
    // The last input that is on stays on.
    if (otherOn != 1) return;
    CheckDlgButton(kMixBoxes[static_cast<std::size_t>(partner)].id, BST_CHECKED);
    on = 0;
    m_mixPending.fill(0);
    m_mixPending[static_cast<std::size_t>(box)] = MIX_PENDING_OFF;
    CheckDlgButton(mine.id, BST_UNCHECKED);
  }

  const bool in0 = row[0] == 1;
  const bool in1 = row[1] == 1;
  auto& mix = g_params.ch[static_cast<std::size_t>(mine.channel)].mix;
  mix[0] = in0 && in1 ? MIX_HALF : (in0 ? MIX_ON : MIX_OFF);
  mix[1] = in0 && in1 ? MIX_HALF : (in1 ? MIX_ON : MIX_OFF);

  QueueMixInput(mine.channel, mine.input);
  SetTimer(TIMER_MIX, MIX_PERIOD_MS);
  UiDelay(kAfterMixMs);
}

void CMic::OnBnClickedButton3() { SendButton3Cmd(); }
