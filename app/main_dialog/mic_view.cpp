// The channel view: every value the dialog shows comes from g_params through these routines,
// called after each change; no control keeps a value of its own.
#include <string>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/rules/view_text.h"
#include "res/resource.h"

std::uint8_t g_delayUnit = DELAY_UNIT_CM;

namespace {

constexpr const wchar_t* kFamilies[] = {L"宁克", L"贝塞尔", L"巴特沃斯"};
constexpr const wchar_t* kSlopes[] = {L"6dB", L"12dB", L"24dB"};

// Status-line colours (COLORREF): white on red without a connection, white on blue with one.
constexpr COLORREF STATUS_TEXT = 0xFFFFFF;
constexpr COLORREF STATUS_BACK_LOST = 0x0000FF;
constexpr COLORREF STATUS_BACK_CONNECTED = 0xC80000;
constexpr COLORREF STATUS_HOVER_TEXT = 0x000000;
constexpr COLORREF STATUS_HOVER_BACK = 0xFFFFFF;

bool IsBand(std::uint8_t item) { return item < EQ_BAND_COUNT; }
bool IsFader(std::uint8_t item) { return item >= FIRST_FADER_ITEM && item <= MASTER_FADER_ITEM; }

// The ten bands of the shown channel: each to the EQ panel, then its texts and slider.
void ShowBands(CMic& mic) {
  for (std::uint8_t b = 0; b < EQ_BAND_COUNT; ++b) {
    mic.HandBandToPanel(b);
    mic.ShowGainText(b);
    mic.SetSliderPos(b);
    mic.ShowBandQ(b);
    mic.ShowBandFreq(b);
  }
}

// A button is painted again only when its state changes: an image that leaves it as it was
// costs no repaint.
void ShowChecked(CImageButton& button, bool checked) {
  const int state = checked ? 1 : 0;
  if (button.m_checked == state) return;
  button.m_checked = state;
  button.Invalidate(FALSE);
}

void Select(CComboBox* combo, int index) {
  if (combo != nullptr && index != KEEP_SELECTION) combo->SetCurSel(index);
}

}  // namespace

void CMic::ShowChannel(int channel) {
  if (channel > 5) return;
  const bool threeSlopes = g_threeSlope != 0;
  ShowBands(*this);

  for (int id : {IDC_XOVER_HP_FAMILY, IDC_XOVER_LP_FAMILY}) {
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr) continue;
    combo->ResetContent();
    for (const wchar_t* family : kFamilies) combo->AddString(family);
    if (threeSlopes) combo->SetCurSel(0);
  }
  for (int id : {IDC_XOVER_HP_SLOPE, IDC_XOVER_LP_SLOPE}) {
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr) continue;
    combo->ResetContent();
    if (threeSlopes) {
      for (const wchar_t* slope : kSlopes) combo->AddString(slope);
    } else {
      combo->AddString(kSlopes[1]);
      combo->SetCurSel(0);
    }
  }
  SyncSlopeCombos();
  SendCrossoversToPanel();
  ShowCrossoverFreqs();
  ShowAllDelays();

  ShowChecked(m_eqBypassButton, g_params.ch[g_curChannel].eqBypass == 0);

  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const int state = c == g_curChannel || (m_linkLR != 0 && c == (g_curChannel ^ 1)) ? 2 : 1;
    if (m_tabState[c] == state) continue;
    m_tabState[c] = state;
    InvalidateRect(&m_tabRect[c], TRUE);
  }
}

void CMic::RefreshChannelEq() {
  ShowBands(*this);
  const ChannelRecord& ch = g_params.ch[g_curChannel];
  const bool threeSlopes = g_threeSlope != 0;
  Select(GetDlgItemAs<CComboBox>(IDC_XOVER_HP_FAMILY),
         SlopeSelectionFor(ch.filter[SLOT_HIGH_PASS].q, threeSlopes).family);
  Select(GetDlgItemAs<CComboBox>(IDC_XOVER_LP_FAMILY),
         SlopeSelectionFor(ch.filter[SLOT_LOW_PASS].q, threeSlopes).family);
  SendCrossoversToPanel();
  ShowCrossoverFreqs();
  ShowAllDelays();
  SetDlgItemText(IDC_EQ_BYPASS, L"EQ无效");
}

void CMic::RefreshButtons() {
  for (int c = 0; c < CHANNEL_COUNT; ++c) ShowChecked(m_outButton[c], g_params.ch[c].outputOn != 0);
  ShowChecked(m_outButton[CHANNEL_COUNT], g_params.masterOn != 0);
  for (std::uint8_t item = FIRST_FADER_ITEM; item <= MASTER_FADER_ITEM; ++item) {
    SetSliderPos(item);
    ShowGainText(item);
  }
  for (int c = 0; c < CHANNEL_COUNT; ++c) ShowChecked(m_phaseButton[c], g_params.ch[c].phase == 1);
  ShowChecked(m_eqBypassButton, g_params.ch[g_curChannel].eqBypass == 0);
  UpdateData(TRUE);
  g_delayUnit = static_cast<std::uint8_t>(m_delayUnitCombo.GetCurSel());
  UpdateData(FALSE);
}

void CMic::SyncSlopeCombos() {
  const ChannelRecord& ch = g_params.ch[g_curChannel];
  const bool threeSlopes = g_threeSlope != 0;
  struct Pair {
    int slot;
    int family;
    int slope;
  };
  for (const Pair& p : {Pair{SLOT_HIGH_PASS, IDC_XOVER_HP_FAMILY, IDC_XOVER_HP_SLOPE},
                        Pair{SLOT_LOW_PASS, IDC_XOVER_LP_FAMILY, IDC_XOVER_LP_SLOPE}}) {
    const SlopeSelection s = SlopeSelectionFor(ch.filter[p.slot].q, threeSlopes);
    Select(GetDlgItemAs<CComboBox>(p.family), s.family);
    Select(GetDlgItemAs<CComboBox>(p.slope), s.slope);
  }
}

void CMic::SendCrossoversToPanel() {
  HandBandToPanel(SLOT_HIGH_PASS);
  HandBandToPanel(SLOT_LOW_PASS);
}

void CMic::ShowCrossoverFreqs() {
  const ChannelRecord& ch = g_params.ch[g_curChannel];
  ShowDlgItemText(IDC_XOVER_HP_FREQ, HighPassText(ch.filter[SLOT_HIGH_PASS].freq));
  ShowDlgItemText(IDC_XOVER_LP_FREQ, LowPassText(ch.filter[SLOT_LOW_PASS].freq));
}

void CMic::ShowBandFreq(std::uint8_t item) {
  if (item > ITEM_LOW_PASS) return;
  const std::wstring text = BandFreqText(g_params.ch[g_curChannel].filter[item].freq);
  ShowDlgItemText(IsBand(item) ? g_idFreq[item] : g_idXoverFreq[item - ITEM_HIGH_PASS], text);
}

void CMic::ShowBandQ(std::uint8_t band) {
  if (!IsBand(band)) return;
  ShowDlgItemText(g_idQ[band], BandQText(g_params.ch[g_curChannel].filter[band].q));
}

void CMic::ShowGainText(std::uint8_t item) {
  if (IsBand(item)) {
    ShowDlgItemText(g_idGain[item], BandGainText(g_params.ch[g_curChannel].filter[item].gain));
  } else if (item == MASTER_FADER_ITEM) {
    ShowDlgItemText(g_idLevel[CHANNEL_COUNT], MasterLevelText(g_params.masterLevel));
  } else if (IsFader(item)) {
    const int c = item - FIRST_FADER_ITEM;
    ShowDlgItemText(g_idLevel[c], ChannelLevelText(g_params.ch[c].level));
  }
}

void CMic::SetSliderPos(std::uint8_t item) {
  if (IsBand(item)) {
    m_eqSlider[item].SetPosition(BandSliderPos(g_params.ch[g_curChannel].filter[item].gain));
  } else if (item == MASTER_FADER_ITEM) {
    m_fader[CHANNEL_COUNT].SetPosition(FaderPos(g_params.masterLevel));
  } else if (IsFader(item)) {
    const int c = item - FIRST_FADER_ITEM;
    m_fader[c].SetPosition(FaderPos(g_params.ch[c].level));
  }
}

void CMic::ShowAllDelays() {
  for (std::uint8_t c = 0; c < CHANNEL_COUNT; ++c) ShowDelay(c);
}

void CMic::ShowDelay(std::uint8_t channel) {
  if (channel >= CHANNEL_COUNT) return;
  const int id = g_idDelay[channel];
  if (!ShowDlgItemText(id, DelayText(g_params.ch[channel].delay, g_delayUnit))) return;
  // The edit is transparent: the dialog repaints its background behind the new text, and
  // the edit paints again on top of it (the dialog's painting covers its children).
  if (CWnd* edit = GetDlgItem(id)) {
    CRect r;
    edit->GetWindowRect(&r);
    ScreenToClient(&r);
    InvalidateRect(&r, TRUE);
    edit->Invalidate(TRUE);
  }
}

void CMic::UpdateStatusText() {
  const bool connected = g_deviceOk != 0 && m_clock.Synced();
  // The colours, and with them the status line's brushes, change only when the state flips;
  // they change before the text is written, so that the line is painted in them at once.
  if (connected != (m_probeButton.m_checked != 0)) {
    m_probeButton.m_checked = connected ? 1 : 0;
    m_probeButton.Invalidate(FALSE);
    m_status.SetColors(STATUS_TEXT, connected ? STATUS_BACK_CONNECTED : STATUS_BACK_LOST,
                       STATUS_HOVER_TEXT, STATUS_HOVER_BACK);
  }
  // The processor's state is the amplifier's last report while it was heard: a lost link or a
  // device gone says nothing of it any more.
  m_status.SetWindowText(StatusText(connected, m_dspOff == 1 && m_clock.Alive(), g_params.scene));
}

void CMic::FocusBand(std::uint8_t item) {
  if (item > ITEM_LOW_PASS) return;
  SelectPanelSlot(item);
  if (!IsBand(item)) return;
  CWnd* gain = GetDlgItem(g_idGain[item]);
  if (gain == nullptr) return;
  ::SetFocus(gain->m_hWnd);
  gain->SendMessage(EM_SETSEL, 0, -1);
}

void CMic::ShowMixStates() {
  const std::uint8_t states[] = {m_mixOn[4][0], m_mixOn[4][1], m_mixOn[5][0], m_mixOn[5][1]};
  for (std::size_t i = 0; i < m_mixBox.size(); ++i) {
    if (states[i] == 0) m_mixBox[i].SetCheck(BST_UNCHECKED);
    if (states[i] == 1) m_mixBox[i].SetCheck(BST_CHECKED);
  }
}
