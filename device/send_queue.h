// The frames waiting for the next transmit tick, keyed by what they address. A frame replaces
// the one still waiting for the same target (the same command, and the same channel, band or
// pair), so a slider drag sends only its latest value; frames for other targets wait beside it
// and go out in the order they were queued, the replacing frame counting as queued last. There
// is one entry per target at most, so nothing ever needs to be dropped.
// Plain computation: no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// What a frame addresses: its form (by length), its command, and for command and band frames
// the two bytes that name the channel, band, pair or input.
struct FrameTarget {
  std::size_t length = 0;
  std::uint8_t command = 0;
  std::uint8_t first = 0;
  std::uint8_t second = 0;

  friend bool operator==(const FrameTarget& a, const FrameTarget& b) {
    return a.length == b.length && a.command == b.command && a.first == b.first &&
           a.second == b.second;
  }
  friend bool operator!=(const FrameTarget& a, const FrameTarget& b) { return !(a == b); }
};

// The target of a built frame of length bytes. Every image frame has one target, the image.
FrameTarget TargetOf(const std::uint8_t* frame, std::size_t length);

// A frame that only asks the amplifier for something (a heartbeat or version reply, its image,
// the signal level, the gate thresholds, the navigation settings, a probe reply) or says that
// the console closes: it changes none of the amplifier's settings.
bool OnlyAsks(const std::uint8_t* frame, std::size_t length);

// A frame that the amplifier answers with its whole image: the image request, and the recall
// of a scene or preset and the factory reset, after which it sends its new image unasked.
bool BringsImage(const std::uint8_t* frame, std::size_t length);

// The heartbeat, whose reply tells that the amplifier heard it.
bool IsHeartbeat(const std::uint8_t* frame, std::size_t length);

// A change that leaves the amplifier the same however often it hears it: it sets values (a
// level, a band, a switch, the whole image). A recall, a factory reset, a scene save, an EQ
// reset, the link's copy and button 3 act on what the amplifier holds at that moment instead:
// heard again later, they would act on what came between.
bool Repeatable(const std::uint8_t* frame, std::size_t length);

class SendQueue {
 public:
  using Frame = std::vector<std::uint8_t>;

  // Queues a copy of the frame; an empty frame is ignored.
  void Put(const std::uint8_t* frame, std::size_t length);
  // Puts frames that were taken but did not go out back in front of the waiting ones, in their
  // order. A frame whose target has a frame waiting already is dropped: the waiting one is
  // newer.
  void PutBack(std::vector<Frame> frames);
  bool Empty() const { return m_frames.empty(); }
  std::size_t Size() const { return m_frames.size(); }
  // The i-th waiting frame, in sending order.
  const Frame& At(std::size_t i) const { return m_frames.at(i); }
  // Removes and returns every waiting frame, in sending order.
  std::vector<Frame> TakeAll();
  void Clear() { m_frames.clear(); }
  // True when a waiting frame would change a setting of the amplifier.
  bool HoldsChanges() const;

 private:

  std::deque<Frame> m_frames;
};
