// The amplifier's firmware loader: woken by its hello, it takes the file header behind its
// write marker and then the payload, block by block, acknowledging each block it keeps. While
// it runs it takes every report for itself; once the last block is in, the amplifier speaks the
// frame protocol again.
//
// This emulated loader learns the payload length from header bytes 0-3 (32-bit, little-endian):
// it needs it to tell where the last, shorter block ends. The console treats the header as
// opaque bytes, so test files put the length there.
//
// It checks what it is given as the amplifier's loader does. A header that states no payload, or
// more than the loader can hold (more than a firmware file's payload), gets no answer, and the
// firmware that runs goes on running. A block must come as reports of FW_BLOCK_REPORT_BYTES,
// the last one carrying the rest: a report of another size refuses the block so far (nothing
// kept, no acknowledge), and the next report starts the block again.
//
// A download is complete only when exactly the stated length arrived. Once it has, the loader
// cannot know yet whether more follows: the download counts complete until the console speaks
// frames again (a report that starts with the frame head) or says hello. Bytes that come
// instead are past the stated length: they void the download, get no acknowledge, and the
// loader takes them unanswered until frames or a hello come.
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

  // Waiting for a download's header or its blocks.
  bool Running() const { return m_state == State::WaitHeader || m_state == State::Blocks; }
  // The header and payload of the last download that completed, as one file.
  const std::vector<std::uint8_t>& Downloaded() const {
    return m_state == State::Written ? m_written : m_downloaded;
  }
  std::size_t CompletedDownloads() const { return m_completed + (m_state == State::Written ? 1 : 0); }
  std::size_t BlocksAcknowledged() const { return m_acks; }
  std::size_t HellosSeen() const { return m_hellos; }
  std::size_t HeadersRefused() const { return m_headersRefused; }
  std::size_t ReportsRefused() const { return m_reportsRefused; }
  // The size of every report that came for the blocks since the last header was taken.
  const std::vector<std::size_t>& BlockReportSizes() const { return m_blockReportSizes; }

  // The amplifier was switched off and on: a download it was waiting on is abandoned (nothing of
  // it kept), and the firmware that ran before runs again.
  void Abandon();

  // --- Faults -------------------------------------------------------------------------------
  void SetIgnoresHello(bool on) { m_ignoreHello = on; }
  void SetIgnoresHeader(bool on) { m_ignoreHeader = on; }
  // Block index (0-based) is thrown away unacknowledged the next times times it arrives.
  void DropBlock(std::size_t index, std::size_t times) {
    m_dropBlock = index;
    m_dropTimes = times;
  }

 private:
  // Written: the stated length arrived, and nothing after it yet. Overrun: more came.
  enum class State : std::uint8_t { Idle, WaitHeader, Blocks, Written, Overrun };

  bool IsHello(const std::uint8_t* payload, std::size_t length) const;
  void TakeHeader(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply);
  void TakeBlockReport(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply);
  bool TakeAfterEnd(const std::uint8_t* payload, std::size_t length);
  void Settle();

  State m_state = State::Idle;
  std::array<std::uint8_t, FW_HEADER_SIZE> m_header{};
  std::size_t m_payloadSize = 0;
  std::vector<std::uint8_t> m_payload;  // blocks kept so far
  std::vector<std::uint8_t> m_block;    // the block arriving
  std::vector<std::uint8_t> m_written;  // header and payload while in Written
  std::vector<std::uint8_t> m_downloaded;
  std::size_t m_completed = 0;  // settled downloads, the one in Written left out
  std::size_t m_acks = 0;
  std::size_t m_hellos = 0;
  std::size_t m_headersRefused = 0;
  std::size_t m_reportsRefused = 0;
  std::vector<std::size_t> m_blockReportSizes;

  bool m_ignoreHello = false;
  bool m_ignoreHeader = false;
  std::size_t m_dropBlock = 0;
  std::size_t m_dropTimes = 0;
};
