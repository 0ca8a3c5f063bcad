/*
 * A ring of atomic bytes. Append stores the byte first and then advances the index with release
 * order, so a reader that gets the index from Length sees the bytes stored before it.
 */
#include "device/rx_log.h"

RxLog::RxLog() {
  for (auto& b : m_bytes) b.store(0, std::memory_order_relaxed);
}

void RxLog::Append(std::uint8_t byte) {
  int at = m_next.load(std::memory_order_relaxed);
  // A failed exchange reloads the index: if a reset turned 5 into 0, the byte is stored again at 0
  // and the index becomes 1.
  for (;;) {
    m_bytes[static_cast<std::size_t>(at)].store(byte, std::memory_order_relaxed);
    const int next = at >= RX_LOG_LAST_INDEX ? 0 : at + 1;
    // Publishes the byte with the index; when a reset came in between, store it again there.
    if (m_next.compare_exchange_weak(at, next, std::memory_order_release, std::memory_order_relaxed)) {
      return;
    }
  }
}

int RxLog::Length() const { return m_next.load(std::memory_order_acquire); }

void RxLog::ResetIndex() { m_next.store(0, std::memory_order_release); }

void RxLog::Clear(std::size_t count) {
  for (std::size_t i = 0; i < count && i < RX_LOG_SIZE; ++i) m_bytes[i].store(0, std::memory_order_relaxed);
}

std::uint8_t RxLog::At(std::size_t index) const {
  return index < RX_LOG_SIZE ? m_bytes[index].load(std::memory_order_relaxed) : 0;
}

void RxLog::Set(std::size_t index, std::uint8_t value) {
  if (index < RX_LOG_SIZE) m_bytes[index].store(value, std::memory_order_relaxed);
}
