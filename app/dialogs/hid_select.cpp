/*
 * Fills a combo box from the global device slots and turns the user's pick into a reconnect. An
 * entry's position in the list doubles as its slot index, and g_selDevice carries that index both
 * ways: it preselects an entry on opening and receives the new choice. The open handler then has
 * the main window close its device and reconnect. The handler itself does not end the dialog.
 */
#include "app/dialogs/hid_select.h"

#include <algorithm>

#include "app/link/device_list.h"
#include "framework/dc.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "app/main_dialog/mic.h"
#include "res/resource.h"
#include "framework/win_app.h"

namespace {
constexpr wchar_t kNoDevices[] = L"当前系统没有可打开的HID设备";
constexpr wchar_t kNothingSelected[] = L"请选择一个HID设备";
// The list's field draws its text this far in from either side.
constexpr int kFieldTextInset = 3;
}  // namespace

CHidSelect::CHidSelect(CWnd* parent) : CDialogEx(IDD_HID_SELECT, parent) {}

const MessageMap& CHidSelect::GetThisMessageMap() {
  static const MessageMap map(&CDialogEx::GetThisMessageMap(), {
      On::BnClicked(IDC_HID_OPEN, &CHidSelect::OnBnClickedOpen),
  });
  return map;
}

const MessageMap& CHidSelect::GetMessageMap() const { return GetThisMessageMap(); }

void CHidSelect::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, IDC_HID_LIST, m_deviceList);
}

BOOL CHidSelect::OnInitDialog() {
  // Has to run first: its data exchange attaches m_deviceList to the control used below.
  CDialogEx::OnInitDialog();
  m_deviceList.ResetContent();
  // Each amplifier by its whole path: two of one kind differ only in its middle part, which a
  // cut label can lose.
  for (int i = 0; i < g_deviceCount; ++i) {
    m_deviceList.AddString(DeviceLabel(i, g_deviceSlots[static_cast<std::size_t>(i)].path));
  }
  // The list must keep slot order, since this index is also a slot number. An index outside the
  // list leaves nothing selected, which the open handler reports.
  m_deviceList.SetCurSel(g_selDevice);
  WidenForLabels();
  return TRUE;
}

void CHidSelect::WidenForLabels() {
  int widest = 0;
  {
    CClientDC dc(&m_deviceList);
    // A fresh device context holds the system font, so the list's own font is selected; otherwise
    // the widths would not match what is drawn.
    SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(m_deviceList.SendMessage(WM_GETFONT, 0, 0)));
    for (int i = 0; i < m_deviceList.GetCount(); ++i) {
      const std::wstring label = m_deviceList.GetLBText(i);
      SIZE extent{};
      ::GetTextExtentPoint32W(dc.GetSafeHdc(), label.c_str(), static_cast<int>(label.size()), &extent);
      widest = std::max(widest, static_cast<int>(extent.cx));
    }
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!::GetComboBoxInfo(m_deviceList.m_hWnd, &info)) return;
  // A 400-pixel label in a 250-pixel field lacks 400 + 6 - 250 = 156 pixels. Zero or less, as with
  // an empty list, leaves the layout alone, so nothing ever shrinks.
  const int missing = widest + 2 * kFieldTextInset - (info.rcItem.right - info.rcItem.left);
  if (missing <= 0) return;
  // The list and the dialog grow to the right, and "确定" keeps to the list's right edge.
  CRect list = GetDlgItemRect(IDC_HID_LIST);
  list.right += missing;
  m_deviceList.MoveWindow(list);
  if (CWnd* ok = GetDlgItem(IDOK)) {
    CRect r = GetDlgItemRect(IDOK);
    r.OffsetRect(missing, 0);
    ok->MoveWindow(r);
  }
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width() + missing, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHidSelect::OnBnClickedOpen() {
  if (m_deviceList.GetCount() == 0) {
    AfxMessageBox(kNoDevices, MB_OK);
    return;
  }
  const int selected = m_deviceList.GetCurSel();
  if (selected == CB_ERR) {
    AfxMessageBox(kNothingSelected, MB_OK);
    return;
  }
  // Stored before the reconnect, which is passed no index. If the main window is not a CMic, the
  // choice stays stored but the link is not touched.
  g_selDevice = selected;
  auto* console = dynamic_cast<CMic*>(AfxGetMainWnd());
  if (console == nullptr) return;
  console->CloseDevice();
  console->ReconnectDevice(1);
}
