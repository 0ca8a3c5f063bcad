// The noise-gate dialog: shows the signal level and the gate's two thresholds while it polls
// the amplifier, and sets the thresholds from the present level or from a typed entry value.
#pragma once

#include "framework/dialog.h"

class CMic;

// The dialog's own refresh timer.
inline constexpr UINT_PTR TIMER_GATE_REFRESH = 1;
inline constexpr UINT GATE_REFRESH_PERIOD_MS = 2000;

class Mute_Offset : public CDialogEx {
 public:
  explicit Mute_Offset(CMic& console);

  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnBnClickedAutoSet();
  void OnBnClickedManualSet();
  void OnClose();
  void OnCancel() override;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  // Sets entry and entry + 3 dB when entry is in range; false when refused.
  bool SetThresholds(int entryDb);
  void StopLevelPolling();

  CMic& m_console;
  int m_lastLevel = 0;  // dB: what the automatic set starts from
};
