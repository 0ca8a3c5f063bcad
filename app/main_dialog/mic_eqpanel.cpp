// The console's side of the EQ panel's notices: a drag step goes into the parameter image (and
// the linked partner) and out to the amplifier; a selection changes only what is selected.
#include <cmath>
#include <cstdint>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "eqpanel/band_slot.h"

namespace {

constexpr int kBandSlots = EQ_BAND_COUNT;  // slots 0-9; 10 and 11 are the crossovers
// The lowest frequency the panel reports for a crossover; the image's range starts at 20 Hz.
constexpr std::uint16_t kPanelLowestHz = 19;
constexpr std::uint16_t kHighPassLowestHz = 20;
// The panel's place in the dialog's client area: from (7, 11) to 225 pixels short of the right
// edge and down to 244.
constexpr int kPanelLeft = 7;
constexpr int kPanelTop = 11;
constexpr int kPanelRightMargin = 225;
constexpr int kPanelBottom = 244;
constexpr UINT_PTR kPanelTimer = 1;
constexpr UINT kPanelPeriodMs = 50;

}  // namespace

void CMic::CreateEqPanel() {
  RECT client;
  GetClientRect(&client);
  const RECT rect{kPanelLeft, kPanelTop, client.right - kPanelRightMargin, kPanelBottom};
  m_eqPanel.BindSlopeCoding(&g_threeSlope);
  m_eqPanel.Create(this, rect);
  m_eqPanel.Redraw();
  m_eqPanel.SetTimer(kPanelTimer, kPanelPeriodMs);
}

LRESULT CMic::OnEqBandChanged(WPARAM wParam, LPARAM lParam) {
  const auto* slot = reinterpret_cast<const EqBandSlot*>(wParam);
  const auto* record = reinterpret_cast<const EqPeqRecord*>(lParam);
  if (slot == nullptr || record == nullptr) return 0;
  m_curBand = slot->index;
  const int index = slot->index;
  if (index < 0 || index > SLOT_LOW_PASS) return 0;

  ChannelRecord& channel = g_params.ch[g_curChannel];
  FilterRecord& filter = channel.filter[index];
  filter.freq = record->freq;
  if (index < kBandSlots) {
    // The panel's values are whole steps of 0.1 held in single precision; rounding (not
    // truncating) keeps a value stored a hair below its step from losing 0.1.
    filter.gain = static_cast<std::int16_t>(std::lround(slot->gain * 10.0f));
    filter.q = static_cast<std::uint16_t>(std::lround(slot->q * 10.0f));
  } else {
    filter.kind = index == SLOT_HIGH_PASS ? FILTER_HIGH_PASS : FILTER_LOW_PASS;
    filter.gain = 0;
    if (index == SLOT_HIGH_PASS && filter.freq == kPanelLowestHz) filter.freq = kHighPassLowestHz;
  }
  if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[index] = filter;
  if (index < kBandSlots) {
    const auto band = static_cast<std::uint8_t>(index);
    ShowBandFreq(band);
    SetSliderPos(band);
    ShowGainText(band);
    ShowBandQ(band);
  } else {
    ShowCrossoverFreqs();
  }
  QueueBandFrameLinked(index);
  return 0;
}

LRESULT CMic::OnEqBandCleared(WPARAM, LPARAM) {
  m_curBand = 0;
  return 0;
}

LRESULT CMic::OnEqBandSelected(WPARAM wParam, LPARAM) {
  const auto* selected = reinterpret_cast<const int*>(wParam);
  if (selected == nullptr) return 0;
  m_curBand = *selected;
  if (*selected == -1) return 0;
  if (*selected < 0 || *selected > SLOT_LOW_PASS) {
    m_curBand = 0;
    return 0;
  }
  // The slot's edit takes the focus and a band's number is marked; the panel's own selection
  // stays as the press made it (going through FocusBand would restart the fill's fade-in).
  FocusEditOfControl(g_idItemCtrl[*selected]);
  SelectByControl(g_idItemCtrl[*selected], SELECT_ITEM_ONLY);
  return 0;
}
