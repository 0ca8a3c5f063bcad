// Where each field sits in the console's frames: the builders write them here and the
// emulated amplifier reads them from here. Offsets count from the frame's first byte (0x55).
#pragma once

#include <cstddef>

#include "device/protocol.h"

// Every frame but the image frame: the length byte and the command.
inline constexpr std::size_t FRAME_LEN_AT = 2;
inline constexpr std::size_t FRAME_CMD_AT = 3;

// Short frame: two tail bytes 00 FF, or in the summed form the sum of bytes 0-3.
inline constexpr std::size_t SHORT_TAIL_AT = 4;
inline constexpr std::size_t SHORT_SUM_AT = 4;

// Heartbeat: the device signature, then one tail byte.
inline constexpr std::size_t HEARTBEAT_SIGNATURE_AT = 4;
inline constexpr std::size_t HEARTBEAT_TAIL_AT = 7;

// Command frame: two parameters, a 16-bit value (or two single bytes), the sum of bytes 0-7.
inline constexpr std::size_t CMD_P1_AT = 4;
inline constexpr std::size_t CMD_P2_AT = 5;
inline constexpr std::size_t CMD_VALUE_AT = 6;
inline constexpr std::size_t CMD_SUM_AT = 8;

// Band frame: slot, channel, the filter record's four words, the sum of bytes 0-13.
inline constexpr std::size_t BAND_SLOT_AT = 4;
inline constexpr std::size_t BAND_CHANNEL_AT = 5;
inline constexpr std::size_t BAND_KIND_AT = 6;
inline constexpr std::size_t BAND_FREQ_AT = 8;
inline constexpr std::size_t BAND_Q_AT = 10;
inline constexpr std::size_t BAND_GAIN_AT = 12;
inline constexpr std::size_t BAND_SUM_AT = 14;

// Image frame: a 16-bit payload length where other frames have their length and command bytes,
// the image, the sum of everything before it, and FRAME_END.
inline constexpr std::size_t IMAGE_LEN_AT = 2;
inline constexpr std::size_t IMAGE_AT = 4;
inline constexpr std::size_t IMAGE_SUM_AT = IMAGE_AT + PARAM_IMAGE_SIZE;
inline constexpr std::size_t IMAGE_END_AT = IMAGE_SUM_AT + 2;

static_assert(SHORT_SUM_AT + 2 == SHORT_FRAME_LEN);
static_assert(HEARTBEAT_TAIL_AT + 1 == HEARTBEAT_FRAME_LEN);
static_assert(CMD_SUM_AT + 2 == CMD_FRAME_LEN);
static_assert(BAND_SUM_AT + 2 == BAND_FRAME_LEN);
static_assert(IMAGE_END_AT + 1 == IMAGE_FRAME_LEN);
