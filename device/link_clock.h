// The link's time. The console keeps the link to the amplifier with a few timers: the transmit
// tick (which counts itself), the heartbeat and the replies it misses, the connect timer that
// asks for the image until one is applied, the rearm timer that slows the heartbeat a second
// after a switch, and the level polling of the noise-gate dialog. This object holds all of them,
// and the ages of the image requests that await their image. It is told what happened and the
// time, and says what is due; it makes no call of its own. The console turns its window timer's
// ticks into this clock and carries out what it says; tests drive it with a clock of their own.
//
// Rules beyond the timers themselves:
// - The heartbeat keeps its own period however busy the user keeps the link: an ordinary frame
//   never puts it off, so an amplifier that stops answering or hearing shows while the user
//   edits too. A frame whose command wants a longer quiet time (the image request, a recall, a
//   switch, the gate thresholds, a factory reset) gives the amplifier that time after it before
//   the next heartbeat.
// - Each timer runs from its own ticks, not from when the window's timer happened to serve it,
//   so a window tick that comes a little early or late neither skips nor stretches a period.
// - The link counts as lost (not alive, not synced: the status line says so) once 13 heartbeat
//   replies in a row are missing, until the amplifier answers again and an image is applied, as
//   at opening.
// - A request is given up once it has been written and has waited kAnswerAgeMs for its image,
//   by time, whatever the timers do meanwhile (the time a stalled writer holds it does not
//   count), or at the next tick of the connect timer that asks again. Giving up only stops it
//   holding a new request back: its answer may still come, and the link's traffic tells it from
//   the next one's.
// - An image lost on its way (damaged, cut off) is asked for again by the connect timer, at its
//   pace, never at once.

// Threads: the owner's thread calls everything here. Plain computation: it builds in both
// builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Milliseconds on the console's clock.
using LinkTime = std::int64_t;

// Each image request handed to the writer has its own number, so that its age can follow it.
using RequestId = std::uint32_t;

// The periods, in milliseconds.
inline constexpr LinkTime TRANSMIT_PERIOD_MS = 100;
inline constexpr LinkTime HEARTBEAT_PERIOD_MS = 2000;
inline constexpr LinkTime HEARTBEAT_SLOW_PERIOD_MS = 3000;
inline constexpr LinkTime HEARTBEAT_RESET_PERIOD_MS = 4000;
inline constexpr LinkTime CONNECT_PERIOD_MS = 3000;
inline constexpr LinkTime REARM_PERIOD_MS = 1000;
inline constexpr LinkTime LEVEL_POLL_PERIOD_MS = 2000;
// The longest the console waits for the last frames of a link to go out before it lets it go
// (closing, or opening another amplifier): the frames get the chance to be written and, when
// closing, about a second for the amplifier to take the closing frame.
inline constexpr LinkTime LAST_FRAMES_LIMIT_MS = 1500;

enum class LinkTimer : std::uint8_t { Transmit, Heartbeat, Connect, Rearm, LevelPoll };
inline constexpr std::size_t LINK_TIMER_COUNT = 5;

// What a queued frame does to the timers: the quiet time it gives the amplifier before the
// next heartbeat.
enum class FrameKind : std::uint8_t {
  Query,         // heartbeats, queries, the image upload, the link's copy and unlink: nothing
  Setting,       // most frames (values, the closing and navigation frames): the heartbeat's own 2 s
  SlowSetting,   // the image request, a recall, button 3: 3 s
  Switch,        // an output, phase or EQ-bypass switch: 3 s, and 3 s from a second later
  Rearmed,       // a scene save or an EQ reset: 3 s from a second later
  Gate,          // the gate thresholds: 3 s, and the level polled 2 s later
  FactoryReset,  // 4 s
};

// What a moment of the clock asks of the console, in this order: give the requests up, count the
// transmit tick, transmit, send a heartbeat, ask for the image, poll the level, and at the tick
// refresh the status line.
struct LinkDuties {
  std::vector<RequestId> givenUp;  // they answer nothing any more
  bool tick = false;               // a transmit tick: count it, refresh the status line
  bool transmit = false;           // send what waits (a tick while the link is not paused)
  bool heartbeat = false;          // send a heartbeat, unless a frame waits
  bool askForImage = false;        // queue the image request (one outstanding at most)
  bool pollLevel = false;          // ask for the signal level at once
};

class LinkClock {
 public:
  // The transmit ticks are counted up to here.
  static constexpr int kTickCountLimit = 10000;
  // Heartbeat ticks without a reply before the next one asks for the image; it asks again every
  // as many ticks after that while no reply comes.
  static constexpr int kMissesBeforeAsking = 12;
  // Replies missing in a row when the link counts as lost. The heartbeat tick after the one
  // that sent the last of them sees it: a reply to that one still counts.
  static constexpr int kMissingWhenLost = 13;
  // How long a written request holds a new one back. The amplifier answers in a few
  // milliseconds; an image that has not come by then was most likely lost, and waiting longer
  // would only keep a new request back. A busy amplifier may still answer it later.
  static constexpr LinkTime kAnswerAgeMs = 2 * HEARTBEAT_PERIOD_MS;

  // The console comes up: the transmit, heartbeat (2 s) and connect timers run from now.
  void Start(LinkTime now);

  // --- What happened ---------------------------------------------------------------------------
  // A link was opened, or tried (at start, a reconnection, a reopening): not alive, not synced,
  // no reply missing yet; the heartbeat (2 s) and the connect timer run from now.
  void Opened(LinkTime now);
  // The link ended: not alive, not synced. The timers run on.
  void Shut();
  // A write failed, or nothing answered the heartbeats for long: the link counts as lost until
  // the amplifier answers again and its image has been applied, as at opening; the connect timer
  // runs again to ask for it.
  void Lost(LinkTime now);
  // An image on its way was lost: the connect timer asks for it again at its next tick, and on
  // while none is applied.
  void ImageLost(LinkTime now);
  // The firmware update holds the link still: no transmit, heartbeat or polling.
  void SetPaused(bool paused) { m_paused = paused; }
  // A builder is filling the queue: the heartbeat tick waits.
  void SetFilling(bool filling) { m_filling = filling; }
  void FrameQueued(LinkTime now, FrameKind kind);
  // A heartbeat or probe reply.
  void ReplyArrived();
  // A whole image, applied or not; and one applied.
  void ImageArrived() { m_alive = true; }
  void ImageApplied();
  // The noise-gate dialog opens (the level is polled every 2 s from now) or closes.
  void PollLevel(LinkTime now, bool on);
  // The image requests the writer has written that still await their image, oldest first; a
  // request's age runs from the first time it is listed here.
  void RequestsWritten(LinkTime now, const std::vector<RequestId>& written);

  // --- What is due -------------------------------------------------------------------------------
  // Runs every timer due by now, each once at most (as a window timer's missed ticks come as
  // one), in the order of LinkTimer: a heartbeat that finds the link lost restarts the connect
  // timer before it could tick, and the rearm timer's quiet time follows a heartbeat of the same
  // moment.
  LinkDuties AdvanceTo(LinkTime now);
  // The tick count after one more transmit tick.
  static int CountTick(int count) { return count < kTickCountLimit ? count + 1 : count; }

  // --- State -------------------------------------------------------------------------------------
  // A reply or an image arrived since the link opened (or counted as lost).
  bool Alive() const { return m_alive; }
  // An image was applied since then: the status line shows the link.
  bool Synced() const { return m_synced; }
  // Heartbeat ticks since the last reply.
  int MissCount() const { return m_missCount; }
  bool Running(LinkTimer timer) const { return At(timer).running; }
  // When the timer is due next (meaningful while it runs).
  LinkTime NextDue(LinkTimer timer) const { return At(timer).due; }
  bool Paused() const { return m_paused; }

 private:
  struct Timer {
    bool running = false;
    LinkTime due = 0;
  };

  Timer& At(LinkTimer timer) { return m_timers[static_cast<std::size_t>(timer)]; }
  const Timer& At(LinkTimer timer) const { return m_timers[static_cast<std::size_t>(timer)]; }
  static LinkTime Period(LinkTimer timer);
  void Run(LinkTimer timer, LinkTime now);
  // No heartbeat before quiet ms from now.
  void QuietFor(LinkTime now, LinkTime quiet);
  void Fire(LinkTimer timer, LinkTime now, LinkDuties& duties);

  std::array<Timer, LINK_TIMER_COUNT> m_timers{};
  bool m_alive = false;
  bool m_synced = false;
  bool m_imageWanted = false;  // an image was lost on its way: the connect timer asks again
  bool m_paused = false;
  bool m_filling = false;
  int m_missCount = 0;
  std::map<RequestId, LinkTime> m_writtenAt;  // the requests awaiting their image
};
