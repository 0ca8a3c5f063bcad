/*
 * Maps a control's role, given by its position in a table, to its dialog id, and back again
 * through a linear search. Each position carries meaning, such as a band, a channel or a view
 * item, so reordering entries redirects edits to another target without any compile error. The
 * tables are constant and hold plain ids.
 */
#include "app/main_dialog/control_ids.h"

#include "res/resource.h"

// Positions 9 and 10 hold the same id, so a search for it yields 9.
const std::array<int, 11> g_idBandNo = {
    IDC_BAND_NO_0, IDC_BAND_NO_1, IDC_BAND_NO_2, IDC_BAND_NO_3, IDC_BAND_NO_4, IDC_BAND_NO_5,
    IDC_BAND_NO_6, IDC_BAND_NO_7, IDC_BAND_NO_8, IDC_BAND_NO_9, IDC_BAND_NO_9};

// The last two ids also stand in g_idXoverFreq, at the item number less 10: item 11 is entry 1
// there.
const std::array<int, 12> g_idItemCtrl = {
    IDC_EQ_SLIDER_0, IDC_EQ_SLIDER_1, IDC_EQ_SLIDER_2, IDC_EQ_SLIDER_3,   IDC_EQ_SLIDER_4,
    IDC_EQ_SLIDER_5, IDC_EQ_SLIDER_6, IDC_EQ_SLIDER_7, IDC_EQ_SLIDER_8,   IDC_EQ_SLIDER_9,
    IDC_XOVER_HP_FREQ, IDC_XOVER_LP_FREQ};

// The master comes last, at 6, which fits the view items: 15 + 6 = 21, MASTER_FADER_ITEM.
const std::array<int, FADER_COUNT> g_idFader = {IDC_FADER_0, IDC_FADER_1, IDC_FADER_2,
                                                IDC_FADER_3, IDC_FADER_4, IDC_FADER_5,
                                                IDC_FADER_MASTER};

const std::array<int, EQ_BAND_COUNT> g_idGain = {
    IDC_BAND_GAIN_0, IDC_BAND_GAIN_1, IDC_BAND_GAIN_2, IDC_BAND_GAIN_3, IDC_BAND_GAIN_4,
    IDC_BAND_GAIN_5, IDC_BAND_GAIN_6, IDC_BAND_GAIN_7, IDC_BAND_GAIN_8, IDC_BAND_GAIN_9};

const std::array<int, EQ_BAND_COUNT> g_idQ = {IDC_BAND_Q_0, IDC_BAND_Q_1, IDC_BAND_Q_2, IDC_BAND_Q_3,
                                           IDC_BAND_Q_4, IDC_BAND_Q_5, IDC_BAND_Q_6, IDC_BAND_Q_7,
                                           IDC_BAND_Q_8, IDC_BAND_Q_9};

const std::array<int, EQ_BAND_COUNT> g_idFreq = {
    IDC_BAND_FREQ_0, IDC_BAND_FREQ_1, IDC_BAND_FREQ_2, IDC_BAND_FREQ_3, IDC_BAND_FREQ_4,
    IDC_BAND_FREQ_5, IDC_BAND_FREQ_6, IDC_BAND_FREQ_7, IDC_BAND_FREQ_8, IDC_BAND_FREQ_9};

const std::array<int, FADER_COUNT> g_idLevel = {IDC_LEVEL_0, IDC_LEVEL_1, IDC_LEVEL_2,
                                                IDC_LEVEL_3, IDC_LEVEL_4, IDC_LEVEL_5,
                                                IDC_LEVEL_MASTER};

const std::array<int, CHANNEL_COUNT> g_idDelay = {IDC_DELAY_0, IDC_DELAY_1, IDC_DELAY_2,
                                                       IDC_DELAY_3, IDC_DELAY_4, IDC_DELAY_5};

const std::array<int, 2> g_idXoverFreq = {IDC_XOVER_HP_FREQ, IDC_XOVER_LP_FREQ};

const std::array<int, FADER_COUNT> g_idOutput = {IDC_OUTPUT_0, IDC_OUTPUT_1, IDC_OUTPUT_2,
                                                 IDC_OUTPUT_3, IDC_OUTPUT_4, IDC_OUTPUT_5,
                                                 IDC_OUTPUT_MASTER};

// The ids do not ascend in this order: the message map's range runs from IDC_MIX_2 to IDC_MIX_1.
// Find a box's position by search, not by subtracting the first id.
const std::array<int, 4> g_idMixBox = {IDC_MIX_0, IDC_MIX_1, IDC_MIX_2, IDC_MIX_3};

const std::array<int, CHANNEL_COUNT> g_idPhase = {IDC_PHASE_0, IDC_PHASE_1, IDC_PHASE_2,
                                                       IDC_PHASE_3, IDC_PHASE_4, IDC_PHASE_5};

const std::array<int, CHANNEL_COUNT> g_idChannel = {IDC_CHANNEL_0, IDC_CHANNEL_1,
                                                         IDC_CHANNEL_2, IDC_CHANNEL_3,
                                                         IDC_CHANNEL_4, IDC_CHANNEL_5};

// Channel c has its pair at 2c and 2c + 1: channel 2 uses entries 4 and 5, the CH3 pictures.
const std::array<int, 2 * CHANNEL_COUNT> g_chButtonBitmaps = {
    IDB_CH1_OFF, IDB_CH1_ON, IDB_CH2_OFF, IDB_CH2_ON, IDB_CH3_OFF, IDB_CH3_ON,
    IDB_CH4_OFF, IDB_CH4_ON, IDB_CH5_OFF, IDB_CH5_ON, IDB_CH6_OFF, IDB_CH6_ON};

// Returns the first match, and -1 when the id is absent or count is 0, so test the result before
// indexing with it. count must not exceed the table's length.
int IndexOfId(const int* table, std::size_t count, int id) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i] == id) return static_cast<int>(i);
  }
  return -1;
}
