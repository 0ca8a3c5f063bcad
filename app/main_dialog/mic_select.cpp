// The handlers that choose what is shown and take values from the mouse: the channel buttons
// and tabs, the EQ sliders and faders while dragged, the crossover and delay-unit combos and
// the input filter of the Q edits.
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/rules/view_text.h"
#include "res/resource.h"

namespace {

// The fader path's pair frame for a linked level: (pair, channel byte).
struct PairBytes {
  int pair;
  int channel;
};
// Pair is the 1-based number of the linked pair, f / 2 + 1. Faders 0 to 3 name their pair's even
// channel whichever side moved, so fader 3 gives {2, 2}; faders 4 and 5 name themselves, so the
// row can't be computed as f & ~1.
constexpr PairBytes kFaderLevelPair[CHANNEL_COUNT] = {{1, 0}, {1, 0}, {2, 2}, {2, 2}, {3, 4}, {3, 5}};

// With three slopes a type code is family * 3 + slope, so codes run from 0 to 8: code 7 is family
// 2, slope 1.
constexpr int kCrossoverSlopes = 3;
constexpr std::uint16_t kThreeSlopeCodeMax = 8;
constexpr std::size_t kQTextMax = 4;

// Ties a combo to the filter slot and kind it writes, and to the frequency edit that takes the
// focus when the combo changes. Family and slope combos of one crossover share slot, kind and
// edit.
struct CrossoverCombo {
  int slot;
  std::uint16_t kind;
  int edit;
  int combo;
};
constexpr CrossoverCombo kHpFamily{SLOT_HIGH_PASS, FILTER_HIGH_PASS, IDC_XOVER_HP_FREQ, IDC_XOVER_HP_FAMILY};
constexpr CrossoverCombo kLpFamily{SLOT_LOW_PASS, FILTER_LOW_PASS, IDC_XOVER_LP_FREQ, IDC_XOVER_LP_FAMILY};
constexpr CrossoverCombo kHpSlope{SLOT_HIGH_PASS, FILTER_HIGH_PASS, IDC_XOVER_HP_FREQ, IDC_XOVER_HP_SLOPE};
constexpr CrossoverCombo kLpSlope{SLOT_LOW_PASS, FILTER_LOW_PASS, IDC_XOVER_LP_FREQ, IDC_XOVER_LP_SLOPE};

}  // namespace

// A channel outside the range, such as the -1 of a failed IndexOf, changes nothing. g_curChannel
// must be set first, because ShowChannelButtons reads it to decide which buttons and tabs to
// light.
void CMic::ShowChannelByButton(int channel) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  g_curChannel = channel;
  ShowChannel(channel);
  ShowChannelButtons();
  FocusBand(static_cast<std::uint8_t>(m_curBand));
  SelectByControl(g_idFader[channel], SELECT_ITEM_ONLY);
}

void CMic::OnBnClickedCh(UINT id) { ShowChannelByButton(IndexOf(g_idChannel, static_cast<int>(id))); }

void CMic::OnLButtonDown(UINT /*flags*/, CPoint point) {
  UpdateData(TRUE);
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    if (!::PtInRect(&m_tabRect[c], point)) continue;
    if (CWnd* delay = GetDlgItem(g_idDelay[c])) ::SetFocus(delay->m_hWnd);
    ShowChannelByButton(c);
  }
  UpdateData(FALSE);
}

// Handles both the EQ sliders, whose posted position is used, and the faders, which are found by
// their index in g_idFader. An id in neither group falls through and changes nothing.
LRESULT CMic::OnSliderMoved(WPARAM idParam, LPARAM position) {
  const int id = static_cast<int>(idParam);
  if (id >= IDC_EQ_SLIDER_0 && id <= IDC_EQ_SLIDER_9) {
    const int band = id - IDC_EQ_SLIDER_0;
    FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
    // Positions grow downwards while gain grows upwards: if m_sliderZero were 120, position 100
    // would store a gain of 20.
    filter.gain = static_cast<std::int16_t>(m_sliderZero - static_cast<int>(position));
    SetSliderPos(static_cast<std::uint8_t>(band));
    // The partner takes the record before the frame is built, so that the pair frame and the
    // partner's image agree.
    if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[band] = filter;
    SelectBandAndSend(static_cast<std::uint8_t>(band));
    if (CWnd* gain = GetDlgItem(g_idGain[band])) {
      ::SetFocus(gain->m_hWnd);
      // Selects the whole text, so that typing replaces the gain.
      gain->SendMessage(EM_SETSEL, 0, -1);
    }
    return 0;
  }
  const int f = IndexOf(g_idFader, id);
  if (f >= 0 && f < CHANNEL_COUNT) {
    // The fader's own position: it may already be further along than the posted one.
    ChannelRecord& ch = g_params.ch[f];
    // Levels are stored with the opposite sign to the fader's position: position 30 becomes level
    // -30.
    ch.level = static_cast<std::int16_t>(-m_fader[f].GetPos());
    ShowGainText(static_cast<std::uint8_t>(FIRST_FADER_ITEM + f));
    if (m_linkLR == 0) {
      QueueLevel(f);
      return 0;
    }
    // Flipping the lowest bit gives the other side of the pair: 2 and 3 swap, as do 4 and 5.
    const int partner = f ^ 1;
    g_params.ch[partner].level = ch.level;
    m_fader[partner].SetPosition(m_fader[f].GetPos());
    QueueLevelPair(kFaderLevelPair[f].pair, kFaderLevelPair[f].channel);
    ShowGainText(static_cast<std::uint8_t>(FIRST_FADER_ITEM + partner));
    return 0;
  }
  // The entry after the last channel's fader is the master, which has no partner and so ignores
  // the link.
  if (f == CHANNEL_COUNT) {
    if (CWnd* edit = GetDlgItem(IDC_LEVEL_MASTER)) ::SetFocus(edit->m_hWnd);
    g_params.masterLevel = static_cast<std::int16_t>(-m_fader[CHANNEL_COUNT].GetPos());
    ShowGainText(MASTER_FADER_ITEM);
    QueueMasterLevel();
  }
  return 0;
}

// Takes only the band number, so the caller must have stored the new values in g_params first.
// UpdateWindow paints the pending changes at once instead of leaving them until the message queue
// is idle.
void CMic::SelectBandAndSend(std::uint8_t band) {
  ShowGainText(band);
  UpdateWindow();
  HandBandToPanel(band);
  m_curBand = band;
  FocusBand(band);
  QueueBandFrameLinked(band);
}

namespace {

// Stores a crossover type code in the shown channel's slot, and the partner's while linked.
void StoreCrossoverCode(const CrossoverCombo& c, std::uint16_t code, bool linked) {
  // The shown channel comes first, so that leaving the loop after one pass spares the partner when
  // there is no link.
  for (int ch : {g_curChannel, g_curChannel ^ 1}) {
    FilterRecord& f = g_params.ch[ch].filter[c.slot];
    // In a crossover slot q holds the type code, not a Q value.
    f.q = code;
    f.kind = c.kind;
    f.gain = 0;
    if (!linked) break;
  }
}

}  // namespace

void CMic::OnCbnSelchangeHpFamily() {
  const CrossoverCombo& c = kHpFamily;
  if (CWnd* edit = GetDlgItem(c.edit)) ::SetFocus(edit->m_hWnd);
  auto* combo = GetDlgItemAs<CComboBox>(c.combo);
  if (combo == nullptr) return;
  const int s = combo->GetCurSel();
  const std::uint16_t stored = g_params.ch[g_curChannel].filter[c.slot].q;
  std::uint16_t code = stored;
  if (g_threeSlope != 0) {
    // Changes the family and keeps the slope: stored 7 with family 0 chosen gives 0 * 3 + 7 % 3 =
    // 1. A stored code above 8, or no selection, leaves the code as it was.
    if (stored <= kThreeSlopeCodeMax && s >= 0) code = static_cast<std::uint16_t>(s * kCrossoverSlopes + stored % kCrossoverSlopes);
  } else if (s >= 0 && s <= 2) {
    code = static_cast<std::uint16_t>(s);
  }
  // The high-pass family sends its frame even when unchanged.
  StoreCrossoverCode(c, code, m_linkLR != 0);
  SendCrossoversToPanel();
  QueueBandFrameLinked(c.slot);
}

void CMic::OnCbnSelchangeLpFamily() {
  const CrossoverCombo& c = kLpFamily;
  if (CWnd* edit = GetDlgItem(c.edit)) ::SetFocus(edit->m_hWnd);
  auto* combo = GetDlgItemAs<CComboBox>(c.combo);
  if (combo == nullptr) return;
  const int s = combo->GetCurSel();
  if (s < 0) return;  // nothing selected: no family to take
  const std::uint16_t stored = g_params.ch[g_curChannel].filter[c.slot].q;
  std::uint16_t code = static_cast<std::uint16_t>(s);
  if (g_threeSlope != 0) {
    // Stored 4 with family 2 chosen gives 2 * 3 + 1 = 7; a stored code above 8 is kept, and the
    // comparison below then ends the handler.
    code = stored <= kThreeSlopeCodeMax ? static_cast<std::uint16_t>(s * kCrossoverSlopes + stored % kCrossoverSlopes) : stored;
  }
  if (code == stored) return;
  StoreCrossoverCode(c, code, m_linkLR != 0);
  SendCrossoversToPanel();
  QueueBandFrameLinked(c.slot);
}

namespace {

// Replaces the slope within the family: stored 7 with slope 0 gives 7 / 3 * 3 + 0 = 6. Returning
// the stored code tells the caller that there is nothing to store or send.
std::uint16_t SlopeCode(std::uint16_t stored, int s) {
  if (g_threeSlope == 0 || s < 0 || stored > kThreeSlopeCodeMax) return stored;
  return static_cast<std::uint16_t>(stored / kCrossoverSlopes * kCrossoverSlopes + s);
}

}  // namespace

void CMic::ChangeCrossoverSlope(int slot) {
  const CrossoverCombo& c = slot == SLOT_HIGH_PASS ? kHpSlope : kLpSlope;
  if (CWnd* edit = GetDlgItem(c.edit)) ::SetFocus(edit->m_hWnd);
  auto* combo = GetDlgItemAs<CComboBox>(c.combo);
  if (combo == nullptr) return;
  const std::uint16_t stored = g_params.ch[g_curChannel].filter[c.slot].q;
  const std::uint16_t code = SlopeCode(stored, combo->GetCurSel());
  if (code == stored) return;
  StoreCrossoverCode(c, code, m_linkLR != 0);
  SendCrossoversToPanel();
  QueueBandFrameLinked(c.slot);
}

void CMic::OnCbnSelchangeHpSlope() { ChangeCrossoverSlope(SLOT_HIGH_PASS); }
void CMic::OnCbnSelchangeLpSlope() { ChangeCrossoverSlope(SLOT_LOW_PASS); }

void CMic::OnCbnSelchangeDelayUnit() {
  UpdateData(TRUE);
  const int s = m_delayUnitCombo.GetCurSel();
  if (s == DELAY_UNIT_MS || s == DELAY_UNIT_CM) {
    g_delayUnit = static_cast<std::uint8_t>(s);
  } else {
    // Without a usable selection the list is rebuilt and the unit falls back to milliseconds.
    // SetCurSel raises no CBN_SELCHANGE, so this handler isn't entered again.
    g_delayUnit = DELAY_UNIT_MS;
    m_delayUnitCombo.ResetContent();
    m_delayUnitCombo.AddString(L"毫秒");
    m_delayUnitCombo.AddString(L"厘米");
    m_delayUnitCombo.SetCurSel(0);
  }
  UpdateData(FALSE);
  // Only the display changes with the unit; no delay is stored or sent here.
  ShowAllDelays();
}

// Mends one fault per pass and leaves the rest to the notice raised by its own SetWindowText.
// "1.2.3" becomes "1.23", and a letter is removed in the same way.
void CMic::OnEnUpdateQ(UINT id) {
  const int band = IndexOf(g_idQ, static_cast<int>(id));
  if (band < 0) return;
  CEdit& edit = m_qEdit[static_cast<std::size_t>(band)];
  if (edit.m_hWnd == nullptr) return;
  std::wstring text = edit.GetWindowText();
  // Setting the text raises this notice again, which then sees the mended text.
  const std::size_t firstDot = text.find(L'.');
  if (firstDot != std::wstring::npos) {
    const std::size_t secondDot = text.find(L'.', firstDot + 1);
    if (secondDot != std::wstring::npos) {
      text.erase(secondDot, 1);
      edit.SetWindowText(text);
      return;
    }
  }
  const std::size_t bad = text.find_first_not_of(L".0123456789");
  if (bad != std::wstring::npos) {
    text.erase(bad, 1);
    edit.SetWindowText(text);
    return;
  }
  // Keeps the last three digits, with one after the dot: "12.34" becomes "1234", then "234", then
  // "23.4". The result has four characters, so the nested notice stops here. More than four
  // characters leave at least four without the dot, so size() - 3 can't wrap.
  if (text.size() > kQTextMax) {
    if (firstDot != std::wstring::npos) text.erase(firstDot, 1);
    const std::wstring last = text.substr(text.size() - 3);
    edit.SetWindowText(last.substr(0, 2) + L"." + last.substr(2));
  }
  // A position beyond the text is taken as its end, so the caret goes behind the last character
  // even when the text is shorter.
  edit.SetSel(static_cast<int>(kQTextMax), static_cast<int>(kQTextMax));
}
