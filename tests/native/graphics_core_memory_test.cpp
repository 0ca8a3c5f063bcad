// The guarded allocator, the log file and the fatal-error path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "graphics/fatal.h"
#include "tests/native/graphics_core_support.h"
#include "graphics/log.h"
#include "graphics/memory.h"

namespace {

using graphics_test::ChildResult;
using graphics_test::RunInChild;
using ::testing::HasSubstr;

// Pins the allocator, the log and the fatal exit to exact numbers: byte totals, buffer positions,
// exit codes and log contents. Tests that stay in this process take a MemTotal() snapshot first
// and compare differences, because the total is shared by whatever else is allocated. Code that
// ends its process or writes log.txt goes through RunInChild, which carries the exit code, the log
// and the stderr text back to the checks. There, 1 means the fatal path ran, 0 that the body came
// to its end, and other codes mark the step that went wrong.
constexpr char kBlockFailure[] = "Out of Memory, memory free failure.\r\n";

TEST(MemAllocTest, CountsCallerSizePlusSixteenAndGivesItBack) {
  const std::uint32_t before = MemTotal();
  // A request for zero bytes yields null and books nothing, so there is no empty block to free
  // later.
  EXPECT_EQ(MemAlloc(0), nullptr);
  EXPECT_EQ(MemTotal(), before);

  void* one = MemAlloc(1);
  ASSERT_NE(one, nullptr);
  // Each block costs its size plus 16 bytes of bookkeeping: 1 + 16 = 17 here, 1000 + 16 = 1016 for
  // the next one.
  EXPECT_EQ(MemTotal(), before + 17);
  void* big = MemAlloc(1000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(MemTotal(), before + 17 + 1016);
  std::memset(big, 0xAB, 1000);  // every byte handed out is writable
  EXPECT_EQ(MemCheck(big), 0);

  MemFree(one);
  EXPECT_EQ(MemTotal(), before + 1016);
  MemFree(big);
  EXPECT_EQ(MemTotal(), before);
  MemFree(nullptr);
  EXPECT_EQ(MemTotal(), before);
  // Null is not an intact block: MemCheck returns 1 for it, as it does for damage, although
  // MemFree accepts null silently.
  EXPECT_EQ(MemCheck(nullptr), 1);
}

TEST(MemAllocTest, RefusesSizesBeyondTheThirtyTwoBitTotal) {
  const std::uint32_t before = MemTotal();
  EXPECT_EQ(MemAlloc(std::numeric_limits<std::size_t>::max()), nullptr);
  // The size alone fits 32 bits, but 4294967287 + 16 does not, so the check has to include the
  // bookkeeping bytes.
  EXPECT_EQ(MemAlloc(std::numeric_limits<std::uint32_t>::max() - 8), nullptr);
  EXPECT_EQ(MemCalloc(std::size_t{1} << 33, std::size_t{1} << 33), nullptr);  // product overflows
  EXPECT_EQ(MemTotal(), before);
}

TEST(MemAllocTest, CallocZeroesItsBytes) {
  auto* p = static_cast<unsigned char*>(MemCalloc(7, 9));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(p[i], 0) << i;
  MemFree(p);
}

struct ReallocCase {
  // Sizes 59 to 100 keep the 100-byte block where it is; 58 and below, or anything above 100, move
  // it.
  std::size_t newSize;
  bool samePointer;
  // After a move this is the smaller of the old and new sizes. A block that stays put still holds
  // all 100 bytes, even when asked to shrink to 80.
  std::size_t copied;  // bytes of the old block found in the result
};
void PrintTo(const ReallocCase& c, std::ostream* os) { *os << "to " << c.newSize << " bytes"; }

class MemReallocTest : public ::testing::TestWithParam<ReallocCase> {};

TEST_P(MemReallocTest, KeepsOrMovesTheHundredByteBlock) {
  const ReallocCase c = GetParam();
  auto* old = static_cast<unsigned char*>(MemAlloc(100));
  ASSERT_NE(old, nullptr);
  // The values 1 to 100 differ at every index and are never 0, so a shifted copy or a cleared byte
  // shows up.
  for (int i = 0; i < 100; ++i) old[i] = static_cast<unsigned char>(i + 1);
  const std::uint32_t before = MemTotal();

  auto* moved = static_cast<unsigned char*>(MemRealloc(old, c.newSize));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved == old, c.samePointer);
  for (std::size_t i = 0; i < c.copied; ++i) EXPECT_EQ(moved[i], i + 1) << i;
  if (c.samePointer) {
    // Shrinking in place does not lower the total: the block goes on counting as 100 + 16 bytes.
    EXPECT_EQ(MemTotal(), before);
  } else {
    // The old block's 100 + 16 bytes leave the total and the new block's enter it. For 58 bytes
    // that is before - 116 + 74, a net drop of 42.
    EXPECT_EQ(MemTotal(), before - 116 + c.newSize + 16);
    std::memset(moved, 0, c.newSize);  // the new size is all usable
  }
  MemFree(moved);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemReallocTest,
                         ::testing::Values(ReallocCase{80, true, 100}, ReallocCase{100, true, 100},
                                           ReallocCase{59, true, 100}, ReallocCase{58, false, 58},
                                           ReallocCase{50, false, 50},
                                           ReallocCase{101, false, 100}),
                         [](const auto& testInfo) { return "To" + std::to_string(testInfo.param.newSize); });

TEST(MemReallocTest, ZeroSizeLeavesTheBlockAndNullAllocates) {
  void* p = MemAlloc(40);
  ASSERT_NE(p, nullptr);
  const std::uint32_t before = MemTotal();
  // Unlike a free, size 0 returns null and leaves the block with the caller, who must still
  // release it. Code that overwrites its only pointer with this result would leak the block.
  EXPECT_EQ(MemRealloc(p, 0), nullptr);
  EXPECT_EQ(MemCheck(p), 0);
  EXPECT_EQ(MemTotal(), before);
  MemFree(p);

  void* fresh = MemRealloc(nullptr, 12);
  ASSERT_NE(fresh, nullptr);
  // The snapshot still contained the freed block, 40 + 16 = 56 bytes; the fresh one adds 12 + 16 =
  // 28.
  EXPECT_EQ(MemTotal(), before - 56 + 28);
  MemFree(fresh);
}

TEST(MemSetHandlerTest, ReturnsThePreviousHandler) {
  const MemHandler first = [](void*, int) {};
  const MemHandler old = MemSetHandler(first);
  // Puts the earlier handler back and checks the swap in one call. The handler is process-wide
  // state, so leaving the empty one installed would affect later tests.
  EXPECT_EQ(MemSetHandler(old), first);
}

// A block whose tail guard was overwritten, freed in a child process.
ChildResult FreeWithDamagedTail(bool handlerFirst) {
  return RunInChild([handlerFirst] {
    // A lambda passed as a handler cannot capture, so its findings go through statics. The child
    // is a fork, so the parent's copies stay untouched.
    static void* reported = nullptr;
    static int reservedArg = -1;
    if (handlerFirst) {
      MemSetHandler([](void* p, int reserved) {
        reported = p;
        reservedArg = reserved;
      });
    }
    auto* p = static_cast<unsigned char*>(MemAlloc(10));
    if (!handlerFirst) MemSetHandler([](void*, int) { _exit(3); });  // too late for this block
    // Taken after the allocation, so an equal total later proves that the damaged block was not
    // released.
    const std::uint32_t total = MemTotal();
    p[10] = 0;  // the byte right behind the block
    MemFree(p);
    // Only reached when the handler took the report: the block stays allocated.
    _exit(reported == p && reservedArg == 0 && MemTotal() == total && MemCheck(p) == 1 ? 0 : 4);
  });
}

// A block answers to the handler that was installed when it was allocated. The late handler would
// exit with 3 and a returning MemFree with 4, so code 1 shows that neither happened.
TEST(MemCheckDeathTest, DamagedTailEndsTheProcessThroughFatalError) {
  const ChildResult r = FreeWithDamagedTail(false);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.hasLog);
  EXPECT_EQ(r.log, kBlockFailure);
  EXPECT_THAT(r.stderrText, HasSubstr("An error has occured!"));
  EXPECT_THAT(r.stderrText,
              HasSubstr("Error: ( Out of Memory, memory free failure. )\n\nLook at: "));
}

TEST(MemCheckDeathTest, DamagedTailGoesToAHandlerInstalledBeforeTheBlock) {
  const ChildResult r = FreeWithDamagedTail(true);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.hasLog);
}

// A damaged head is fatal whatever handler the block has; had the handler been called, the exit
// code would be 3.
TEST(MemCheckDeathTest, DamagedHeadEndsTheProcessEvenWithAHandler) {
  const ChildResult r = RunInChild([] {
    MemSetHandler([](void*, int) { _exit(3); });
    auto* p = static_cast<unsigned char*>(MemAlloc(10));
    // Flipping all bits changes the byte whatever it held, so the test does not depend on the
    // guard's value.
    p[-1] ^= 0xFF;
    MemFree(p);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, kBlockFailure);
}

TEST(MemCheckDeathTest, DamagedSizeWordEndsTheProcess) {
  // The size word sits at the very start of the 16 bytes in front of the block. Zero, a value no
  // larger than the bookkeeping itself and a huge one must all be rejected.
  for (const std::uint32_t badSize : {0u, 16u, 0x7FFFFFFFu}) {
    const ChildResult r = RunInChild([badSize] {
      auto* p = static_cast<unsigned char*>(MemAlloc(10));
      std::memcpy(p - 16, &badSize, sizeof badSize);
      MemFree(p);
    });
    ASSERT_TRUE(r.exited) << badSize;
    EXPECT_EQ(r.exitCode, 1) << badSize;
    EXPECT_EQ(r.log, kBlockFailure) << badSize;
  }
}

TEST(FatalErrorDeathTest, ShowsTheMessageLogsTheTextAndExitsWithOne) {
  const ChildResult r = RunInChild([] { FatalError("disk on fire", "some/dir/file.cpp", 42); });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "disk on fire\r\n");
  EXPECT_THAT(r.stderrText, HasSubstr("An error has occured!"));
  EXPECT_THAT(r.stderrText,
              HasSubstr("Error: ( disk on fire )\n\nLook at: some/dir/file.cpp (line 42)"));
}

TEST(FatalErrorDeathTest, AssertionPassesItsConditionText) {
  const ChildResult r = RunInChild([] {
    const int width = 0;
    // The log line is the condition as spelled.
    // clang-format off
    L_ASSERT((width>0) && (width<10));
    // clang-format on
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.log, "(width>0) && (width<10)\r\n");
  // The text stops before the line number, so edits above the assertion do not break the check.
  EXPECT_THAT(r.stderrText, HasSubstr("graphics_core_memory_test.cpp (line "));
}

TEST(FatalErrorDeathTest, LongTextsAreCutNotOverrun) {
  const ChildResult r = RunInChild([] {
    const std::string text(5000, 'x');
    FatalError(text.c_str(), text.c_str(), 7);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  // The log keeps 1023 of the 5000 characters and still gets its line end, 1025 bytes in all.
  EXPECT_EQ(r.log, std::string(1023, 'x') + "\r\n");
}

TEST(FatalErrorDeathTest, StillExitsWhenTheLogCannotBeCreated) {
  const ChildResult r = RunInChild([] {
    mkdir("log.txt", 0700);  // a directory where the file should go
    FatalError("no log", "f.cpp", 1);
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 1);
  rmdir("log.txt");
}

TEST(LogPrintDeathTest, WritesLinesOnlyAtCloseUntilTheBufferFills) {
  const ChildResult r = RunInChild([] {
    // The return value counts the characters of the text without the line end: "first 1" is 7, and
    // an empty text gives 0 although it still adds a line.
    if (LogPrint("first %d", 1) != 7) _exit(5);
    if (LogPrint("%s", "") != 0) _exit(6);
    bool exists = false;
    // ReadFile must run before `exists` is tested, since it is what sets it; the left operand of
    // || guarantees that order.
    if (!graphics_test::ReadFile("log.txt", &exists).empty() || !exists)
      _exit(7);  // created, nothing written
    LogClose();
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.log, "first 1\r\n\r\n");
}

TEST(LogPrintDeathTest, EmptyLogCloseWritesNothingAndKeepsTheFileOpen) {
  const ChildResult r = RunInChild([] {
    LogPrint("%s", "");  // opens the log; two bytes buffered
    LogClose();
    LogClose();  // nothing more to write
  });
  EXPECT_EQ(r.log, "\r\n");
}

// Eight entries of 1000 characters fill 8016 of the 8192 bytes; an entry of n
// characters is written out first when 8016 + n + 4 reaches the end.
class LogFlushTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(LogFlushTest, FlushesWhenTheNextEntryWouldReachTheEnd) {
  const int n = GetParam().first;
  const bool flushed = GetParam().second;
  const ChildResult r = RunInChild([n] {
    const std::string entry(1000, 'e');
    for (int i = 0; i < 8; ++i) LogPrint("%s", entry.c_str());
    LogPrint("%s", std::string(static_cast<std::size_t>(n), 'n').c_str());
    _exit(0);  // no LogClose: the file shows what was written out
  });
  ASSERT_TRUE(r.exited);
  // Only the eight older entries, 8 * 1002 = 8016 bytes, reach the file. The entry that triggered
  // the flush waits in the emptied buffer and is lost at _exit.
  EXPECT_EQ(r.log.size(), flushed ? 8016u : 0u);
}

// With 171 characters the sum is 8016 + 171 + 4 = 8191, one short of the end, so nothing is
// written; 172 gives 8192 and forces the flush.
INSTANTIATE_TEST_SUITE_P(Boundary, LogFlushTest,
                         ::testing::Values(std::make_pair(171, false), std::make_pair(172, true),
                                           std::make_pair(1023, true)),
                         [](const auto& testInfo) { return "Entry" + std::to_string(testInfo.param.first); });

TEST(LogPrintDeathTest, KeepsEveryLineAcrossFlushes) {
  const ChildResult r = RunInChild([] {
    // 3000 lines of 11 bytes make 33000 bytes, over four times the buffer, so lines get lost,
    // doubled or reordered if a flush goes wrong.
    for (int i = 0; i < 3000; ++i) LogPrint("line %04d", i);
    LogClose();
  });
  std::string expected;
  char line[32];
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(line, sizeof line, "line %04d\r\n", i);
    expected += line;
  }
  EXPECT_EQ(r.log, expected);
}

}  // namespace
