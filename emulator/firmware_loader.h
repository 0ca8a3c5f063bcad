// The amplifier's firmware loader: woken by its hello, it takes the file header behind its
// write marker and then counts the payload's bytes as they come, whatever the size of the
// reports that carry them, acknowledging every block of FW_BLOCK_SIZE bytes (and the last,
// shorter one) once it has written it. The blocks carry no index: a block sent again is taken
// for the next one, as by any loader that counts bytes.
//
// This emulated loader's header: bytes 0-3 the payload length, bytes 4-7 the 32-bit sum of the
// payload bytes, both little-endian; byte 8 is not read. The console treats the header as
// opaque bytes, so test files put these there.
//
// It checks what it is given as the amplifier's loader does. A header that states no payload, or
// more than the loader can hold (more than a firmware file's payload), gets no answer, and the
// firmware that runs goes on running. Once the stated length has arrived, a payload whose sum
// matches the header's becomes the firmware that runs (the rest of the report that brought its
// last byte is not read); one whose sum does not is never run: the loader then waits for its
// hello again, deaf to frames, and the amplifier keeps the firmware it had (switched off and on,
// it runs it again).
//
// A report that is exactly the hello is the hello, whatever the loader was doing: that is how a
// download cut short is started afresh. (A firmware whose block ended in a report of exactly
// those two bytes would restart the loader too; the download then fails and nothing is run.)
// While the loader runs it takes every report for itself, frames included: a loader waiting for
// payload counts them as payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "device/firmware_file.h"

inline constexpr std::size_t LOADER_HEADER_REPORT = LOADER_WRITE_MARKER.size() + FW_HEADER_SIZE;
// Where this emulated loader's header keeps the payload length and the payload's sum.
inline constexpr std::size_t LOADER_HEADER_LENGTH_AT = 0;
inline constexpr std::size_t LOADER_HEADER_SUM_AT = 4;

// The 32-bit sum of bytes, as the emulated loader's header carries it.
std::uint32_t LoaderPayloadSum(const std::uint8_t* bytes, std::size_t n);

class FirmwareLoader {
 public:
  // Takes one output report's payload when the loader wants it (returns true; its answer, if
  // any, is appended to reply); false leaves the report to the frame protocol.
  bool OnReport(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply);
  // The time (milliseconds, on the caller's clock) has come to nowMs: the acknowledges due by
  // then are appended to reply. Blocks written later are acknowledged counting from this time.
  void PassTimeTo(std::int64_t nowMs, std::vector<std::uint8_t>& reply);

  // The loader runs, deaf to frames: waiting for a header, for payload, or, after a payload it
  // did not run, for its hello.
  bool Running() const { return m_state != State::Idle; }
  // The header and payload of the last download that became the running firmware, as one file.
  const std::vector<std::uint8_t>& Downloaded() const { return m_downloaded; }
  std::size_t CompletedDownloads() const { return m_completed; }
  std::size_t BlocksAcknowledged() const { return m_acks; }
  std::size_t HellosSeen() const { return m_hellos; }
  std::size_t HeadersRefused() const { return m_headersRefused; }
  // Payloads that came whole with the wrong sum.
  std::size_t PayloadsRefused() const { return m_payloadsRefused; }
  // Every report taken as payload since the last header was taken, in order, as it came (a
  // test compares them with the file's reports: no byte may come twice).
  const std::vector<std::vector<std::uint8_t>>& PayloadReports() const { return m_payloadReports; }
  std::size_t PayloadBytesReceived() const { return m_payloadBytes; }

  // The amplifier was switched off and on: a download it was waiting on is abandoned (nothing of
  // it kept), and the firmware that ran before runs again.
  void Abandon();

  // --- Faults -------------------------------------------------------------------------------
  void SetIgnoresHello(bool on) { m_ignoreHello = on; }
  void SetIgnoresHeader(bool on) { m_ignoreHeader = on; }
  // Each block's acknowledge goes out this long after the block came in (writing it to flash
  // takes that long), on the time PassTimeTo gives. 0: at once.
  void SetAckDelay(std::int64_t ms) { m_ackDelayMs = ms; }
  // Block index (0-based, of the loader's count) is written, but its acknowledge is lost.
  void LoseAck(std::size_t block) { m_loseAck = block; }
  // The payload report index (0-based, counted from the header) never reaches the loader.
  void DropReport(std::size_t report) { m_dropReport = report; }

 private:
  // Refused: the stated length came with the wrong sum; the loader waits for its hello.
  enum class State : std::uint8_t { Idle, WaitHeader, Blocks, Refused };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Restart();
  void TakeHeader(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply);
  void TakePayload(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply);
  void BlockWritten(std::size_t index, std::vector<std::uint8_t>& reply);
  void Finish();

  State m_state = State::Idle;
  std::array<std::uint8_t, FW_HEADER_SIZE> m_header{};
  std::size_t m_payloadSize = 0;
  std::vector<std::uint8_t> m_payload;  // the bytes counted so far
  std::vector<std::uint8_t> m_downloaded;
  std::vector<std::vector<std::uint8_t>> m_payloadReports;
  std::size_t m_payloadBytes = 0;
  std::size_t m_reportsSinceHeader = 0;
  std::size_t m_completed = 0;
  std::size_t m_acks = 0;
  std::size_t m_hellos = 0;
  std::size_t m_headersRefused = 0;
  std::size_t m_payloadsRefused = 0;
  std::int64_t m_now = 0;
  std::deque<std::int64_t> m_acksDue;  // when each acknowledge not yet sent goes out

  bool m_ignoreHello = false;
  bool m_ignoreHeader = false;
  std::int64_t m_ackDelayMs = 0;
  std::size_t m_loseAck = kNone;
  std::size_t m_dropReport = kNone;
};
