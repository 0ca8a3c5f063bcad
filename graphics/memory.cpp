#include "graphics/memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "graphics/fatal.h"
#include "graphics/platform.h"

// Block layout as taken from the heap:
//   total size (u32: caller's size + 16) | handler | head guard | caller's bytes | tail guard
// The caller's pointer lies right behind the head guard; the tail guard sits
// right behind the caller's last byte, whatever its alignment, so all fields
// are read and written bytewise.
namespace {
constexpr std::uint32_t kBlockOverhead = 16;  // what each block adds to the total
constexpr std::size_t kSizeOffset = 0;
constexpr std::size_t kHandlerOffset = kSizeOffset + sizeof(std::uint32_t);
constexpr std::size_t kHeadGuardOffset = kHandlerOffset + sizeof(MemHandler);
constexpr std::size_t kHeaderSize = kHeadGuardOffset + sizeof(std::uint32_t);
constexpr std::size_t kTailGuardSize = sizeof(std::uint32_t);

// The tag "QUARNMEM": its first four characters form the head guard, the last
// four the tail guard, each word read little-endian.
constexpr unsigned char kHeadGuard[4] = {'Q', 'U', 'A', 'R'};
constexpr unsigned char kTailGuard[4] = {'N', 'M', 'E', 'M'};

constexpr char kBlockFailure[] = "Out of Memory, memory free failure.";

std::uint32_t g_memTotal = 0;
MemHandler g_memHandler = nullptr;

unsigned char* BlockStart(void* pointer) {
  return static_cast<unsigned char*>(pointer) - kHeaderSize;
}

std::uint32_t StoredSize(void* pointer) {
  std::uint32_t size = 0;
  std::memcpy(&size, BlockStart(pointer) + kSizeOffset, sizeof size);
  return size;
}

MemHandler StoredHandler(void* pointer) {
  MemHandler handler = nullptr;
  std::memcpy(&handler, BlockStart(pointer) + kHandlerOffset, sizeof handler);
  return handler;
}
}  // namespace

void* MemAlloc(std::size_t size) {
  if (size == 0) return nullptr;
  // The total and every block's size are 32-bit words; a block that would not
  // fit them is refused like an exhausted heap.
  const std::uint64_t room = std::numeric_limits<std::uint32_t>::max() - std::uint64_t{g_memTotal};
  if (room < kBlockOverhead || size > room - kBlockOverhead) return nullptr;
  const std::uint64_t total = static_cast<std::uint64_t>(size) + kBlockOverhead;

  auto* block = static_cast<unsigned char*>(std::malloc(kHeaderSize + size + kTailGuardSize));
  if (block == nullptr) return nullptr;
  const auto stored = static_cast<std::uint32_t>(total);
  std::memcpy(block + kSizeOffset, &stored, sizeof stored);
  std::memcpy(block + kHandlerOffset, &g_memHandler, sizeof g_memHandler);
  std::memcpy(block + kHeadGuardOffset, kHeadGuard, sizeof kHeadGuard);
  std::memcpy(block + kHeaderSize + size, kTailGuard, sizeof kTailGuard);
  g_memTotal += stored;
  return block + kHeaderSize;
}

void* MemCalloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
  void* pointer = MemAlloc(count * size);
  if (pointer != nullptr) std::memset(pointer, 0, count * size);
  return pointer;
}

void* MemRealloc(void* pointer, std::size_t size) {
  if (size == 0) return nullptr;
  if (pointer == nullptr) return MemAlloc(size);
  if (MemCheck(pointer) != 0) return nullptr;

  const std::uint32_t total = StoredSize(pointer);
  const std::size_t oldSize = total - kBlockOverhead;
  // Shrinking by less than half keeps the block as it is.
  if (size <= oldSize && size > (total >> 1)) return pointer;

  void* moved = MemAlloc(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
  MemFree(pointer);
  return moved;
}

void MemFree(void* pointer) {
  if (MemCheck(pointer) != 0) return;  // unsound blocks never go back to the heap
  g_memTotal -= StoredSize(pointer);
  std::free(BlockStart(pointer));
}

int MemCheck(void* pointer) {
  if (pointer == nullptr || MemIsBadPtr(pointer) != 0) return 1;

  const std::uint32_t total = StoredSize(pointer);
  // A size no live block can have (also one too small to place the tail guard)
  // means the size word itself is damaged.
  if (total > g_memTotal || total <= kBlockOverhead) FatalError(kBlockFailure, __FILE__, __LINE__);

  const unsigned char* head = BlockStart(pointer) + kHeadGuardOffset;
  const unsigned char* tail = static_cast<unsigned char*>(pointer) + (total - kBlockOverhead);
  const bool headIntact = std::memcmp(head, kHeadGuard, sizeof kHeadGuard) == 0;
  const bool tailIntact = std::memcmp(tail, kTailGuard, sizeof kTailGuard) == 0;
  if (headIntact && tailIntact) return 0;

  const MemHandler handler = StoredHandler(pointer);
  if (handler != nullptr && headIntact) {
    handler(pointer, 0);
    return 1;
  }
  FatalError(kBlockFailure, __FILE__, __LINE__);
}

int MemIsBadPtr(const void* pointer) { return PlatformIsBadReadPtr(pointer, 4); }

MemHandler MemSetHandler(MemHandler handler) {
  const MemHandler previous = g_memHandler;
  g_memHandler = handler;
  return previous;
}

std::uint32_t MemTotal() { return g_memTotal; }
