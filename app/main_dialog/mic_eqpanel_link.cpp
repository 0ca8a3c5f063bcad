// Where the views meet the EQ response panel: the panel shows the current channel's filter
// slots and the selected one.
#include <cstdint>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/mic.h"
#include "eqpanel/band_slot.h"

namespace {

// The two words of a FilterRecord as they lie in memory.
int LowHigh(std::uint16_t low, std::uint16_t high) {
  return static_cast<int>(static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16);
}

}  // namespace

void CMic::HandBandToPanel(int slot) {
  if (slot < 0 || slot >= FILTER_SLOT_COUNT) return;
  const ChannelRecord& channel = g_params.ch[g_curChannel];
  const FilterRecord& f = channel.filter[slot];
  m_eqPanel.SetBand(slot, channel.eqBypass, LowHigh(f.kind, f.freq),
                    LowHigh(f.q, static_cast<std::uint16_t>(f.gain)), g_curChannel);
}

void CMic::SelectPanelSlot(int slot) {
  if (slot < 0 || slot >= FILTER_SLOT_COUNT) return;
  // The selected slot pulses and fades its fill in, as after a press in the panel itself.
  m_eqPanel.m_selected = slot;
  EqBandSlot& band = m_eqPanel.m_bands[slot];
  band.pulseOn = 1;
  band.pulseTick = ::GetTickCount();
  band.pulseState = 1;
  band.fadeState = EQ_FADE_IN_REQUESTED;
}
