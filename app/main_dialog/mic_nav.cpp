// The main dialog's navigation read (which opens the navigation-voice dialog), its hidden
// mixer-input boxes and "Button3".
#include <array>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/dialogs/nav_dialog.h"
#include "app/main_dialog/ui_wait.h"
#include "res/resource.h"

namespace {

// The navigation read waits for the reply at most this many half-second ticks.
constexpr int kNavReadTicks = 5;
constexpr DWORD kNavPollMs = 10;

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

void CMic::OnMenuNavComm() {
  MixerSetup dialog(*this);
  g_navSettings[1] = NAV_READ_MARKER;
  g_tickCount = 0;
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
