// The main dialog's face, built once while the dialog initialises: the binding of the control
// objects, the first texts, the window size, the skins and fonts, and the tool tips.
#include <cstdio>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/rules/view_text.h"
#include "framework/win_app.h"
#include "res/resource.h"

static_assert(IDS_APP_TITLE == AFX_IDS_APP_TITLE, "the console's name is the string the framework takes for it");

namespace {

constexpr int CLIENT_WIDTH = 1204;
constexpr int CLIENT_HEIGHT = 700;

// Status-line colours until the first connection (COLORREF).
constexpr COLORREF STATUS_TEXT_AT_START = 0xA9A9A9;
constexpr COLORREF STATUS_BACK_AT_START = 0x4F503C;
constexpr COLORREF STATUS_HOVER_TEXT_AT_START = 0x3C4632;
constexpr COLORREF STATUS_HOVER_BACK_AT_START = 0x646363;

constexpr int BAND_NO_FONT_HEIGHT = 22;
// The value edits are 33 pixels wide and draw their text inside a frame and an inner border:
// 27 pixels of it. The face at its own width does not fit "-24.0" there; narrowed to fit, its
// regular weight draws the minus one or two pixels wide, a dot beside the digits (judged on
// the pixels: small regular text is drawn unsmoothed). Bold, a pixel taller and narrowed, the
// minus is a dash of three pixels by two, apart from the digit after it, and "-24.0" and
// "-60.0" still fit.
constexpr int VALUE_FONT_HEIGHT = 16;
constexpr int VALUE_FONT_WIDTH = 6;
constexpr int VALUE_FONT_WEIGHT = FW_BOLD;
// "10.0" fits at the face's own width; "20600" only narrowed.
constexpr int Q_FONT_HEIGHT = 14;
constexpr int FREQ_FONT_HEIGHT = 14;
constexpr int FREQ_FONT_WIDTH = 5;
// The delay edits are 12 pixels high and have no frame: a face whose line fits that height,
// as narrow as the frequencies', shows "159.30" and "4.604" whole. They keep no inner margins,
// so that a typed digit more still fits; their face is the text's dark ground, so a glyph
// that reaches the box's edge still stands out against it.
constexpr int DELAY_FONT_HEIGHT = 12;
constexpr int DELAY_FONT_WIDTH = 5;

// Takes the slider's transparent colour from the bitmap's pixel (0, 0).
constexpr COLORREF TRANSPARENT_FROM_CORNER = 0xFF000000;

constexpr UINT TIP_DELAY_MS = 80;
constexpr COLORREF TIP_TEXT = 0xFF0000;
constexpr COLORREF TIP_BACK = 0xFFFFFF;

constexpr int FIRST_SUB_CHANNEL = 4;

constexpr const wchar_t* kFamilies[] = {L"宁克", L"贝塞尔", L"巴特沃斯"};
constexpr const wchar_t* kSlopes[] = {L"6dB", L"12dB", L"24dB"};
constexpr int SECOND_SLOPE = 1;
constexpr std::uint16_t SECOND_FAMILY_12DB_THREE_SLOPES = 4;
constexpr std::uint16_t SECOND_FAMILY_PLAIN = 1;

void CreateLabelFont(CFont& font, int height, int width = 0, int weight = FW_NORMAL) {
  font.CreateFont(height, width, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
}

std::wstring Number(int n) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", n);
  return text;
}

}  // namespace

void CMic::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) DDX_Control(dx, g_idItemCtrl[i], m_eqSlider[i]);
  for (int i = 0; i < FADER_COUNT; ++i) DDX_Control(dx, g_idFader[i], m_fader[i]);
  DDX_Text(dx, IDC_HIDDEN_NUMBER, m_hiddenNumber);
  DDX_Control(dx, IDC_STATUS, m_status);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) DDX_Control(dx, g_idQ[i], m_qEdit[i]);
  DDX_Control(dx, IDC_DELAY_0, m_delayEdit[0]);
  DDX_Control(dx, IDC_DELAY_1, m_delayEdit[1]);
  DDX_Control(dx, IDC_DELAY_2, m_delayEdit[2]);
  DDX_Control(dx, IDC_DELAY_3, m_delayEdit[3]);
  DDX_Control(dx, IDC_DELAY_4, m_delayEditTwin);
  DDX_Control(dx, IDC_DELAY_5, m_delayEdit[4]);
  DDX_Control(dx, IDC_DELAY_SPARE, m_delayEdit[5]);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) DDX_Text(dx, g_idBandNo[i], m_bandNo[i]);
  for (int i = 0; i < CHANNEL_COUNT; ++i) DDX_Control(dx, g_idPhase[i], m_phaseButton[i]);
  DDX_Control(dx, IDC_LINK, m_linkButton);
  DDX_Control(dx, IDC_EQ_BYPASS, m_eqBypassButton);
  DDX_Control(dx, IDC_EQ_RESET, m_eqResetButton);
  DDX_Control(dx, IDC_LEVEL_0, m_levelEdit);
  for (std::size_t i = 0; i < m_mixBox.size(); ++i) DDX_Control(dx, g_idMixBox[i], m_mixBox[i]);
  DDX_Control(dx, IDC_DELAY_UNIT, m_delayUnitCombo);
  for (int i = 0; i < FADER_COUNT; ++i) DDX_Control(dx, g_idOutput[i], m_outButton[i]);
  DDX_Control(dx, IDC_CHECK_LINK, m_probeButton);
  for (int i = 0; i < CHANNEL_COUNT; ++i) DDX_Control(dx, g_idChannel[i], m_chButton[i]);
}

void CMic::InitTitleAndTexts() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) m_outButton[c].m_checked = g_params.ch[c].outputOn != 0;
  m_outButton[CHANNEL_COUNT].m_checked = g_params.masterOn != 0;

  m_status.SetHoverTracking(TRUE);
  m_status.SetColors(STATUS_TEXT_AT_START, STATUS_BACK_AT_START, STATUS_HOVER_TEXT_AT_START,
                     STATUS_HOVER_BACK_AT_START);

  for (int i = 0; i < EQ_BAND_COUNT; ++i) m_bandNo[i] = i + 1;

  CreateLabelFont(m_bandNoFont, BAND_NO_FONT_HEIGHT);
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    CWnd* label = GetDlgItem(g_idBandNo[i]);
    if (label == nullptr) continue;
    label->SetWindowText(Number(i + 1));
    label->SetFont(&m_bandNoFont, TRUE);
  }

  for (int id : {IDC_DELAY_0, IDC_DELAY_1, IDC_DELAY_2, IDC_DELAY_3, IDC_DELAY_4, IDC_DELAY_5,
                 IDC_DELAY_SPARE}) {
    SetDlgItemText(id, L"");
  }
  SetWindowText(AfxLoadString(IDS_APP_TITLE));
  ResetDelayTextsAndTabs();
}

void CMic::ResetDelayTextsAndTabs() {
  for (int id : g_idDelay) SetDlgItemText(id, L"0");
  m_tabState = {2, 1, 1, 1, 1, 1};
  for (const CRect& r : m_tabRect) InvalidateRect(&r, TRUE);
}

void CMic::BuildUi(int full) {
  CRect units(0, 0, 4, 8);
  MapDialogRect(&units);
  m_dlgUnitX = units.right;
  m_dlgUnitY = units.bottom;
  m_layoutPending = 1;

  // The window is sized for its client area; the resizing's WM_SIZE places the controls, so
  // every later step sees them where they end up.
  CRect frame(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT);
  ::AdjustWindowRectEx(&frame, GetStyle(), GetMenu() != nullptr, GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
  ModifyStyle(WS_THICKFRAME, 0);

  SetIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_CONSOLE)), TRUE);
  Invalidate(FALSE);
  UpdateWindow();

  AttachMenuBar();
  if (full == UI_BUILD_FULL) CreateEqPanel();

  // The crossover combos start on the second family at 12 dB, and so does the shown channel.
  const bool threeSlopes = g_threeSlope != 0;
  for (int id : {IDC_XOVER_HP_FAMILY, IDC_XOVER_LP_FAMILY}) {
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr) continue;
    for (const wchar_t* family : kFamilies) combo->AddString(family);
    combo->SetCurSel(0);
  }
  for (int id : {IDC_XOVER_HP_SLOPE, IDC_XOVER_LP_SLOPE}) {
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr) continue;
    if (threeSlopes) {
      for (const wchar_t* slope : kSlopes) combo->AddString(slope);
      combo->SetCurSel(SECOND_SLOPE);
    } else {
      combo->AddString(kSlopes[SECOND_SLOPE]);
      combo->SetCurSel(0);
    }
  }
  const std::uint16_t typeCode =
      threeSlopes ? SECOND_FAMILY_12DB_THREE_SLOPES : SECOND_FAMILY_PLAIN;
  g_params.ch[g_curChannel].filter[SLOT_HIGH_PASS].q = typeCode;
  g_params.ch[g_curChannel].filter[SLOT_LOW_PASS].q = typeCode;

  m_delayUnitCombo.ResetContent();
  m_delayUnitCombo.AddString(L"毫秒");
  m_delayUnitCombo.AddString(L"厘米");
  m_delayUnitCombo.SetCurSel(g_delayUnit);

  if (full == UI_BUILD_FULL) {
    for (int i = 0; i < EQ_BAND_COUNT; ++i) {
      CBitmapSlider& s = m_eqSlider[i];
      s.SetValueRange(0, EQ_SLIDER_MAX, FALSE);
      s.SetPageStep(1);
      s.LoadTrackBitmaps(IDB_EQ_TRACK, IDB_EQ_TRACK_ACTIVE, FALSE, TRANSPARENT_FROM_CORNER, 0, 0);
      s.LoadThumbBitmaps(IDB_THUMB, IDB_THUMB_ACTIVE, TRUE, TRANSPARENT_FROM_CORNER, 0, 0);
      s.ShowFocusRect(FALSE, FALSE);
      s.SetTrackMargins(11, 5, 0, 0);
      s.SetVertical(TRUE);
    }
    m_sliderMax = FADER_MAX;
    for (int i = 0; i < FADER_COUNT; ++i) {
      CBitmapSlider& s = m_fader[i];
      const UINT track = i < CHANNEL_COUNT ? IDB_FADER_TRACK : IDB_MASTER_TRACK;
      s.SetValueRange(0, m_sliderMax, FALSE);
      s.SetPageStep(1);
      s.LoadTrackBitmaps(track, track, FALSE, TRANSPARENT_FROM_CORNER, 0, 0);
      s.LoadThumbBitmaps(IDB_THUMB, IDB_THUMB_ACTIVE, TRUE, TRANSPARENT_FROM_CORNER, 0, 0);
      s.ShowFocusRect(FALSE, FALSE);
      s.SetTrackMargins(20, 12, 12, 10);
      s.SetVertical(TRUE);
    }
  }

  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    if (CWnd* label = GetDlgItem(g_idBandNo[i])) {
      label->SetWindowText(Number(i + 1));
      label->SetFont(&m_bandNoFont, TRUE);
    }
  }
  auto valueFont = [this](int id, CFont& font) {
    CWnd* edit = GetDlgItem(id);
    edit->SetFont(&font, TRUE);
    edit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  };
  CreateLabelFont(m_qFont, Q_FONT_HEIGHT);
  for (int id : g_idQ) valueFont(id, m_qFont);
  CreateLabelFont(m_freqFont, FREQ_FONT_HEIGHT, FREQ_FONT_WIDTH);
  for (int id : g_idFreq) valueFont(id, m_freqFont);
  CreateLabelFont(m_valueFont, VALUE_FONT_HEIGHT, VALUE_FONT_WIDTH, VALUE_FONT_WEIGHT);
  for (int id : g_idGain) valueFont(id, m_valueFont);
  for (int id : g_idLevel) valueFont(id, m_valueFont);
  CreateLabelFont(m_delayFont, DELAY_FONT_HEIGHT, DELAY_FONT_WIDTH);
  for (int id : g_idDelay) valueFont(id, m_delayFont);
  GetDlgItem(IDC_EQ_BYPASS)->SetFont(&m_valueFont, TRUE);
  CreateBoxBrushes();
  SetDlgItemText(IDC_EQ_BYPASS, L"EQ无效");

  // Each image button shows the background picture where its corners are cut away, taken
  // from its own place in the dialog.
  auto skin = [this](CImageButton& button, bool onlyIfWindow, int checked, UINT region,
                     UINT checkedUp, UINT uncheckedUp, UINT checkedDown, UINT uncheckedDown) {
    if (onlyIfWindow && !button.IsWindow()) return;
    CRect r;
    button.GetWindowRect(&r);
    ScreenToClient(&r);
    button.m_checked = checked;
    button.SetBackgroundBitmap(IDB_BUTTON_BACKGROUND, r.left, r.top, r.right, r.bottom);
    button.SetRegionBitmap(region, TRUE);
    button.SetMaskBitmap(region, TRUE);
    button.SetStateBitmaps(checkedUp, uncheckedUp, checkedDown, uncheckedDown);
  };
  for (CImageButton& b : m_outButton) {
    skin(b, true, 1, IDB_OUTPUT_REGION, IDB_OUTPUT_ON, IDB_OUTPUT_OFF, IDB_OUTPUT_ON,
         IDB_OUTPUT_OFF);
  }
  for (CImageButton& b : m_phaseButton) {
    skin(b, true, 0, IDB_PHASE_REGION, IDB_PHASE_INVERTED, IDB_PHASE_NORMAL, IDB_PHASE_INVERTED,
         IDB_PHASE_NORMAL);
  }
  skin(m_probeButton, false, 0, IDB_PROBE_REGION, IDB_PROBE_ON, IDB_PROBE_OFF, IDB_PROBE_ON,
       IDB_PROBE_OFF);
  skin(m_linkButton, false, 0, IDB_LINK_REGION, IDB_LINK_ON, IDB_LINK_OFF, IDB_LINK_ON,
       IDB_LINK_OFF);
  skin(m_eqBypassButton, false, 0, IDB_EQ_BUTTON_REGION, IDB_EQ_ACTIVE, IDB_EQ_BYPASSED,
       IDB_EQ_BYPASSED, IDB_EQ_ACTIVE);
  skin(m_eqResetButton, false, 0, IDB_EQ_BUTTON_REGION, IDB_EQ_RESET_DOWN, IDB_EQ_RESET_UP,
       IDB_EQ_RESET_UP, IDB_EQ_RESET_DOWN);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const UINT unchecked = g_chButtonBitmaps[2 * c];
    const UINT checked = g_chButtonBitmaps[2 * c + 1];
    skin(m_chButton[c], false, 0, IDB_CHANNEL_REGION, checked, unchecked, checked, unchecked);
  }
  m_chButton[0].m_checked = 1;

  if (full == UI_BUILD_FULL) ResetAllEq();

  for (std::uint8_t item = FIRST_FADER_ITEM; item <= MASTER_FADER_ITEM; ++item) ShowGainText(item);
  RefreshButtons();
  FocusBand(static_cast<std::uint8_t>(m_curBand));
}

void CMic::ResetChannelEq(std::uint8_t channel) {
  if (channel >= CHANNEL_COUNT) return;
  ChannelRecord& ch = g_params.ch[channel];
  for (int k = 0; k < EQ_BAND_COUNT; ++k) {
    ch.filter[k] = FilterRecord{0, BAND_DEFAULT_HZ[k], BAND_Q_DEFAULT, 0};
  }
  ch.mix.fill(0);
  if (channel >= FIRST_SUB_CHANNEL) {
    ch.mix[1] = MIX_OFF;
    m_mixOn[channel][0] = 1;
    m_mixOn[channel][1] = 0;
  }
}

void CMic::ResetAllEq() {
  for (std::uint8_t c = 0; c < CHANNEL_COUNT; ++c) ResetChannelEq(c);
  SanitizeImage(g_params, g_imageModes, m_mixOn);
  g_params.masterOn = 1;
  g_curChannel = 0;
  ShowChannel(0);
}

void CMic::AttachToolTips() {
  auto attach = [this](CToolTipCtrl& tip, int id, const wchar_t* text) {
    CWnd* tool = GetDlgItem(id);
    if (tool == nullptr || !tip.Create(this)) return;
    tip.AddTool(tool, text);
    tip.SetDelayTime(TIP_DELAY_MS);
    tip.SetTipTextColor(TIP_TEXT);
    tip.SetTipBkColor(TIP_BACK);
    tip.Activate(TRUE);
  };
  for (int i = 0; i < CHANNEL_COUNT; ++i) attach(m_tipFader[i], g_idFader[i], L"Shift+↓");
  for (std::size_t i = 0; i < m_tipBand.size(); ++i) {
    attach(m_tipBand[i], g_idItemCtrl[i], L"Ctrl+→");
  }
  const wchar_t* mixTexts[] = {L"前左混音输入", L"前右混音输入", L"前左混音输入", L"前右混音输入"};
  for (std::size_t i = 0; i < m_tipMix.size(); ++i) attach(m_tipMix[i], g_idMixBox[i], mixTexts[i]);
}
