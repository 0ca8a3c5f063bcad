/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate. Each function gets its control from PrepareCtrl, and the first failure makes
 * later PrepareCtrl calls return null, so the remaining exchanges do nothing. Values saved before
 * the failure stay changed.
 */
#include "framework/data_exchange.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "framework/wnd.h"

HWND CDataExchange::PrepareCtrl(int id) {
  if (m_failed) return nullptr;
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (control == nullptr) Fail();
  return control;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // An attached control is skipped, so repeated exchanges do not subclass it twice.
  if (control.m_hWnd != nullptr) return;
  HWND hwnd = dx->PrepareCtrl(id);
  if (hwnd == nullptr) return;
  if (!control.SubclassWindow(hwnd)) dx->Fail();
}

namespace {

// Decimal with optional sign and surrounding blanks, nothing else.
bool ParseInt(const std::wstring& text, int& out) {
  // Accepts " +42 " but rejects an empty field, "12x" and values outside int, leaving out
  // untouched.
  const wchar_t* begin = text.c_str();
  while (std::iswspace(*begin)) ++begin;
  if (*begin == L'\0') return false;
  wchar_t* end = nullptr;
  // wcstol sets errno on overflow but never clears it.
  errno = 0;
  const long parsed = std::wcstol(begin, &end, 10);
  if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  while (std::iswspace(*end)) ++end;
  if (*end != L'\0') return false;
  out = static_cast<int>(parsed);
  return true;
}

bool IsRadioButton(HWND hwnd) {
  return (::SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND hwnd = dx->PrepareCtrl(id);
  if (hwnd == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    int parsed = 0;
    if (!ParseInt(WindowTextOf(hwnd), parsed)) {
      dx->Fail();
      return;
    }
    value = parsed;
  } else {
    ShowWindowText(hwnd, std::to_wstring(value));
  }
}

void DDX_Text(CDataExchange* dx, int id, std::wstring& value) {
  HWND hwnd = dx->PrepareCtrl(id);
  if (hwnd == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    value = WindowTextOf(hwnd);
  } else {
    ShowWindowText(hwnd, value);
  }
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
  HWND first = dx->PrepareCtrl(firstId);
  if (first == nullptr) return;
  // Stays -1 if no button is checked.
  if (dx->m_bSaveAndValidate) value = -1;
  // The group runs from the first button through the following controls up to the next one
  // that starts a group.
  int index = 0;
  HWND hwnd = first;
  do {
    if (IsRadioButton(hwnd)) {
      if (dx->m_bSaveAndValidate) {
        // The first checked button wins.
        if (value == -1 && ::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
      } else {
        ::SendMessageW(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      // Only radio buttons count, so a label inside the group does not shift the index: the third
      // button gives 2.
      ++index;
    }
    // Follows the dialog's z-order, normally its tab order, so the group's buttons must stay
    // together there.
    hwnd = ::GetWindow(hwnd, GW_HWNDNEXT);
  } while (hwnd != nullptr && (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_GROUP) == 0);
}
