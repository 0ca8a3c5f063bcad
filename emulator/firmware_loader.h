// The amplifier's firmware loader: woken by its hello, it takes the file header behind its
// write marker and then the payload, block by block, acknowledging each block it keeps. While
// it runs it takes every report for itself; once the last block is in, the amplifier speaks the
// frame protocol again.
//
// This emulated loader learns the payload length from header bytes 0-3 (32-bit, little-endian):
// it needs it to tell where the last, shorter block ends. The console treats the header as
// opaque bytes, so test files put the length there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/firmware_file.h"

inline constexpr std::size_t LOADER_HEADER_REPORT = LOADER_WRITE_MARKER.size() + FW_HEADER_SIZE;

class FirmwareLoader {
 public:
  // Takes one output report's payload when the loader wants it (returns true; its answer, if
  // any, is appended to reply); false leaves the report to the frame protocol.
  bool OnReport(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply);

  bool Running() const { return state_ != State::Idle; }
  // The header and payload of the last download that completed, as one file.
  const std::vector<std::uint8_t>& Downloaded() const { return downloaded_; }
  std::size_t CompletedDownloads() const { return completed_; }
  std::size_t BlocksAcknowledged() const { return acks_; }
  std::size_t HellosSeen() const { return hellos_; }

  // --- Faults -------------------------------------------------------------------------------
  void SetIgnoresHello(bool on) { ignoreHello_ = on; }
  void SetIgnoresHeader(bool on) { ignoreHeader_ = on; }
  // Block index (0-based) is thrown away unacknowledged the next times times it arrives.
  void DropBlock(std::size_t index, std::size_t times) {
    dropBlock_ = index;
    dropTimes_ = times;
  }

 private:
  enum class State : std::uint8_t { Idle, WaitHeader, Blocks };

  bool IsHello(const std::uint8_t* payload, std::size_t length) const;
  void Complete();
  void TakeBlockBytes(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply);

  State state_ = State::Idle;
  std::array<std::uint8_t, FW_HEADER_SIZE> header_{};
  std::size_t payloadSize_ = 0;
  std::vector<std::uint8_t> payload_;  // blocks kept so far
  std::vector<std::uint8_t> block_;    // the block arriving
  std::vector<std::uint8_t> downloaded_;
  std::size_t completed_ = 0;
  std::size_t acks_ = 0;
  std::size_t hellos_ = 0;

  bool ignoreHello_ = false;
  bool ignoreHeader_ = false;
  std::size_t dropBlock_ = 0;
  std::size_t dropTimes_ = 0;
};
