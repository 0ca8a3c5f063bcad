// The amplifier's frame protocol: command codes, frame forms and the product constants that
// the console and the emulated amplifier share. Every value that crosses the wire is named here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// --- The USB bridge ------------------------------------------------------------------------
inline constexpr std::uint16_t HID_VENDOR_ID = 0x1A86;
inline constexpr std::uint16_t HID_PRODUCT_ID = 0xE010;
// Matched in the upper-cased interface path.
inline constexpr char HID_PATH_MATCH[] = "1A86&PID_E010";

inline constexpr std::size_t HID_REPORT_SIZE = 33;    // report id, payload length, payload
inline constexpr std::size_t HID_REPORT_LENGTH_AT = 1;
inline constexpr std::size_t HID_REPORT_PAYLOAD_AT = 2;
inline constexpr std::size_t HID_MAX_PAYLOAD = HID_REPORT_SIZE - HID_REPORT_PAYLOAD_AT;
// The most payload a report's length byte can state (it is one byte); a report carries only
// HID_MAX_PAYLOAD of them, but a reader must hold whatever the byte says.
inline constexpr std::size_t HID_MAX_STATED_PAYLOAD = std::numeric_limits<std::uint8_t>::max();
// The bridge chip's fixed configuration report, sent once after every opening.
inline constexpr std::array<std::uint8_t, 6> BRIDGE_CONFIG_PREFIX = {0x00, 0xFF, 0xC7, 0x83, 0xCC, 0x30};

// --- Frames ---------------------------------------------------------------------------------
inline constexpr std::uint8_t FRAME_HEAD0 = 0x55;
inline constexpr std::uint8_t FRAME_HEAD1 = 0xAA;
inline constexpr std::uint8_t FRAME_END = 0x16;

inline constexpr std::size_t SHORT_FRAME_LEN = 6;
inline constexpr std::size_t HEARTBEAT_FRAME_LEN = 8;
inline constexpr std::size_t CMD_FRAME_LEN = 10;
inline constexpr std::size_t BAND_FRAME_LEN = 16;
inline constexpr std::size_t PARAM_IMAGE_SIZE = 704;
inline constexpr std::size_t IMAGE_FRAME_LEN = 711;  // head, 16-bit length, image, sum, end
inline constexpr std::size_t TX_BUF_SIZE = 1024;

// The three bytes that identify the amplifier model in the heartbeat and its reply.
inline constexpr std::array<std::uint8_t, 3> DEVICE_SIGNATURE = {0x4B, 0x35, 0x32};
// The four-letter model prefix at bytes 4-7 of the version reply.
inline constexpr std::array<char, 4> MODEL_PREFIX = {'K', 'S', 'V', '5'};

// Version replies come in two lengths (version texts of 28 and 23 characters, plus 6).
inline constexpr std::size_t VERSION_REPLY_LONG = 34;
inline constexpr std::size_t VERSION_REPLY_SHORT = 29;
inline constexpr std::uint8_t REPLY_VERSION = 0x56;  // 'V'
inline constexpr std::size_t VERSION_MODEL_CODE_OFFSET = 12;
// The request for the version reply rides in a heartbeat-form frame: 55 AA 08 13 FF FF 56 00.
inline constexpr std::array<std::uint8_t, 4> VERSION_REQUEST_TAIL = {0xFF, 0xFF, REPLY_VERSION, 0x00};

// Reply lengths as the amplifier sends them.
inline constexpr std::size_t PROBE_REPLY_LEN = 6;
inline constexpr std::size_t SHORT_LEVEL_REPLY_LEN = 6;
inline constexpr std::size_t STATUS_REPLY_LEN = 8;  // heartbeat, gate, level and mixer replies
inline constexpr std::size_t NAV_REPLY_LEN = 17;
inline constexpr int NAV_SETTING_COUNT = 10;

// --- Commands -------------------------------------------------------------------------------
enum : std::uint8_t {
  CMD_SET_BAND = 0x10,
  CMD_PROBE = 0x12,
  CMD_HEARTBEAT = 0x13,
  CMD_READ_NAV = 0x67,
  CMD_SET_MIX = 0x68,
  CMD_SET_NAV = 0x69,
  CMD_READ_LEVEL = 0x6A,
  CMD_SET_GATE = 0x70,
  CMD_READ_GATE = 0x71,
  CMD_FACTORY_RESET = 0x77,
  CMD_READ_IMAGE = 0x88,
  CMD_CLOSE = 0x99,
  CMD_SET_DELAY = 0xA3,
  CMD_SET_LEVEL = 0xA4,
  CMD_SET_PHASE = 0xA5,
  CMD_SET_EQ_BYPASS = 0xAB,
  CMD_RESET_EQ = 0xAC,
  CMD_SET_MASTER_LEVEL = 0xAE,
  CMD_SAVE_SCENE = 0xB3,
  CMD_RECALL_SCENE = 0xB4,
  CMD_LINK_COPY = 0xB5,
  CMD_SET_OUTPUT = 0xB7,
  CMD_SET_MASTER_OUTPUT = 0xB8,
  CMD_UNLINK = 0xBA,
  CMD_SET_EQ_BYPASS_PAIR = 0xBC,
  CMD_SET_LEVEL_PAIR = 0xC0,
  CMD_RESET_EQ_PAIR = 0xC5,
  CMD_SET_BAND_PAIR1 = 0xD1,
  CMD_SET_BAND_PAIR2 = 0xD2,
  CMD_SET_BAND_PAIR3 = 0xD3,
  CMD_BUTTON3 = 0xD4,
};

// Scene slots and genre presets as CMD_RECALL_SCENE numbers them.
inline constexpr int SCENE_SLOT_COUNT = 6;
inline constexpr int GENRE_PRESET_FIRST = 16;
inline constexpr int GENRE_PRESET_COUNT = 8;

// The amplifier's model codes and whether each offers three crossover slopes.
struct ModelCode {
  const char* code;  // compared over its own length at VERSION_MODEL_CODE_OFFSET
  std::uint8_t threeSlope;
};
inline constexpr std::array<ModelCode, 9> MODEL_CODES = {{
    {"TQ2561", 0}, {"TQ2562", 1}, {"TQ2563", 1}, {"TQ2568", 1}, {"TQ2569", 1},
    {"TQ258", 1}, {"TQ259", 1}, {"TQ375", 1}, {"TQ3796", 1},
}};
