// The dialog that asks, when the left/right link goes on, which side of each pair is copied
// onto the other.
#pragma once

#include <cstdint>

#include "framework/dialog.h"

// The direction chosen: 0 left to right (0 into 1, 2 into 3, 4 into 5), 1 right to left.
extern std::int16_t g_copyDirection;
// COPY_CONFIRMED once the dialog was closed with OK and a direction checked.
extern std::int16_t g_copyConfirmed;
inline constexpr std::int16_t COPY_CONFIRMED = 0x55;

class CDlgCopy : public CDialog {
 public:
  explicit CDlgCopy(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnBnClickedOk();
  void OnBnClickedCancel();

  int m_copyRadio = 0;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;
};
