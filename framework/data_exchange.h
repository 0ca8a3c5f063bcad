// Dialog data exchange: DoDataExchange lists, per member, how it meets a control; UpdateData
// runs the list toward the controls (FALSE) or toward the members (TRUE). The first failure
// ends the exchange and UpdateData returns FALSE.
#pragma once

#include <windows.h>

#include <string>

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;

  // The control with this id, or null after marking the exchange failed.
  HWND PrepareCtrl(int id);
  void Fail() { m_failed = true; }
  bool Failed() const { return m_failed; }

 private:
  bool m_failed = false;
};

// Attaches the member control object to the dialog's control on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// An int as decimal text ("%d"). Saving fails, leaving the member as it was, when the text is
// not a whole number that fits.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, std::wstring& value);
// The index of the checked button in the radio group that starts at firstId, -1 for none.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
