#include "device/rx_log.h"

RxLog::RxLog() {
  for (auto& b : bytes_) b.store(0, std::memory_order_relaxed);
}

void RxLog::Append(std::uint8_t byte) {
  int at = next_.load(std::memory_order_relaxed);
  for (;;) {
    bytes_[static_cast<std::size_t>(at)].store(byte, std::memory_order_relaxed);
    const int next = at >= RX_LOG_LAST_INDEX ? 0 : at + 1;
    // Publishes the byte with the index; when a reset came in between, store it again there.
    if (next_.compare_exchange_weak(at, next, std::memory_order_release, std::memory_order_relaxed)) {
      return;
    }
  }
}

int RxLog::Length() const { return next_.load(std::memory_order_acquire); }

void RxLog::ResetIndex() { next_.store(0, std::memory_order_release); }

void RxLog::Clear(std::size_t count) {
  for (std::size_t i = 0; i < count && i < RX_LOG_SIZE; ++i) bytes_[i].store(0, std::memory_order_relaxed);
}

std::uint8_t RxLog::At(std::size_t index) const {
  return index < RX_LOG_SIZE ? bytes_[index].load(std::memory_order_relaxed) : 0;
}

void RxLog::Set(std::size_t index, std::uint8_t value) {
  if (index < RX_LOG_SIZE) bytes_[index].store(value, std::memory_order_relaxed);
}
