// The frames on their way to the amplifier, and the amplifier's images matched to the requests
// they answer. Frames wait in the send queue until a transmit tick hands them to the one writer;
// a failed write gives its frames back. The amplifier answers in the order the frames were
// written, so the images that come back answer the image requests in that order, and an image
// is applied only when no change was handed to the writer after the request it answers (and
// none waits): otherwise it would put back a value the user has changed since. Such an image is
// dropped and the image asked for once more, once the changes have gone out. One request at
// most is outstanding; one that stays unanswered for a while no longer holds a new one back.
//
// Threads: the owner's thread calls everything here. Plain computation over a report port: it
// builds in both builds, and tests drive it over a fake port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "device/link_writer.h"
#include "device/send_queue.h"

class LinkTraffic {
 public:
  // Heartbeat ticks (with the writer done) after which an unanswered request counts as lost: it
  // no longer keeps a new request from going out. The amplifier's image takes far less than the
  // period between two heartbeat ticks, but an image can be lost on its way (a report that goes
  // out restarts the collection of the reply, and a damaged image fails its sum).
  static constexpr int kAnswerHeartbeats = 2;

  LinkTraffic(ReportPort& port, LinkWriter::BeforeReport beforeReport);
  LinkTraffic(const LinkTraffic&) = delete;
  LinkTraffic& operator=(const LinkTraffic&) = delete;

  // The writer's thread, for the port open now; a stop leaves the frames it could not write
  // for the next tick to take back.
  void Start() { m_writer.Start(); }
  void Stop() { m_writer.Stop(); }

  // Queues a frame, replacing the waiting one of the same target.
  void Put(const std::uint8_t* frame, std::size_t length) { m_queue.Put(frame, length); }
  // Queues an image request, unless one is outstanding already (waiting, or written and not yet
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

  // A heartbeat tick: the requests outstanding grow older (while the writer is done with them).
  void HeartbeatTick();
  // An image was on its way but was lost (cut off, or damaged): the request it answered gets
  // none, and the image is asked for again by a later tick.
  void ImageLost();
  // Nothing has answered for long: the requests outstanding hold no new one back.
  void ExpireRequests();
  // A new link: the answers to the old one's requests never come.
  void ForgetRequests();
  // Frames made for another amplifier: the waiting ones and those a failed write left go, and
  // with them the requests and a pending ask.
  void DropFrames();

  bool Writing() const { return m_writer.Writing(); }
  void WaitUntilWritten() const { m_writer.WaitUntilWritten(); }
  bool WaitUntilWritten(std::chrono::milliseconds limit) const { return m_writer.WaitUntilWritten(limit); }

  const SendQueue& Waiting() const { return m_queue; }
  void ClearWaiting() { m_queue.Clear(); }
  // True while an image request is outstanding (see AskForImage) or a dropped image is to be
  // asked for again.
  bool ImageAwaited() const { return OutstandingRequest() || m_askAgain; }

 private:
  // One image request handed to the writer and not yet answered.
  struct Request {
    bool changedAfter = false;  // a change was handed to the writer after it
    int heartbeats = 0;         // heartbeat ticks since, with the writer done
  };

  bool OutstandingRequest() const;

  SendQueue m_queue;
  LinkWriter m_writer;
  std::deque<Request> m_requests;  // oldest first
  bool m_askAgain = false;         // an image was dropped: ask again once the changes are out
  bool m_handedChanges = false;    // the frames the writer has in hand change a setting
};
