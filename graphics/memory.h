// The library's guarded heap: every block carries its size, a corruption handler
// and two guard words around the caller's bytes, and the bytes handed out are
// counted in a running total.
#pragma once

#include <cstddef>
#include <cstdint>

// Receives the caller's pointer of a block whose tail guard was overwritten.
using MemHandler = void (*)(void* pointer, int reserved);

// `size` writable bytes, or null for a size of 0 or when the heap is exhausted.
void* MemAlloc(std::size_t size);
// count * size zeroed bytes, or null (also when the product does not fit).
void* MemCalloc(std::size_t count, std::size_t size);
// A block of at least `size` bytes holding the old contents, or null.
void* MemRealloc(void* pointer, std::size_t size);
// Gives a block back; null and unsound blocks are ignored.
void MemFree(void* pointer);
// 0 when the block is sound, 1 when it is null, unreadable or reported to its
// handler; a block with a damaged size or head guard ends the process.
int MemCheck(void* pointer);
// Non-zero when the first four bytes at `pointer` cannot be read.
int MemIsBadPtr(const void* pointer);
// Installs the handler for blocks made from now on; returns the previous one.
MemHandler MemSetHandler(MemHandler handler);
// Sum of the sizes (caller's size + 16) of all live blocks.
std::uint32_t MemTotal();
