// The main dialog's controls by role. The console addresses its controls through these tables,
// always in this order; channels in the order of the parameter image's channel records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/param_image.h"

constexpr int FADER_COUNT = 7;  // six channels and the master

// View items: 0-9 the bands of the shown channel, 10 and 11 its crossovers, 15-20 the channel
// faders, 21 the master fader.
constexpr std::uint8_t ITEM_HIGH_PASS = 10;
constexpr std::uint8_t ITEM_LOW_PASS = 11;
constexpr std::uint8_t FIRST_FADER_ITEM = 15;
constexpr std::uint8_t MASTER_FADER_ITEM = 21;

// The band-number labels; the last entry repeats, so eleven entries.
extern const std::array<int, 11> g_idBandNo;
// Items 0-9 the EQ sliders, 10 and 11 the crossover frequency edits.
extern const std::array<int, 12> g_idItemCtrl;
extern const std::array<int, FADER_COUNT> g_idFader;
extern const std::array<int, EQ_BAND_COUNT> g_idGain;
extern const std::array<int, EQ_BAND_COUNT> g_idQ;
extern const std::array<int, EQ_BAND_COUNT> g_idFreq;
extern const std::array<int, FADER_COUNT> g_idLevel;
extern const std::array<int, CHANNEL_COUNT> g_idDelay;
extern const std::array<int, 2> g_idXoverFreq;
extern const std::array<int, FADER_COUNT> g_idOutput;
extern const std::array<int, 4> g_idMixBox;
extern const std::array<int, CHANNEL_COUNT> g_idPhase;
extern const std::array<int, CHANNEL_COUNT> g_idChannel;
// Per channel: the unchecked picture, then the checked one.
extern const std::array<int, 2 * CHANNEL_COUNT> g_chButtonBitmaps;

// The index of id among the first count entries of a table, or -1.
int IndexOfId(const int* table, std::size_t count, int id);
template <std::size_t N>
int IndexOf(const std::array<int, N>& table, int id) {
  return IndexOfId(table.data(), N, id);
}
