/*
 * Probes the CPU through CPUID leaf 1 and fills two 65536-entry tables indexed by a 16-bit mask,
 * with one flag making LInit do this work once. The 8-bit table comes from the same bit counter
 * but is evaluated at compile time, so it does not depend on LInit.
 */
#include "graphics/init.h"

#include <array>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define QUARN_HAS_CPUID 1
#endif

std::uint32_t g_libInitDone = 0;
std::uint32_t g_cpuMMX = 0;
std::uint32_t g_cpuSSE = 0;
std::uint32_t g_cpuSSE2 = 0;
std::uint32_t g_cpuFPU = 0;
std::uint32_t g_cpuSSE41 = 0;

std::uint8_t g_popcount16[65536];
std::uint8_t g_alpha16[65536];

namespace {
constexpr int BitCount(unsigned v) {
  int n = 0;
  // v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: 12 goes to 8, then
  // to 0, giving 2.
  for (; v != 0; v &= v - 1) ++n;
  return n;
}

constexpr std::array<std::uint8_t, 256> MakePopcount8() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(BitCount(i));
  return table;
}
constexpr std::array<std::uint8_t, 256> kPopcount8 = MakePopcount8();

enum class Reg { kEcx, kEdx };

std::uint32_t CpuFeatureBit(Reg reg, unsigned bit) {
#ifdef QUARN_HAS_CPUID
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // A zero return means leaf 1 is not supported, which reports the feature as absent.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  return ((reg == Reg::kEdx ? edx : ecx) >> bit) & 1u;
#else
  (void)reg;
  (void)bit;
  return 0;
#endif
}
}  // namespace

// Spelled out from the compile-time table: constant data, ready before any code runs.
const std::uint8_t g_popcount8[256] = {
#define P(i) kPopcount8[i]
#define P4(i) P(i), P(i + 1), P(i + 2), P(i + 3)
#define P16(i) P4(i), P4(i + 4), P4(i + 8), P4(i + 12)
#define P64(i) P16(i), P16(i + 16), P16(i + 32), P16(i + 48)
    P64(0), P64(64), P64(128), P64(192)
#undef P64
#undef P16
#undef P4
#undef P
};

std::uint32_t CpuHasMMX() { return CpuFeatureBit(Reg::kEdx, 23); }
std::uint32_t CpuHasSSE() { return CpuFeatureBit(Reg::kEdx, 25); }
std::uint32_t CpuHasSSE2() { return CpuFeatureBit(Reg::kEdx, 26); }
std::uint32_t CpuHasFPU() { return CpuFeatureBit(Reg::kEdx, 0); }
std::uint32_t CpuHasSSE41() { return CpuFeatureBit(Reg::kEcx, 19); }

void LBuildCoverage16() {
  for (unsigned i = 0; i < 65536; ++i) {
    const int n = BitCount(i);
    g_popcount16[i] = static_cast<std::uint8_t>(n);
    // No set bits give -1, held to 0; 8 bits give 127 and all 16 give 255, so full coverage is
    // exactly opaque.
    const int alpha = n * 16 - 1;
    g_alpha16[i] = static_cast<std::uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
  }
}

int LInit() {
  if (g_libInitDone != 0) return 1;
  g_libInitDone = 1;
  g_cpuMMX = CpuHasMMX();
  g_cpuSSE = CpuHasSSE();
  g_cpuSSE2 = CpuHasSSE2();
  g_cpuFPU = CpuHasFPU();
  g_cpuSSE41 = CpuHasSSE41();
  LBuildCoverage16();
  return 1;
}
