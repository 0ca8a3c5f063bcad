// The raw receive log: every byte the amplifier sent, in order of arrival, for the firmware
// update to read its loader's answers from. The receive thread appends while the user-interface
// thread resets, clears and reads; every slot and the index are atomic, so the two threads may
// work on it at once without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t RX_LOG_SIZE = 1024;
// The highest write index; the index goes back to 0 after a byte was written here.
inline constexpr int RX_LOG_LAST_INDEX = 1020;

class RxLog {
 public:
  RxLog();
  RxLog(const RxLog&) = delete;
  RxLog& operator=(const RxLog&) = delete;

  // Receive thread: stores the byte at the write index and advances it. A reset that lands
  // while a byte is being stored is never lost: the byte then goes to the new index.
  void Append(std::uint8_t byte);

  // The next write index, 0..RX_LOG_LAST_INDEX: the number of bytes logged since the last reset
  // (as long as fewer than RX_LOG_LAST_INDEX + 1 arrived).
  int Length() const;

  // Writing starts again at index 0.
  void ResetIndex();

  // Zeroes the first count bytes (at most the whole log).
  void Clear(std::size_t count);

  // Bytes outside the log read as 0 and writes outside it are ignored.
  std::uint8_t At(std::size_t index) const;
  void Set(std::size_t index, std::uint8_t value);

 private:
  std::array<std::atomic<std::uint8_t>, RX_LOG_SIZE> m_bytes;
  std::atomic<int> m_next{0};
};
