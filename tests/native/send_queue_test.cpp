/*
 * Checks how a queue of outgoing frames merges, orders and returns its entries, and how a single
 * frame is classified. Small builders turn the frame functions' output into byte vectors, so a
 * frame can be queued and later compared byte for byte with what comes out. The target that
 * TargetOf reads from a frame decides whether it replaces a waiting one; the replacement joins the
 * back of the queue. TakeAll hands over everything and leaves the queue empty, while PutBack
 * returns frames to the front. The last table covers the questions asked about a frame's kind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/frames.h"
#include "device/send_queue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes a plain function pointer, so a builder that needs more arguments must be wrapped in a
// lambda without captures. Just the n bytes the builder reports are copied, leaving the rest of
// the buffer out of comparisons.
Bytes Built(std::size_t (*build)(TxBuffer&)) {
  TxBuffer buf{};
  const std::size_t n = build(buf);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(n));
}

Bytes Level(std::uint8_t channel, std::uint16_t value) {
  TxBuffer buf{};
  const std::size_t n = BuildCmdFrame(buf, CMD_SET_LEVEL, 0, channel, value);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(n));
}

// Frequency and Q are fixed, so two frames with the same command, slot and channel differ by gain
// alone.
Bytes Band(std::uint8_t cmd, std::uint8_t slot, std::uint8_t channel, std::int16_t gain) {
  TxBuffer buf{};
  FilterRecord filter{};
  filter.freq = 1000;
  filter.q = 20;
  filter.gain = gain;
  const std::size_t n = BuildBandFrame(buf, cmd, slot, channel, filter, false);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(n));
}

Bytes Mix(std::uint8_t input, std::uint8_t channel, std::uint16_t value) {
  TxBuffer buf{};
  const std::size_t n = BuildCmdFrame(buf, CMD_SET_MIX, input, channel, value);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(n));
}

Bytes Image(std::int16_t masterLevel) {
  ParamImage image{};
  image.masterLevel = masterLevel;
  TxBuffer buf{};
  const std::size_t n = BuildImageFrame(buf, image);
  return Bytes(buf.begin(), buf.begin() + static_cast<long>(n));
}

void Put(SendQueue& queue, const Bytes& frame) { queue.Put(frame.data(), frame.size()); }

std::vector<Bytes> Drain(SendQueue& queue) { return queue.TakeAll(); }

TEST(SendQueue, ALaterFrameForTheSameTargetReplacesTheWaitingOne) {
  SendQueue queue;
  Put(queue, Level(2, 0xFF83));
  Put(queue, Level(2, 0xFF80));
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Level(2, 0xFF80)}));
}

TEST(SendQueue, FramesForOtherTargetsAllGoOutInTheOrderQueued) {
  SendQueue queue;
  const Bytes request = Built([](TxBuffer& b) { return BuildShortFrame(b, CMD_READ_IMAGE); });
  Put(queue, Band(CMD_SET_BAND, 3, 0, -30));  // a band gain typed
  Put(queue, Band(CMD_SET_BAND, 4, 0, 10));   // and the next band's stepped in the same tick
  Put(queue, Level(1, 0));
  Put(queue, request);  // the receive thread's image request over the user's edits
  // Command, slot or channel differs between these four, so none replaces another and the order of
  // the puts survives.
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Band(CMD_SET_BAND, 3, 0, -30),
                                              Band(CMD_SET_BAND, 4, 0, 10), Level(1, 0), request}));
}

TEST(SendQueue, TheReplacingFrameGoesOutAfterTheFramesQueuedBeforeIt) {
  SendQueue queue;
  Put(queue, Level(0, 1));
  Put(queue, Level(1, 2));
  Put(queue, Level(0, 3));
  // Level(0, 3) does not take over the first place that Level(0, 1) held: the old entry goes and
  // the new one joins the back, behind channel 1.
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Level(1, 2), Level(0, 3)}));
}

TEST(SendQueue, ADragOverManyTicksWorthOfValuesKeepsOneEntryPerTarget) {
  SendQueue queue;
  for (std::uint16_t v = 0; v < 500; ++v) {
    // The remainder spreads the values over channels 0 to 2: 497 % 3 is 2, 498 % 3 is 0 and 499 %
    // 3 is 1. With the image that makes four targets, so 1000 puts end as four entries.
    Put(queue, Level(static_cast<std::uint8_t>(v % 3), v));
    Put(queue, Image(static_cast<std::int16_t>(-v)));
  }
  // Each target holds its last value, in the order of the last puts: 497, 498, 499.
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Level(2, 497), Level(0, 498), Level(1, 499), Image(-499)}));
}

TEST(SendQueue, AnEmptyFrameIsNotQueued) {
  SendQueue queue;
  // A null pointer with length zero must be accepted and leave no entry behind.
  queue.Put(nullptr, 0);
  EXPECT_TRUE(queue.Empty());
}

// Two frames put one after the other, and whether the second must replace the first.
struct TargetCase {
  const char* name;
  Bytes first;
  Bytes second;
  bool sameTarget;
};

TEST(SendQueue, WhatCountsAsTheSameTarget) {
  const auto shortFrame = [](std::uint8_t cmd) {
    TxBuffer b{};
    // The build call sits among the constructor's arguments, so it has finished filling the buffer
    // before the constructor copies from it.
    return Bytes(b.begin(), b.begin() + static_cast<long>(BuildShortFrame(b, cmd)));
  };
  const auto summedFrame = [](std::uint8_t cmd) {
    TxBuffer b{};
    return Bytes(b.begin(), b.begin() + static_cast<long>(BuildSummedShortFrame(b, cmd)));
  };
  const Bytes heartbeat = Built(BuildHeartbeatFrame);
  const TargetCase cases[] = {
      {"a level of one channel twice", Level(2, 1), Level(2, 2), true},
      {"levels of two channels", Level(2, 1), Level(3, 1), false},
      {"level and delay of one channel", Level(2, 1),
       [] {
         // Channel 2 and value 1 match Level(2, 1), which leaves the command as the one difference
         // between the two frames.
         TxBuffer b{};
         return Bytes(b.begin(), b.begin() + static_cast<long>(BuildCmdFrame(b, CMD_SET_DELAY, 0, 2, 1)));
       }(),
       false},
      {"one band twice", Band(CMD_SET_BAND, 3, 1, 10), Band(CMD_SET_BAND, 3, 1, -10), true},
      {"one band slot on two channels", Band(CMD_SET_BAND, 3, 1, 10), Band(CMD_SET_BAND, 3, 2, 10), false},
      {"two band slots", Band(CMD_SET_BAND, 3, 1, 10), Band(CMD_SET_BAND, 4, 1, 10), false},
      {"a band alone and linked", Band(CMD_SET_BAND, 3, 1, 10), Band(CMD_SET_BAND_PAIR1, 3, 1, 10), false},
      {"the two mixer inputs of one channel", Mix(0, 4, 1), Mix(1, 4, 1), false},
      {"one mixer input twice", Mix(1, 5, 0), Mix(1, 5, 0xFFFF), true},
      {"the image request plain and summed", shortFrame(CMD_READ_IMAGE), summedFrame(CMD_READ_IMAGE), true},
      {"two short commands", shortFrame(CMD_READ_IMAGE), shortFrame(CMD_READ_NAV), false},
      {"two heartbeats", heartbeat, heartbeat, true},
      {"two image uploads", Image(0), Image(-100), true},
  };
  for (const TargetCase& c : cases) {
    // The rule is tested twice: here on TargetOf alone, then below through the queue, which must
    // merge exactly the pairs whose targets are equal.
    EXPECT_EQ(TargetOf(c.first.data(), c.first.size()) == TargetOf(c.second.data(), c.second.size()),
              c.sameTarget)
        << c.name;
    SendQueue queue;
    Put(queue, c.first);
    Put(queue, c.second);
    EXPECT_EQ(queue.Size(), c.sameTarget ? 1u : 2u) << c.name;
    // The later frame is last in both outcomes, either as the sole entry or behind the first.
    EXPECT_EQ(queue.At(queue.Size() - 1), c.second) << c.name << ": the later frame is the one kept";
  }
}

Bytes ShortOf(std::uint8_t cmd) {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildShortFrame(b, cmd)));
}

// Level(ch, v) is the same as this with CMD_SET_LEVEL, p1 zero and p2 the channel.
Bytes Cmd(std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2, std::uint16_t value) {
  TxBuffer b{};
  return Bytes(b.begin(), b.begin() + static_cast<long>(BuildCmdFrame(b, cmd, p1, p2, value)));
}

// The scene slot travels in the second parameter, where a level frame has its channel.
Bytes Recall(std::uint8_t slot) { return Cmd(CMD_RECALL_SCENE, 0, slot, 0); }

TEST(SendQueue, FramesPutBackGoFirstUnlessANewerFrameForTheirTargetWaits) {
  SendQueue queue;
  Put(queue, Level(1, 9));   // newer than the level put back
  Put(queue, Level(4, 1));
  // Level(1, 5) is dropped because Level(1, 9) already waits for that target, and the older value
  // must not overwrite the newer one. The other three have no waiting rival, so they go ahead of
  // both waiting levels and keep their own order.
  queue.PutBack({Level(1, 5), Image(-10), ShortOf(CMD_READ_IMAGE), Band(CMD_SET_BAND, 2, 0, 3)});
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Image(-10), ShortOf(CMD_READ_IMAGE), Band(CMD_SET_BAND, 2, 0, 3),
                                              Level(1, 9), Level(4, 1)}));

  // Into an empty queue everything comes back in its order.
  queue.PutBack({Level(1, 5), Level(2, 5), Bytes{}});
  // The empty frame at the end of the list is dropped, just as Put drops one.
  EXPECT_EQ(Drain(queue), (std::vector<Bytes>{Level(1, 5), Level(2, 5)}));
}

TEST(SendQueue, TakingAllLeavesItEmptyAndKeepsTheOrder) {
  SendQueue queue;
  Put(queue, Level(1, 5));
  Put(queue, Level(2, 5));
  EXPECT_EQ(queue.TakeAll(), (std::vector<Bytes>{Level(1, 5), Level(2, 5)}));
  EXPECT_TRUE(queue.Empty());
}

// What a frame is to the link: a question, one the amplifier answers with its image, the
// heartbeat, and a change that could go again unharmed.
TEST(SendQueue, WhatOnlyAsksBringsTheImageBackIsAHeartbeatOrCanGoAgain) {
  // The flags are separate answers, not opposites: a scene save neither only asks nor may be
  // repeated, and a factory reset changes settings and also brings the image.
  struct Case {
    const char* name;
    Bytes frame;
    bool onlyAsks;
    bool bringsImage;
    bool heartbeat;
    bool repeatable;
  };
  // Written out by hand with CMD_HEARTBEAT as its command, yet expected not to count as a
  // heartbeat, so that command byte alone does not make a frame one.
  const Bytes versionRequest = {0x55, 0xAA, 0x08, CMD_HEARTBEAT, 0xFF, 0xFF, 0x56, 0x00};
  const Case cases[] = {
      {"heartbeat", Built(BuildHeartbeatFrame), true, false, true, false},
      {"version request", versionRequest, true, false, false, false},
      {"image request", ShortOf(CMD_READ_IMAGE), true, true, false, false},
      {"level query", ShortOf(CMD_READ_LEVEL), true, false, false, false},
      {"gate query", ShortOf(CMD_READ_GATE), true, false, false, false},
      {"navigation read", ShortOf(CMD_READ_NAV), true, false, false, false},
      {"closing", ShortOf(CMD_CLOSE), true, false, false, false},
      {"factory reset", ShortOf(CMD_FACTORY_RESET), false, true, false, false},
      {"scene recall", Recall(3), false, true, false, false},
      {"scene save", Cmd(CMD_SAVE_SCENE, 0, 2, 0), false, false, false, false},
      {"EQ reset", Cmd(CMD_RESET_EQ, 0, 2, 2), false, false, false, false},
      {"EQ reset of a pair", Cmd(CMD_RESET_EQ_PAIR, 0, 2, 2), false, false, false, false},
      {"link copy", Cmd(CMD_LINK_COPY, 0, 0, 1), false, false, false, false},
      {"button 3", Cmd(CMD_BUTTON3, 0, 0, 0), false, false, false, false},
      {"unlink", Cmd(CMD_UNLINK, 0, 0, 0), false, false, false, true},
      {"output", Cmd(CMD_SET_OUTPUT, 0, 2, 1), false, false, false, true},
      {"level", Level(1, 5), false, false, false, true},
      {"band", Band(CMD_SET_BAND, 3, 1, 10), false, false, false, true},
      {"image upload", Image(-10), false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnlyAsks(c.frame.data(), c.frame.size()), c.onlyAsks) << c.name;
    EXPECT_EQ(BringsImage(c.frame.data(), c.frame.size()), c.bringsImage) << c.name;
    EXPECT_EQ(IsHeartbeat(c.frame.data(), c.frame.size()), c.heartbeat) << c.name;
    EXPECT_EQ(Repeatable(c.frame.data(), c.frame.size()), c.repeatable) << c.name;
    SendQueue queue;
    // A heartbeat, which only asks, goes in first. HoldsChanges must therefore look beyond the
    // front entry to find a change behind it, and must stay false when the second frame only asks
    // too.
    Put(queue, Built(BuildHeartbeatFrame));
    Put(queue, c.frame);
    EXPECT_EQ(queue.HoldsChanges(), !c.onlyAsks) << c.name;
  }
}

}  // namespace
