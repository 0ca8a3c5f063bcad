/*
 * Runs the noise-gate dialog over globals that it shares with the rest of the console. Opening it
 * turns level polling on, and a repeating timer copies g_signalLevel into m_lastLevel, refreshes
 * the texts and sends a gate query. Both buttons go through SetThresholds, which checks the entry
 * value and queues the pair on the console. Either way of closing turns the polling off before the
 * dialog ends.
 */
#include "app/dialogs/gate_dialog.h"

#include <cwchar>
#include <string>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/mic.h"
#include "app/main_dialog/console_state.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "res/resource.h"

namespace {

constexpr int kEntryMinDb = -100;
constexpr int kEntryMaxDb = -40;
constexpr int kExitAboveEntryDb = 3;
constexpr int kAutoAboveLevelDb = 3;

constexpr wchar_t kAutoDone[] = L"数据已设置";
constexpr wchar_t kAutoRefused[] = L"数值溢出，请再试";
constexpr wchar_t kManualDone[] = L"阀值已设置";
constexpr wchar_t kManualRefused[] = L"输入数值超出范围";

std::wstring Db(int value, bool unit) { return std::to_wstring(value) + (unit ? L"dB" : L""); }

// The typed value as a decimal integer: leading blanks and a sign allowed, the first other
// character ends it, no digits give 0. A value beyond the int range is out of range anyway.
int TypedDb(const std::wstring& text) {
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  // Clamping to one step outside the range keeps a bad value refusable and within int: "-250"
  // becomes -101, and text without digits gives 0, then -39.
  if (value < kEntryMinDb - 1) return kEntryMinDb - 1;
  if (value > kEntryMaxDb + 1) return kEntryMaxDb + 1;
  return static_cast<int>(value);
}

}  // namespace

Mute_Offset::Mute_Offset(CMic& console) : CDialogEx(IDD_NOISE_GATE, nullptr), m_console(console) {}

// IDOK is bound to the automatic set, so that command leaves the dialog open.
const MessageMap& Mute_Offset::GetThisMessageMap() {
  static const MessageMap map(&CDialogEx::GetThisMessageMap(), {
      On::Command(IDOK, &Mute_Offset::OnBnClickedAutoSet),
      On::Timer(&Mute_Offset::OnTimer),
      On::Close(&Mute_Offset::OnClose),
      On::BnClicked(IDC_GATE_MANUAL, &Mute_Offset::OnBnClickedManualSet),
  });
  return map;
}

const MessageMap& Mute_Offset::GetMessageMap() const { return GetThisMessageMap(); }

BOOL Mute_Offset::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_console.PollLevel(true);
  g_signalLevel = 0;
  // Until the first tick the automatic set starts from the current entry threshold: -60 would give
  // entry -57 and exit -54.
  m_lastLevel = g_gateEntry;
  SetTimer(TIMER_GATE_REFRESH, GATE_REFRESH_PERIOD_MS);
  SetDlgItemText(IDC_GATE_EXIT, Db(g_gateExit, false));
  SetDlgItemText(IDC_GATE_ENTRY, Db(g_gateEntry, false));
  return TRUE;
}

void Mute_Offset::OnTimer(UINT_PTR id) {
  m_lastLevel = g_signalLevel;
  if (id != TIMER_GATE_REFRESH) return;
  SetDlgItemText(IDC_GATE_LEVEL, Db(g_signalLevel, true));
  m_console.SendGateQuery();
  SetDlgItemText(IDC_GATE_ENTRY, Db(g_gateEntry, true));
  SetDlgItemText(IDC_GATE_EXIT, Db(g_gateExit, true));
}

bool Mute_Offset::SetThresholds(int entryDb) {
  if (entryDb < kEntryMinDb || entryDb > kEntryMaxDb) return false;
  // Only the entry is range-checked, so the exit can reach -37. The exit goes first in the call.
  m_console.QueueGateThresholds(entryDb + kExitAboveEntryDb, entryDb);
  return true;
}

void Mute_Offset::OnBnClickedAutoSet() {
  // Levels from -103 to -43 pass; a level still at 0 gives 3 and is refused.
  AfxMessageBox(SetThresholds(m_lastLevel + kAutoAboveLevelDb) ? kAutoDone : kAutoRefused, MB_OK);
}

void Mute_Offset::OnBnClickedManualSet() {
  AfxMessageBox(SetThresholds(TypedDb(GetDlgItemText(IDC_GATE_ENTRY_TYPED))) ? kManualDone : kManualRefused, MB_OK);
}

void Mute_Offset::StopLevelPolling() { m_console.PollLevel(false); }

void Mute_Offset::OnClose() {
  StopLevelPolling();
  EndDialog(IDCANCEL);
}

void Mute_Offset::OnCancel() {
  StopLevelPolling();
  CDialogEx::OnCancel();
}
