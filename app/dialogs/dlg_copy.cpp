#include "app/dialogs/dlg_copy.h"

#include "framework/message_entries.h"
#include "res/resource.h"

std::int16_t g_copyDirection = 0;
std::int16_t g_copyConfirmed = 0;

CDlgCopy::CDlgCopy(CWnd* parent) : CDialog(IDD_COPY, parent) {}

void CDlgCopy::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Radio(dx, IDC_COPY_LEFT_TO_RIGHT, m_copyRadio);
}

BOOL CDlgCopy::OnInitDialog() {
  // Left to right is offered first. The exchange toward the controls is left out on purpose:
  // the radio check set here is the one the user sees.
  CheckRadioButton(IDC_COPY_LEFT_TO_RIGHT, IDC_COPY_RIGHT_TO_LEFT, IDC_COPY_LEFT_TO_RIGHT);
  return FALSE;
}

void CDlgCopy::OnBnClickedOk() {
  if (IsDlgButtonChecked(IDC_COPY_LEFT_TO_RIGHT) == BST_CHECKED) {
    g_copyDirection = 0;
    g_copyConfirmed = COPY_CONFIRMED;
  } else if (IsDlgButtonChecked(IDC_COPY_RIGHT_TO_LEFT) == BST_CHECKED) {
    g_copyDirection = 1;
    g_copyConfirmed = COPY_CONFIRMED;
  }
  EndDialog(IDOK);
  OnOK();
}

void CDlgCopy::OnBnClickedCancel() { EndDialog(IDCANCEL); }

const MessageMap& CDlgCopy::GetThisMessageMap() {
  static const MessageMap map(&CDialog::GetThisMessageMap(), {
      On::Command(IDOK, &CDlgCopy::OnBnClickedOk),
      On::Command(IDCANCEL, &CDlgCopy::OnBnClickedCancel),
  });
  return map;
}

const MessageMap& CDlgCopy::GetMessageMap() const { return GetThisMessageMap(); }
