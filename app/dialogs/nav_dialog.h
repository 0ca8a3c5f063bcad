// The navigation-voice dialog: how far the amplifier lowers other sound while the navigation
// voice speaks. The menu entry that opens it is inactive in the menu resource.
#pragma once

#include <cstdint>

#include "framework/dialog.h"
#include "framework/gdi_objects.h"

class CMic;

inline constexpr UINT_PTR TIMER_NAV_REFRESH = 0;
inline constexpr UINT NAV_REFRESH_PERIOD_MS = 1000;
// The value word 1 of the navigation settings holds while a read is outstanding.
inline constexpr std::uint16_t NAV_READ_MARKER = 0x55;

class MixerSetup : public CDialog {
 public:
  explicit MixerSetup(CMic& console);

  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnBnClickedOk();
  void OnBnClickedCancel();
  void OnClose();
  // Checks the radio of the ducking choice in word 1; none for any other value.
  void ShowNavChoice();

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  CMic& m_console;
  CFont m_font;  // the texts' font, alive as long as the dialog
};
