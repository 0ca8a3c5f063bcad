// The frames on their way to the amplifier, and what its answers tell of them. Frames wait in the
// send queue until a transmit tick hands them to the one writer; a failed write gives its frames
// back.
//
// The amplifier answers in the order it heard, and answers every request it heard, however late.
// So:
// - The images that come back answer the image requests in the order those were written. An
//   image is applied only when no change was handed to the writer after the request it answers
//   (and none waits): otherwise it would put back a value the user has changed since. Such an
//   image is dropped and the image asked for once more, once the changes have gone out. A
//   request given up (by the link's clock, LinkTimer and LinkClock) no longer holds a new one
//   back, but it may still be answered: until something shows it was not heard, the next image
//   is taken as its answer, and dropped when a change came after it. One request at most is
//   outstanding, given-up ones apart.
// - A heartbeat's reply tells that the amplifier heard what was written before that heartbeat,
//   and answered it: a request written before it that has no image by then was lost.
// - When a reply comes while earlier heartbeats or requests went unanswered, the amplifier may
//   have missed what was written since it last answered (it went deaf for a while: its processor restarting,
//   a bridge passing nothing on). Every setting written since then goes out again, the latest
//   value of each, and the image is asked for behind them so that the console shows what the
//   amplifier holds. What cannot be repeated (a recall, a factory reset, a scene save, an EQ
//   reset) is not sent again: only what came after the last of them, and the image then shows
//   what the amplifier made of it. A spell of deafness that falls between two heartbeats leaves
//   no sign, and what it swallowed stays lost.
//
// Threads: the owner's thread calls everything here. Plain computation over a report port: it
// builds in both builds, and tests drive it over a fake port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "device/link_clock.h"
#include "device/link_writer.h"
#include "device/send_queue.h"

class LinkTraffic {
 public:
  LinkTraffic(ReportPort& port, LinkWriter::BeforeReport beforeReport);
  LinkTraffic(const LinkTraffic&) = delete;
  LinkTraffic& operator=(const LinkTraffic&) = delete;

  // The writer's thread, for the port open now. A stop ends the write in progress at once (the
  // port is asked to stop) and leaves the frames it could not write for the next tick to take
  // back.
  void Start() { m_writer.Start(); }
  void Stop() { m_writer.Stop(); }

  // Queues a frame, replacing the waiting one of the same target.
  void Put(const std::uint8_t* frame, std::size_t length) { m_queue.Put(frame, length); }
  // Queues an image request, unless one is outstanding already (waiting, or written and neither
  // answered nor given up) or a dropped image is to be asked for again: that answer comes
  // anyway. True when it was queued.
  bool AskForImage(const std::uint8_t* frame, std::size_t length);

  // A transmit tick with the port open. Takes back the frames a failed write left (true: a
  // write failed since the last tick, the link counts as lost), then, unless the writer is
  // still busy, asks again for a dropped image once no change waits, and hands every waiting
  // frame to the writer.
  bool Tick();

  // An image arrived: true when it may be applied. False when it misses a change (handed after
  // the request it answers, or still waiting); the image is then asked for again by a later
  // tick, behind the changes.
  bool TakeImage();
  // An image was on its way but was lost (cut off, or damaged): the request it answered (the
  // oldest one) gets none. The link's clock asks again.
  void ImageLost();
  // A heartbeat's reply arrived. True when replies were missing before it: the settings the
  // amplifier may have missed are queued again and the image will be asked for behind them.
  bool HeartbeatAnswered();

  // The requests outstanding that the writer has written, oldest first: their answers may come.
  std::vector<RequestId> WrittenRequests() const;
  // The request waited too long: it holds no new one back, though its image may still come.
  void GiveUp(RequestId id);
  // A new link: the answers to the old one's frames never come.
  void ForgetRequests();
  // Frames made for another amplifier: the waiting ones and those a failed write left go, and
  // with them the requests and a pending ask.
  void DropFrames();

  bool Writing() const { return m_writer.Writing(); }
  // Nothing waits, nothing is being written, and no frame a failed write left waits to be taken
  // back: every frame queued went out.
  bool AllWritten() const { return m_queue.Empty() && !m_writer.Writing() && !m_writer.HoldsUnsent(); }
  void WaitUntilWritten() const { m_writer.WaitUntilWritten(); }
  bool WaitUntilWritten(std::chrono::milliseconds limit) const { return m_writer.WaitUntilWritten(limit); }

  const SendQueue& Waiting() const { return m_queue; }
  void ClearWaiting() { m_queue.Clear(); }
  // True while an image request is outstanding (see AskForImage) or a dropped image is to be
  // asked for again.
  bool ImageAwaited() const { return OutstandingRequest() || m_askAgain; }

 private:
  // Every frame handed to the writer has its place in the order of writing.
  using Place = std::uint64_t;

  // One image request handed to the writer and not yet answered.
  struct Request {
    RequestId id = 0;
    Place place = 0;
    bool changedAfter = false;  // a change was handed to the writer after it
    bool givenUp = false;       // it holds no new request back
  };
  // A change written that the amplifier has not shown it heard.
  struct Unheard {
    Place place = 0;
    SendQueue::Frame frame;
  };

  bool OutstandingRequest() const;
  // The last hand-over's frames from `from` on were never written.
  void ForgetUnwritten(Place from, const std::vector<SendQueue::Frame>& unsent);
  void Record(Place place, const SendQueue::Frame& frame);
  // Queues again what the amplifier may have missed, and the image behind it.
  void SendUnheardAgain();

  SendQueue m_queue;
  LinkWriter m_writer;
  std::deque<Request> m_requests;  // oldest first
  bool m_askAgain = false;         // an image was dropped: ask again once the changes are out
  bool m_handedChanges = false;    // the frames the writer has in hand change a setting
  RequestId m_nextId = 1;
  Place m_nextPlace = 1;
  Place m_handFrom = 0;            // the last hand-over's first place: it may still be being written
  Place m_oldestHeartbeat = 0;     // of the heartbeats written and not answered
  std::size_t m_heartbeatsOut = 0;
  std::deque<Unheard> m_unheard;   // oldest first, the latest of each target only
};
