/*
 * Runs reports through a state machine: a hello, unless ignored, leads to waiting for a header, an
 * accepted header to counting payload bytes, and the last byte to the sum check, which ends idle
 * or refused. Answers are appended to the caller's reply, but delayed acknowledges wait in
 * m_acksDue until PassTimeTo releases them.
 */
#include "emulator/firmware_loader.h"

#include <algorithm>

#include "device/wire.h"

namespace {
// The most payload the loader can hold: a whole firmware file less its header.
constexpr std::size_t kPayloadCapacity = FW_FILE_MAX_SIZE - FW_HEADER_SIZE;

bool IsHello(const std::uint8_t* payload, std::size_t length) {
  return length == LOADER_HELLO.size() && std::equal(LOADER_HELLO.begin(), LOADER_HELLO.end(), payload);
}

bool StartsWithMarker(const std::uint8_t* payload, std::size_t length) {
  return length >= LOADER_WRITE_MARKER.size() &&
         std::equal(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end(), payload);
}
}  // namespace

std::uint32_t LoaderPayloadSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

bool FirmwareLoader::OnReport(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply) {
  if (IsHello(payload, length)) {
    ++m_hellos;
    if (m_ignoreHello) return true;
    Restart();
    reply.insert(reply.end(), LOADER_HELLO.begin(), LOADER_HELLO.end());
    return true;
  }
  switch (m_state) {
    case State::Idle:
      return false;
    case State::WaitHeader:
      if (!m_ignoreHeader && StartsWithMarker(payload, length)) TakeHeader(payload, length, reply);
      return true;
    case State::Blocks:
      TakePayload(payload, length, reply);
      return true;
    case State::Refused:
      return true;
  }
  return true;
}

void FirmwareLoader::PassTimeTo(std::int64_t nowMs, std::vector<std::uint8_t>& reply) {
  // An earlier nowMs leaves m_now as it was. The state is not looked at, so acknowledges still
  // queued when a download finishes go out too.
  m_now = std::max(m_now, nowMs);
  while (!m_acksDue.empty() && m_acksDue.front() <= m_now) {
    m_acksDue.pop_front();
    reply.push_back(LOADER_BLOCK_ACK);
  }
}

// Queued acknowledges go with the bytes: one left from the old download would pass for a block of
// the new one.
void FirmwareLoader::Restart() {
  m_state = State::WaitHeader;
  m_payload.clear();
  m_acksDue.clear();
}

void FirmwareLoader::Abandon() {
  m_state = State::Idle;
  m_payload.clear();
  m_acksDue.clear();
}

void FirmwareLoader::TakeHeader(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply) {
  const std::uint8_t* header = payload + LOADER_WRITE_MARKER.size();
  // A report of any other length counts as stating 0 and is refused below, so neither GetLE32 nor
  // the copy reads past its end.
  const std::size_t stated = length == LOADER_HEADER_REPORT ? GetLE32(header + LOADER_HEADER_LENGTH_AT) : 0;
  if (stated == 0 || stated > kPayloadCapacity) {
    // Nothing has been written yet: the firmware that runs goes on running, unanswered.
    ++m_headersRefused;
    m_state = State::Idle;
    return;
  }
  std::copy_n(header, FW_HEADER_SIZE, m_header.begin());
  m_payloadSize = stated;
  m_payload.clear();
  m_payloadReports.clear();
  m_payloadBytes = 0;
  m_reportsSinceHeader = 0;
  m_state = State::Blocks;
  reply.insert(reply.end(), LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end());
}

void FirmwareLoader::TakePayload(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply) {
  // The dropped report is counted too, so index 0 is the first after the header. The next report's
  // bytes take its place in the payload.
  if (m_reportsSinceHeader++ == m_dropReport) {
    m_dropReport = kNone;  // lost on the way: the loader never saw it
    return;
  }
  m_payloadReports.emplace_back(bytes, bytes + length);
  m_payloadBytes += length;
  for (std::size_t i = 0; i < length; ++i) {
    m_payload.push_back(bytes[i]);
    const std::size_t count = m_payload.size();
    // With blocks of B bytes and a payload of 2B + 1, counts B, 2B and 2B + 1 give indexes 0, 1
    // and 2. A last block that is exactly full meets both conditions but is acknowledged once.
    if (count % FW_BLOCK_SIZE == 0 || count == m_payloadSize) BlockWritten((count - 1) / FW_BLOCK_SIZE, reply);
    if (count == m_payloadSize) {
      Finish();
      return;
    }
  }
}

void FirmwareLoader::BlockWritten(std::size_t index, std::vector<std::uint8_t>& reply) {
  if (index == m_loseAck) {
    m_loseAck = kNone;
    return;
  }
  // Counted when the acknowledge is queued, not when it goes out; a lost one is not counted.
  ++m_acks;
  if (m_ackDelayMs <= 0) {
    reply.push_back(LOADER_BLOCK_ACK);
  } else {
    m_acksDue.push_back(m_now + m_ackDelayMs);
  }
}

void FirmwareLoader::Finish() {
  if (LoaderPayloadSum(m_payload.data(), m_payload.size()) != GetLE32(m_header.data() + LOADER_HEADER_SUM_AT)) {
    ++m_payloadsRefused;
    m_state = State::Refused;
    m_payload.clear();
    return;
  }
  m_downloaded.assign(m_header.begin(), m_header.end());
  m_downloaded.insert(m_downloaded.end(), m_payload.begin(), m_payload.end());
  m_payload.clear();
  ++m_completed;
  m_state = State::Idle;
}
