#include "app/dialogs/hid_select.h"

#include "app/link/device_list.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "app/main_dialog/mic.h"
#include "res/resource.h"
#include "framework/win_app.h"

namespace {
constexpr wchar_t kNoDevices[] = L"当前系统没有可打开的HID设备";
constexpr wchar_t kNothingSelected[] = L"请选择一个HID设备";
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
  CDialogEx::OnInitDialog();
  m_deviceList.ResetContent();
  for (int i = 0; i < g_deviceCount; ++i) {
    m_deviceList.AddString(DeviceLabel(i, g_deviceSlots[static_cast<std::size_t>(i)].id));
  }
  m_deviceList.SetCurSel(g_selDevice);
  return TRUE;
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
  g_selDevice = selected;
  auto* console = dynamic_cast<CMic*>(AfxGetMainWnd());
  if (console == nullptr) return;
  console->CloseDevice();
  console->ReconnectDevice(1);
}
