// Value entry: the commit operations that take a value stepped or read back by the editing
// rules (app/rules/edit_rules.h), store it in g_params (and the linked partner), refresh the views
// and queue the amplifier's frame.
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/rules/edit_rules.h"
#include "app/main_dialog/mic.h"
#include "res/resource.h"

namespace {

// The partner's pair frame for a keyboard level change: (pair, channel byte).
struct PairBytes {
  int pair;
  int channel;
};
constexpr PairBytes kKeyboardLevelPair[CHANNEL_COUNT] = {{1, 0}, {1, 0}, {2, 2}, {2, 2}, {3, 5}, {3, 4}};

// The rest of a band frequency or Q commit once the band holds its new value: the linked partner
// takes the whole band, the image is sanitised, the value's text and the panel show the result,
// and the band's frame is queued (the pair frame while linked).
void FinishBandCommit(CMic& dialog, std::uint8_t band, void (CMic::*showValue)(std::uint8_t)) {
  const FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  if (dialog.m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[band] = filter;
  SanitizeImage(g_params, g_imageModes, dialog.m_mixOn);
  (dialog.*showValue)(band);
  dialog.HandBandToPanel(band);
  if (dialog.m_linkLR != 0) {
    dialog.QueueBandFrameLinked(band);
  } else {
    dialog.QueueBandFrame(band);
  }
}

}  // namespace

void CMic::CommitBandFreq(std::uint8_t band, std::wstring /*text*/, int mode) {
  if (band >= EQ_BAND_COUNT) return;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  filter.freq = SteppedBandFreq(filter.freq, mode);
  FinishBandCommit(*this, band, &CMic::ShowBandFreq);
}

void CMic::CommitBandQ(std::uint8_t band, std::wstring text, int mode) {
  if (band >= EQ_BAND_COUNT || !IsCommitMode(mode)) return;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  filter.q = SteppedBandQ(text, mode);
  FinishBandCommit(*this, band, &CMic::ShowBandQ);
}

void CMic::CommitBandGain(std::uint8_t band, std::wstring text, int mode) {
  if (band >= EQ_BAND_COUNT || !IsCommitMode(mode)) return;
  FilterRecord& filter = g_params.ch[g_curChannel].filter[band];
  filter.gain = SteppedBandGain(text, mode);
  if (m_linkLR != 0) {
    g_params.ch[g_curChannel ^ 1].filter[band] = filter;
    SanitizeImage(g_params, g_imageModes, m_mixOn);
    ShowBandQ(band);
    ShowGainText(band);
    SetSliderPos(band);
    HandBandToPanel(band);
    QueueBandFrameLinked(band);
  } else {
    ShowGainText(band);
    SetSliderPos(band);
    HandBandToPanel(band);
    QueueBandFrame(band);
  }
}

void CMic::CommitLevel(std::uint8_t item, std::wstring text, int mode) {
  if (item < FIRST_FADER_ITEM || item > MASTER_FADER_ITEM || !IsCommitMode(mode)) return;
  const std::int16_t level = SteppedLevel(text, mode, item == MASTER_FADER_ITEM);
  if (item == MASTER_FADER_ITEM) {
    g_params.masterLevel = level;
    ShowGainText(item);
    SetSliderPos(item);
    QueueMasterLevel();
    return;
  }
  const int channel = item - FIRST_FADER_ITEM;
  g_params.ch[channel].level = level;
  ShowGainText(item);
  SetSliderPos(item);
  if (m_linkLR == 0) {
    QueueLevel(channel);
    return;
  }
  // Linked, the pair frame sets both channels; the single-channel frame it stood in for would
  // only go out ahead of it.
  const int partner = channel ^ 1;
  g_params.ch[partner].level = level;
  ShowGainText(static_cast<std::uint8_t>(FIRST_FADER_ITEM + partner));
  SetSliderPos(static_cast<std::uint8_t>(FIRST_FADER_ITEM + partner));
  QueueLevelPair(kKeyboardLevelPair[channel].pair, kKeyboardLevelPair[channel].channel);
}

void CMic::CommitLevelEdit(int mode, int edit) {
  if (edit < 0 || edit >= FADER_COUNT) return;
  CommitLevel(static_cast<std::uint8_t>(edit + FIRST_FADER_ITEM), GetDlgItemText(g_idLevel[edit]), mode);
}

void CMic::CommitDelay(std::uint8_t channel, std::wstring text, std::uint8_t mode) {
  if (channel >= CHANNEL_COUNT) return;
  g_params.ch[channel].delay = SteppedDelay(g_params.ch[channel].delay, text, mode, g_delayUnit);
  ShowDelay(channel);
  QueueDelay(channel);
}

std::uint16_t CMic::CommitCrossover(std::uint8_t slot, int mode, int fromText) {
  if (slot != SLOT_HIGH_PASS && slot != SLOT_LOW_PASS) return 0;
  std::uint16_t f = 0;
  if (fromText == CROSSOVER_STEP) {
    f = SteppedCrossover(g_params.ch[g_curChannel].filter[slot].freq, mode);
  } else if (fromText == CROSSOVER_FROM_TEXT) {
    f = TypedCrossover(GetDlgItemText(slot == SLOT_HIGH_PASS ? IDC_XOVER_HP_FREQ : IDC_XOVER_LP_FREQ));
  } else {
    return 0;
  }

  FilterRecord& filter = g_params.ch[g_curChannel].filter[slot];
  filter.freq = f;
  filter.kind = slot == SLOT_HIGH_PASS ? FILTER_HIGH_PASS : FILTER_LOW_PASS;
  filter.gain = 0;
  HandBandToPanel(slot);
  if (m_linkLR != 0) g_params.ch[g_curChannel ^ 1].filter[slot] = filter;
  if (slot == SLOT_LOW_PASS) SanitizeImage(g_params, g_imageModes, m_mixOn);
  QueueBandFrameLinked(slot);
  ShowCrossoverFreqs();
  return f;
}
