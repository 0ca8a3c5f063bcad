// The amplifier's outgoing side: whole replies waiting to go out, cut into 33-byte input
// reports by a cyclic split policy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "device/protocol.h"

class ReportQueue {
 public:
  ReportQueue();

  // Each report carries the next size of the list (used cyclically) or what is left of the
  // reply, whichever is smaller. With packing, a report that the end of a reply leaves short
  // is filled from the next waiting reply; without it every reply starts a report of its own.
  // Returns false, changing nothing, unless the list is non-empty and every size is 1..31.
  bool SetSplitPolicy(const std::vector<std::size_t>& chunkSizes, bool packReplies);

  void Push(std::vector<std::uint8_t> reply);
  bool Empty() const { return m_pending.empty(); }
  // Fills report (byte 0 = 0, byte 1 = payload length, the payload, zeros) when bytes wait.
  bool Pop(std::array<std::uint8_t, HID_REPORT_SIZE>& report);
  void Clear();

 private:
  std::deque<std::vector<std::uint8_t>> m_pending;
  std::size_t m_frontPos = 0;  // bytes of m_pending.front() already sent
  std::vector<std::size_t> m_chunks;
  std::size_t m_nextChunk = 0;
  bool m_pack = false;
};
