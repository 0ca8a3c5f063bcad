// The main dialog's template: every control the console addresses is there, of its kind.
#include "tests/win/console_fixture.h"

#include <cwctype>

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::wstring text(name);
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

struct ControlGroup {
  const wchar_t* kind;
  std::vector<int> ids;
  bool visible;
};

std::vector<int> Range(int first, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

}  // namespace

using ConsoleDialog = ConsoleFixture;

TEST_F(ConsoleDialog, TheTemplateHoldsEveryControlOfItsKind) {
  StartConsole();
  const ControlGroup groups[] = {
      {L"edit", Range(IDC_BAND_FREQ_0, 10), true},
      {L"edit", Range(IDC_BAND_Q_0, 10), true},
      {L"edit", Range(IDC_BAND_GAIN_0, 10), true},
      {L"edit", Range(IDC_BAND_NO_0, 10), true},
      {L"msctls_trackbar32", Range(IDC_EQ_SLIDER_0, 10), true},
      {L"msctls_trackbar32", {1249, 1250, 1251, 1252, 1253, 1254, 1257}, true},
      {L"edit", {1120, 1094, 1095, 1152, 1153, 1154, 1155}, true},
      {L"button", {1231, 1233, 1232, 1234, 1235, 1236}, true},
      {L"button", {1237, 1239, 1241, 1243, 1245, 1247}, true},
      {L"button", Range(IDC_OUTPUT_0, 7), true},
      {L"edit", {1322, 1320, 1317, 1321, 1318, 1319, 2215, 1315}, true},
      {L"combobox", {1151, 1156, 1138, 1139, 1012}, true},
      {L"button", {1001, 1256, 1051, 1052}, true},
      {L"static", {5312}, true},
      {L"edit", {1323, 1280, 1281}, false},
      {L"button", {1361, 1362, 1359, 1360, 1302, 1304}, false},
  };
  for (const ControlGroup& group : groups) {
    for (int id : group.ids) {
      const HWND control = GetDlgItem(Console().m_hWnd, id);
      ASSERT_NE(control, nullptr) << "control " << id;
      EXPECT_EQ(ClassOf(control), group.kind) << "control " << id;
      const bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
      EXPECT_EQ(shown, group.visible) << "control " << id;
    }
  }
  wchar_t status[32] = {};
  GetDlgItemTextW(Console().m_hWnd, IDC_STATUS, status, 32);
  EXPECT_EQ(std::wstring(status), L"检测设备中...");
}

TEST_F(ConsoleDialog, TheDialogHasTheBackgroundsSizeAndItsTitle) {
  StartConsole();
  RECT client{};
  GetClientRect(Console().m_hWnd, &client);
  EXPECT_EQ(client.right, 1204);
  EXPECT_EQ(client.bottom, 700);
  EXPECT_EQ(Console().GetWindowText(), L"KSV52B调音软件");
}
