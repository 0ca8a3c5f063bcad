/*
 * Queues whole replies and cuts them into reports, keeping its place in the front reply and in the
 * cycle of sizes between calls.
 */
#include "emulator/report_queue.h"

#include <algorithm>

// The braces make a list of one size; parentheses would make many zeros.
ReportQueue::ReportQueue() : m_chunks{HID_MAX_PAYLOAD} {}

bool ReportQueue::SetSplitPolicy(const std::vector<std::size_t>& chunkSizes, bool packReplies) {
  if (chunkSizes.empty()) return false;
  for (std::size_t n : chunkSizes) {
    if (n == 0 || n > HID_MAX_PAYLOAD) return false;
  }
  m_chunks = chunkSizes;
  m_nextChunk = 0;
  m_pack = packReplies;
  return true;
}

void ReportQueue::Push(std::vector<std::uint8_t> reply) {
  // An empty reply would otherwise go out as a report of length 0.
  if (!reply.empty()) m_pending.push_back(std::move(reply));
}

bool ReportQueue::Pop(std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  if (m_pending.empty()) return false;
  report.fill(0);
  const std::size_t limit = m_chunks[m_nextChunk];
  m_nextChunk = (m_nextChunk + 1) % m_chunks.size();
  std::size_t n = 0;
  // With sizes 31 and 5, a 40-byte reply goes out as 31, 5 and 4; packing offers the last report's
  // other 27 bytes to the next reply.
  while (n < limit && !m_pending.empty()) {
    const std::vector<std::uint8_t>& front = m_pending.front();
    const std::size_t take = std::min(limit - n, front.size() - m_frontPos);
    std::copy_n(front.begin() + static_cast<std::ptrdiff_t>(m_frontPos), take,
                report.begin() + HID_REPORT_PAYLOAD_AT + n);
    n += take;
    m_frontPos += take;
    if (m_frontPos == front.size()) {
      m_pending.pop_front();
      m_frontPos = 0;
      if (!m_pack) break;
    }
  }
  report[HID_REPORT_LENGTH_AT] = static_cast<std::uint8_t>(n);
  return true;
}

void ReportQueue::Clear() {
  m_pending.clear();
  m_frontPos = 0;
}
