// The main dialog's template: every control the console addresses is there, where and as the
// template has it, and the console gives the dialog its title.
#include "tests/win/console_fixture.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

namespace {

// Class names are not case-sensitive, and the system gives them as they were registered ("Edit",
// "ComboBox"). Lowering them lets the table compare plain text. If the call fails, the zeroed
// buffer gives an empty string, which matches no row.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::wstring text(name);
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// One control of the template: its class, its rectangle in dialog units, the style bits the
// template gives it (on top of whatever the class adds; an edit's border becomes an extended
// client edge in a dialog, and a drop-down list hands its scroll bar to its list), whether it shows, and its text where
// the template gives one (edits start empty and the console fills them).
struct TemplateControl {
  int id;
  const wchar_t* kind;
  RECT units;  // left, top, width, height
  // Only the bits that must be there. Others found on the control are not an error, and a flag
  // whose value is zero, such as ES_LEFT, adds nothing to the comparison.
  DWORD style;
  // Kept apart from the style, because a check for bits that must be set cannot tell that
  // WS_VISIBLE should be missing.
  bool visible;
  // An empty text means that the text is not compared, not that the control must be empty.
  const wchar_t* text;
};

// FALSE for every message leaves all of them to the dialog manager, so no code of the console
// touches the controls before they are measured.
INT_PTR CALLBACK TemplateOnly(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The main dialog's template as a plain modeless dialog, hidden, destroyed with the object.
class TemplateDialog {
 public:
  // The template is read from the running program itself, so the test program must be linked with
  // the console's resources. Creation fails as a whole when the class of one of the controls is
  // not registered, the trackbar's for instance; the handle is then null, and the test has to
  // check it.
  TemplateDialog()
      : m_handle(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN),
                                    nullptr, &TemplateOnly, 0)) {}
  ~TemplateDialog() {
    if (m_handle != nullptr) DestroyWindow(m_handle);
  }
  // A copy would hold the same window and destroy it a second time.
  TemplateDialog(const TemplateDialog&) = delete;
  TemplateDialog& operator=(const TemplateDialog&) = delete;
  // Only lent: the window goes when this object does.
  HWND Handle() const { return m_handle; }

 private:
  HWND m_handle;
};

}  // namespace

using ConsoleDialog = ConsoleFixture;

// Walks a table with one row for each control, finds the control by its id and compares class,
// place, size, style bits, visibility and text. StartConsole is not called here, so what is
// measured is the resource and not the console's layout.
TEST_F(ConsoleDialog, TheTemplateHoldsEveryControlWhereAndAsItShould) {
  // The template itself, made into a dialog that nothing lays out or skins: the console moves
  // and restyles its controls when it builds its face.
  const TemplateDialog dialog;
  ASSERT_NE(dialog.Handle(), nullptr);
  // The rows follow no formula: the sliders' widths go from 18 to 22 units and one band number is
  // 23 wide where the others are 22. A control changed in the template needs its own row changed.
  // The order of the rows does not matter, and a control that has no row here goes unnoticed.
  const TemplateControl controls[] = {
      {IDC_BAND_FREQ_0, L"edit", {62, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_1, L"edit", {106, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_2, L"edit", {153, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_3, L"edit", {202, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_4, L"edit", {251, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_5, L"edit", {299, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_6, L"edit", {346, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_7, L"edit", {396, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_8, L"edit", {444, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_FREQ_9, L"edit", {494, 177, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_0, L"edit", {62, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_1, L"edit", {106, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_2, L"edit", {154, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_3, L"edit", {202, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_4, L"edit", {251, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_5, L"edit", {299, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_6, L"edit", {346, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_7, L"edit", {396, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_8, L"edit", {444, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_Q_9, L"edit", {494, 193, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_0, L"edit", {62, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_NUMBER | ES_WANTRETURN | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_1, L"edit", {106, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_WANTRETURN | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_2, L"edit", {153, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_3, L"edit", {202, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_4, L"edit", {251, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_5, L"edit", {299, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_6, L"edit", {346, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_7, L"edit", {396, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_8, L"edit", {444, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_GAIN_9, L"edit", {494, 210, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_0, L"edit", {62, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_1, L"edit", {106, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_2, L"edit", {153, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_3, L"edit", {202, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_4, L"edit", {251, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_5, L"edit", {299, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_6, L"edit", {346, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_7, L"edit", {396, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_8, L"edit", {444, 161, 23, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_BAND_NO_9, L"edit", {494, 161, 22, 16}, ES_CENTER | ES_READONLY | ES_NUMBER | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_0, L"msctls_trackbar32", {65, 220, 18, 76}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_1, L"msctls_trackbar32", {114, 221, 19, 77}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_2, L"msctls_trackbar32", {158, 222, 20, 78}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_3, L"msctls_trackbar32", {207, 223, 21, 79}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_4, L"msctls_trackbar32", {257, 220, 22, 76}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_5, L"msctls_trackbar32", {305, 221, 20, 77}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_6, L"msctls_trackbar32", {351, 222, 19, 78}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_7, L"msctls_trackbar32", {401, 223, 18, 79}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_8, L"msctls_trackbar32", {451, 221, 21, 77}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_EQ_SLIDER_9, L"msctls_trackbar32", {501, 222, 22, 78}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L""},
      {IDC_FADER_0, L"msctls_trackbar32", {37, 333, 15, 84}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_1, L"msctls_trackbar32", {150, 334, 16, 85}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_2, L"msctls_trackbar32", {261, 333, 17, 84}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_3, L"msctls_trackbar32", {373, 334, 18, 85}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_4, L"msctls_trackbar32", {480, 333, 15, 84}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_5, L"msctls_trackbar32", {586, 334, 16, 85}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_FADER_MASTER, L"msctls_trackbar32", {687, 333, 18, 85}, TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, true, L"0.0dB"},
      {IDC_LEVEL_0, L"edit", {68, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_1, L"edit", {181, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_2, L"edit", {291, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_3, L"edit", {404, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_4, L"edit", {510, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_5, L"edit", {615, 398, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_LEVEL_MASTER, L"edit", {697, 397, 22, 12}, ES_CENTER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_CHANNEL_0, L"button", {43, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH1:前左"},
      {IDC_CHANNEL_1, L"button", {154, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH2:前右"},
      {IDC_CHANNEL_2, L"button", {264, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH3:后左"},
      {IDC_CHANNEL_3, L"button", {376, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH4:后右"},
      {IDC_CHANNEL_4, L"button", {482, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH5:左超低"},
      {IDC_CHANNEL_5, L"button", {584, 310, 59, 17}, BS_FLAT | WS_TABSTOP, true, L"CH6:右超低"},
      {IDC_PHASE_0, L"button", {61, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_PHASE_1, L"button", {174, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_PHASE_2, L"button", {284, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_PHASE_3, L"button", {396, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_PHASE_4, L"button", {502, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_PHASE_5, L"button", {603, 340, 39, 16}, BS_FLAT | WS_TABSTOP, true, L"正相"},
      {IDC_OUTPUT_0, L"button", {61, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_1, L"button", {174, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_2, L"button", {285, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_3, L"button", {396, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_4, L"button", {505, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_5, L"button", {607, 367, 35, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_OUTPUT_MASTER, L"button", {707, 367, 34, 16}, BS_BITMAP | WS_TABSTOP, true, L"Button1"},
      {IDC_DELAY_0, L"edit", {667, 134, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_1, L"edit", {759, 134, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_2, L"edit", {672, 197, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_3, L"edit", {761, 200, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_4, L"edit", {679, 228, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_5, L"edit", {757, 228, 22, 12}, ES_CENTER | WS_TABSTOP, true, L""},
      {IDC_DELAY_SPARE, L"edit", {674, 310, 23, 12}, ES_CENTER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, false, L""},
      {IDC_XOVER_HP_FREQ, L"edit", {579, 191, 50, 12}, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_XOVER_LP_FREQ, L"edit", {579, 260, 50, 12}, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, true, L""},
      {IDC_XOVER_HP_FAMILY, L"combobox", {579, 171, 50, 58}, CBS_DROPDOWNLIST | WS_TABSTOP, true, L""},
      {IDC_XOVER_HP_SLOPE, L"combobox", {579, 210, 50, 58}, CBS_DROPDOWNLIST | WS_TABSTOP, true, L""},
      {IDC_XOVER_LP_FAMILY, L"combobox", {579, 240, 50, 58}, CBS_DROPDOWNLIST | WS_TABSTOP, true, L""},
      {IDC_XOVER_LP_SLOPE, L"combobox", {579, 278, 50, 58}, CBS_DROPDOWNLIST | WS_TABSTOP, true, L""},
      {IDC_DELAY_UNIT, L"combobox", {750, 93, 35, 35}, CBS_DROPDOWNLIST | WS_TABSTOP, true, L""},
      {IDC_LINK, L"button", {738, 340, 62, 16}, BS_FLAT | WS_TABSTOP, true, L"输出左右联调"},
      {IDC_CHECK_LINK, L"button", {744, 384, 49, 14}, WS_TABSTOP, true, L"检测连机..."},
      {IDC_STATUS, L"static", {742, 404, 49, 11}, SS_SIMPLE, true, L"检测设备中..."},
      {IDC_EQ_RESET, L"button", {4, 260, 37, 16}, BS_FLAT | WS_TABSTOP, true, L"重置均衡"},
      {IDC_EQ_BYPASS, L"button", {4, 230, 36, 17}, BS_FLAT | WS_TABSTOP, true, L"EQ无效"},
      {IDC_SPARE_EDIT_1, L"edit", {21, 286, 28, 14}, ES_AUTOHSCROLL | WS_TABSTOP, false, L""},
      {IDC_HIDDEN_NUMBER, L"edit", {4, 204, 27, 12}, ES_AUTOHSCROLL | WS_TABSTOP, false, L""},
      {IDC_MIX_0, L"button", {448, 313, 9, 9}, BS_AUTOCHECKBOX | WS_TABSTOP, false, L"Check2"},
      {IDC_MIX_1, L"button", {448, 324, 9, 9}, BS_AUTOCHECKBOX | WS_TABSTOP, false, L"Check2"},
      {IDC_MIX_2, L"button", {555, 313, 9, 9}, BS_AUTOCHECKBOX | WS_TABSTOP, false, L"Check2"},
      {IDC_MIX_3, L"button", {555, 324, 9, 9}, BS_AUTOCHECKBOX | WS_TABSTOP, false, L"Check2"},
      {IDC_MIXER_SETTINGS, L"button", {677, 276, 51, 23}, WS_TABSTOP, false, L"混音设置"},
      {IDC_BUTTON3, L"button", {751, 361, 38, 13}, WS_TABSTOP, false, L"Button3"},
  };
  for (const TemplateControl& c : controls) {
    const HWND control = GetDlgItem(dialog.Handle(), c.id);
    // A missing control ends the test, since everything below needs its window. The other checks
    // only note a failure and go on, so that one run lists every control that differs.
    ASSERT_NE(control, nullptr) << "control " << c.id;
    EXPECT_EQ(ClassOf(control), c.kind) << "control " << c.id;

    // Mapped as the dialog manager maps them: position and size each on their own.
    RECT expected = c.units;
    // The last two fields go in as width and height and are rounded as such. With a base width of
    // 7 pixels, left 62 gives 108.5, rounded to 109, and width 22 gives 38.5, rounded to 39.
    // Mapping the right edge instead, 84 to 147, would make the width 38, one pixel off what the
    // dialog manager made.
    MapDialogRect(dialog.Handle(), &expected);
    RECT actual{};
    GetWindowRect(control, &actual);
    // GetWindowRect answers in screen coordinates, while the template counts from the dialog's
    // client area. The rectangle is passed as its two corner points, hence the 2.
    MapWindowPoints(nullptr, dialog.Handle(), reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left) << "control " << c.id;
    EXPECT_EQ(actual.top, expected.top) << "control " << c.id;
    // After the mapping expected.right still holds a width, so it is compared with a difference
    // and not with an edge.
    EXPECT_EQ(actual.right - actual.left, expected.right) << "control " << c.id;
    // A drop-down list's template height is that of its open list; closed, it is one line.
    if (c.kind != std::wstring(L"combobox")) {
      EXPECT_EQ(actual.bottom - actual.top, expected.bottom) << "control " << c.id;
    }

    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    // Each bit of the row must be set, and more may be. BS_FLAT | WS_TABSTOP is 0x18000: a style
    // of 0x50018000, with WS_CHILD and WS_VISIBLE added, leaves 0x18000 and passes, while
    // 0x50010000 leaves 0x10000 and fails. The id is printed before std::hex, so it stays decimal.
    EXPECT_EQ(style & c.style, c.style) << "control " << c.id << std::hex << " style " << style;
    // Reads the control's own bit. IsWindowVisible would say no for every control here, because
    // the dialog around them is hidden.
    EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible) << "control " << c.id;
    if (*c.text != L'\0') {
      // Room for 63 characters and the ending zero. A longer text would arrive cut short and fail
      // the comparison, so a row with one needs a larger buffer.
      wchar_t text[64] = {};
      GetWindowTextW(control, text, 64);
      EXPECT_EQ(std::wstring(text), c.text) << "control " << c.id;
    }
  }
}

// Records the texts set on windows of this thread with WM_SETTEXT. A template's caption is
// given at creation without one, so only the console's own SetWindowText shows here.
class SetTextRecorder {
 public:
  // The hook covers this thread only, so it needs no module handle, and it sees a sent message
  // before the window's own procedure does. The list is emptied so that texts of an earlier
  // recorder do not count. If the system refuses the hook, the list stays empty and a search in it
  // finds nothing.
  SetTextRecorder() : hook_(SetWindowsHookExW(WH_CALLWNDPROC, &Record, nullptr, GetCurrentThreadId())) {
    Texts().clear();
  }
  // Only the hook goes; the recorded texts stay until the next recorder is made.
  ~SetTextRecorder() { UnhookWindowsHookEx(hook_); }
  // Two owners of one hook would both remove it.
  SetTextRecorder(const SetTextRecorder&) = delete;
  SetTextRecorder& operator=(const SetTextRecorder&) = delete;

  // The system calls the hook procedure without any pointer to the recorder, so the list has to be
  // reachable without one. It is therefore shared by all recorders: a second one made while the
  // first still lives would empty the first one's list, and each text would then be recorded
  // twice.
  static std::vector<std::pair<HWND, std::wstring>>& Texts() {
    static std::vector<std::pair<HWND, std::wstring>> texts;
    return texts;
  }

 private:
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The order of the conditions matters: the message may be read only when the code is
    // HC_ACTION, and a null text must be kept from the string made below.
    if (code == HC_ACTION && message->message == WM_SETTEXT && message->lParam != 0) {
      // Copied, because the sender's buffer need not outlive the message.
      Texts().emplace_back(message->hwnd, reinterpret_cast<const wchar_t*>(message->lParam));
    }
    // Passed on whatever the code was, so that other hooks on the thread still get the message.
    // The first argument is ignored by the system and may be null.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_;
};

TEST_F(ConsoleDialog, TheDialogHasTheBackgroundsSizeAndItsTitle) {
  {
    // Made before the console starts, or the title would be set unseen, and gone at the end of the
    // block, so that the hook does not stay for the rest of the test.
    SetTextRecorder recorder;
    StartConsole();
    const auto& texts = SetTextRecorder::Texts();
    // Window and text must match together: the same words set on another window do not count. The
    // template's own caption cannot satisfy this, since it never comes as WM_SETTEXT.
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::make_pair(Console().m_hWnd, std::wstring(L"KSV52B调音软件"))),
              texts.end())
        << "the console sets its title itself";
  }
  // A client rectangle starts at 0, 0, so right and bottom are its width and height. The frame and
  // the title bar are not part of it.
  RECT client{};
  GetClientRect(Console().m_hWnd, &client);
  EXPECT_EQ(client.right, 1204);
  EXPECT_EQ(client.bottom, 700);
  // The recorder showed that the title was set at some moment; this shows that it is still there
  // once the start is over, and that nothing wrote another one over it.
  EXPECT_EQ(Console().GetWindowText(), L"KSV52B调音软件");
}
