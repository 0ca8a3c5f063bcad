#include "emulator/firmware_loader.h"

#include <algorithm>

#include "device/protocol.h"

namespace {
constexpr std::size_t kLengthBytes = 4;
// The most payload the loader can hold: a whole firmware file less its header.
constexpr std::size_t kPayloadCapacity = FW_FILE_MAX_SIZE - FW_HEADER_SIZE;

std::size_t HeaderPayloadLength(const std::uint8_t* header) {
  std::size_t n = 0;
  for (std::size_t i = kLengthBytes; i-- > 0;) n = (n << 8) | header[i];
  return n;
}

// The console's frames resume once the download is over.
bool StartsFrame(const std::uint8_t* payload, std::size_t length) {
  return length >= 2 && payload[0] == FRAME_HEAD0 && payload[1] == FRAME_HEAD1;
}

bool StartsWithMarker(const std::uint8_t* payload, std::size_t length) {
  return length >= LOADER_WRITE_MARKER.size() &&
         std::equal(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end(), payload);
}
}  // namespace

bool FirmwareLoader::IsHello(const std::uint8_t* payload, std::size_t length) const {
  return length == LOADER_HELLO.size() && std::equal(LOADER_HELLO.begin(), LOADER_HELLO.end(), payload);
}

bool FirmwareLoader::OnReport(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply) {
  // A hello between blocks starts over: the console may retry a download it gave up on.
  if (IsHello(payload, length) && m_block.empty()) {
    Settle();
    ++m_hellos;
    if (m_ignoreHello) return true;
    m_state = State::WaitHeader;
    m_payload.clear();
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
      TakeBlockReport(payload, length, reply);
      return true;
    case State::Written:
    case State::Overrun:
      return TakeAfterEnd(payload, length);
  }
  return true;
}

bool FirmwareLoader::TakeAfterEnd(const std::uint8_t* payload, std::size_t length) {
  if (StartsFrame(payload, length)) {
    Settle();
    return false;  // the frame protocol's
  }
  // More payload than the header stated: the download was not whole.
  if (m_state == State::Written) {
    m_written.clear();
    m_state = State::Overrun;
  }
  m_blockReportSizes.push_back(length);
  return true;
}

void FirmwareLoader::Abandon() {
  Settle();
  if (m_state == State::WaitHeader || m_state == State::Blocks) m_state = State::Idle;
  m_payload.clear();
  m_block.clear();
}

// Ends a download whose stated length has arrived: the new firmware runs, unless bytes past
// the stated length voided it.
void FirmwareLoader::Settle() {
  if (m_state == State::Written) {
    m_downloaded = std::move(m_written);
    m_written.clear();
    ++m_completed;
  }
  if (m_state == State::Written || m_state == State::Overrun) m_state = State::Idle;
}

void FirmwareLoader::TakeHeader(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply) {
  const std::uint8_t* header = payload + LOADER_WRITE_MARKER.size();
  if (length != LOADER_HEADER_REPORT || HeaderPayloadLength(header) == 0 ||
      HeaderPayloadLength(header) > kPayloadCapacity) {
    // Nothing has been written yet: the firmware that runs goes on running, unanswered.
    ++m_headersRefused;
    m_state = State::Idle;
    return;
  }
  std::copy_n(header, FW_HEADER_SIZE, m_header.begin());
  m_payloadSize = HeaderPayloadLength(m_header.data());
  m_payload.clear();
  m_block.clear();
  m_blockReportSizes.clear();
  m_state = State::Blocks;
  reply.insert(reply.end(), LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end());
}

void FirmwareLoader::TakeBlockReport(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply) {
  const std::size_t index = m_payload.size() / FW_BLOCK_SIZE;
  const std::size_t blockSize = FirmwareBlockSize(m_payloadSize, index);
  const std::size_t expected = std::min(FW_BLOCK_REPORT_BYTES, blockSize - m_block.size());
  m_blockReportSizes.push_back(length);
  if (length != expected) {
    ++m_reportsRefused;
    m_block.clear();
    return;
  }
  m_block.insert(m_block.end(), bytes, bytes + length);
  if (m_block.size() < blockSize) return;
  if (m_dropTimes > 0 && index == m_dropBlock) {
    --m_dropTimes;
  } else {
    m_payload.insert(m_payload.end(), m_block.begin(), m_block.end());
    ++m_acks;
    reply.push_back(LOADER_BLOCK_ACK);
  }
  m_block.clear();
  if (m_payload.size() < m_payloadSize) return;
  m_written.assign(m_header.begin(), m_header.end());
  m_written.insert(m_written.end(), m_payload.begin(), m_payload.end());
  m_state = State::Written;
}
