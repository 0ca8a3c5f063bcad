// The device-selection dialog: lists the amplifiers of the last enumeration and reopens the
// link on the one the user picks.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"

class CHidSelect : public CDialogEx {
 public:
  explicit CHidSelect(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBnClickedOpen();

  CComboBox m_deviceList;

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  // Widens the list, and the dialog with it, until the list's field shows its longest label whole.
  void WidenForLabels();
};
