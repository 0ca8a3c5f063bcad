// One-time set-up of the library: CPU probes and the coverage tables of the
// anti-aliasing renderers.
#pragma once

#include <cstdint>

// Set at the start of the first LInit.
extern std::uint32_t g_libInitDone;
// CPU flags, 0 or 1 each, valid after LInit. Only g_cpuMMX is read (by the fills).
extern std::uint32_t g_cpuMMX;
extern std::uint32_t g_cpuSSE;
extern std::uint32_t g_cpuSSE2;
extern std::uint32_t g_cpuFPU;
extern std::uint32_t g_cpuSSE41;

// Entry i: the number of set bits of i. Built by LInit (all zero before).
extern std::uint8_t g_popcount16[65536];
// Entry i: popcount(i) * 16 - 1 limited to 0-255. Built by LInit.
extern std::uint8_t g_alpha16[65536];
// Entry i: the number of set bits of i. Constant.
extern const std::uint8_t g_popcount8[256];

// Returns 1. The first call probes the CPU and builds the 16-bit tables; later calls do nothing.
int LInit();

// CPUID leaf 1 feature bits, 0 or 1 (0 on processors without CPUID).
std::uint32_t CpuHasMMX();
std::uint32_t CpuHasSSE();
std::uint32_t CpuHasSSE2();
std::uint32_t CpuHasFPU();
std::uint32_t CpuHasSSE41();

void LBuildCoverage16();
