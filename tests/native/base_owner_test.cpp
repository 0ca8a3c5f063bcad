/*
 * Runs UniqueOwner through construction, moves, release, reset and close with plain ints as
 * handles, and compares the values that reached the traits' Close with an expected list.
 * CountedTraits appends to the global g_closed instead of freeing anything, so a leak shows as a
 * missing entry and a double close as a repeated one. The steps check state midway; the loop
 * compares the full log after the steps' owners have been destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "base/unique_owner.h"

namespace {

// A handle kind with two values that mean "none" (as a kernel handle has), one value whose
// closing fails, and a log of every value closed.
constexpr int kNone = 0;
constexpr int kAlsoNone = -1;
constexpr int kFailsToClose = 13;

std::vector<int> g_closed;

struct CountedTraits {
  using Type = int;
  // The value an emptied owner must hold: the cases expect Get() to return it after a move and
  // after Reset() without a value.
  static int Invalid() { return kNone; }
  static bool IsValid(int value) { return value != kNone && value != kAlsoNone; }
  static bool Close(int value) {
    // Logged before the result is decided, so a close that fails still counts as an attempt.
    g_closed.push_back(value);
    return value != kFailsToClose;
  }
};
using Owner = UniqueOwner<CountedTraits>;

struct Case {
  const char* name;
  // Works with owners of its own; every owner has gone when it returns.
  std::function<void()> steps;
  // Every value closed, in order, by the steps and the owners' ends.
  std::vector<int> closed;
};

TEST(UniqueOwner, ClosesEachValidValueOnceAndNothingElse) {
  const Case cases[] = {
      {"a held value closes with its owner", [] { Owner owner(1); }, {1}},
      {"an empty owner closes nothing", [] { Owner owner; }, {}},
      {"neither value that means none is closed",
       [] {
         Owner none(kNone);
         Owner alsoNone(kAlsoNone);
         EXPECT_FALSE(none.Valid());
         EXPECT_FALSE(alsoNone.Valid());
       },
       {}},
      {"moving out leaves the source empty: one close",
       [] {
         Owner source(2);
         Owner target(std::move(source));
         EXPECT_FALSE(source.Valid());
         EXPECT_EQ(source.Get(), kNone);
         EXPECT_EQ(target.Get(), 2);
       },
       {2}},
      {"moving over a held value closes that one first",
       [] {
         Owner source(3);
         Owner target(4);
         target = std::move(source);
         // Read while target is alive: 4 must go during the assignment, and 3 follows only when
         // target ends, giving {4, 3}.
         EXPECT_EQ(g_closed, std::vector<int>{4});
         EXPECT_FALSE(source.Valid());
         EXPECT_EQ(target.Get(), 3);
       },
       {4, 3}},
      {"moving an owner onto itself keeps its value open",
       [] {
         Owner owner(5);
         Owner& same = owner;
         owner = std::move(same);
         // Closing the old value before noticing that both sides are one object would already have
         // logged 5 here.
         EXPECT_TRUE(g_closed.empty());
         EXPECT_EQ(owner.Get(), 5);
       },
       {5}},
      {"a released value is the caller's",
       [] {
         Owner owner(6);
         EXPECT_EQ(owner.Release(), 6);
         EXPECT_FALSE(owner.Valid());
       },
       {}},
      {"reset closes the old value and keeps the new",
       [] {
         Owner owner(7);
         owner.Reset(8);
         EXPECT_EQ(g_closed, std::vector<int>{7});
         EXPECT_EQ(owner.Get(), 8);
         owner.Reset();
         EXPECT_EQ(owner.Get(), kNone);
       },
       {7, 8}},
      {"close closes now, once, and tells",
       [] {
         Owner owner(9);
         EXPECT_TRUE(owner.Close());
         EXPECT_FALSE(owner.Valid());
         EXPECT_FALSE(owner.Close()) << "nothing left to close";
       },
       {9}},
      {"a failed close is told and not tried again",
       [] {
         Owner owner(kFailsToClose);
         EXPECT_FALSE(owner.Close());
         EXPECT_FALSE(owner.Valid());
       },
       {kFailsToClose}},
      {"close of a value that means none calls nothing",
       [] {
         Owner owner(kAlsoNone);
         EXPECT_FALSE(owner.Close());
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by all cases, and some steps read it midway, so it must start empty.
    g_closed.clear();
    c.steps();
    EXPECT_EQ(g_closed, c.closed);
  }
}

}  // namespace
