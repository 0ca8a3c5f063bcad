#include "emulator/report_queue.h"

#include <algorithm>

ReportQueue::ReportQueue() : chunks_{HID_MAX_PAYLOAD} {}

bool ReportQueue::SetSplitPolicy(const std::vector<std::size_t>& chunkSizes, bool packReplies) {
  if (chunkSizes.empty()) return false;
  for (std::size_t n : chunkSizes) {
    if (n == 0 || n > HID_MAX_PAYLOAD) return false;
  }
  chunks_ = chunkSizes;
  nextChunk_ = 0;
  pack_ = packReplies;
  return true;
}

void ReportQueue::Push(std::vector<std::uint8_t> reply) {
  if (!reply.empty()) pending_.push_back(std::move(reply));
}

bool ReportQueue::Pop(std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  if (pending_.empty()) return false;
  report.fill(0);
  const std::size_t limit = chunks_[nextChunk_];
  nextChunk_ = (nextChunk_ + 1) % chunks_.size();
  std::size_t n = 0;
  while (n < limit && !pending_.empty()) {
    const std::vector<std::uint8_t>& front = pending_.front();
    const std::size_t take = std::min(limit - n, front.size() - frontPos_);
    std::copy_n(front.begin() + static_cast<std::ptrdiff_t>(frontPos_), take, report.begin() + 2 + n);
    n += take;
    frontPos_ += take;
    if (frontPos_ == front.size()) {
      pending_.pop_front();
      frontPos_ = 0;
      if (!pack_) break;
    }
  }
  report[1] = static_cast<std::uint8_t>(n);
  return true;
}

void ReportQueue::Clear() {
  pending_.clear();
  frontPos_ = 0;
}
