// The frames on their way to the amplifier, and the amplifier's images matched to the requests
// they answer. Frames wait in the send queue until a transmit tick hands them to the one writer;
// a failed write gives its frames back. The amplifier answers in the order the frames were
// written, so the images that come back answer the image requests in that order, and an image
// is applied only when no change was handed to the writer after the request it answers (and
// none waits): otherwise it would put back a value the user has changed since. Such an image is
// dropped and the image asked for once more, once the changes have gone out. One request at
// most is outstanding. Each request handed to the writer has a number, by which the link's clock
// follows its age (LinkClock) and gives it up: a request given up no longer holds a new one
// back, and answers nothing.
//
// Threads: the owner's thread calls everything here. Plain computation over a report port: it
// builds in both builds, and tests drive it over a fake port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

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

  // An image was on its way but was lost (cut off, or damaged): the request it answered (the
  // oldest outstanding) gets none, and the image is asked for again by a later tick.
  void ImageLost();
  // The requests outstanding that the writer has written, oldest first: their answers may come.
  std::vector<RequestId> WrittenRequests() const;
  // The request waited too long: it holds no new one back, and no image is taken for it.
  void GiveUp(RequestId id);
  // A new link: the answers to the old one's requests never come.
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
  // One image request handed to the writer and not yet answered.
  struct Request {
    RequestId id = 0;
    std::uint64_t hand = 0;     // the hand-over that carried it
    bool changedAfter = false;  // a change was handed to the writer after it
  };

  bool OutstandingRequest() const;

  SendQueue m_queue;
  LinkWriter m_writer;
  std::deque<Request> m_requests;  // oldest first
  bool m_askAgain = false;         // an image was dropped: ask again once the changes are out
  bool m_handedChanges = false;    // the frames the writer has in hand change a setting
  RequestId m_nextId = 1;
  std::uint64_t m_hands = 0;       // hand-overs so far: the last one may still be being written
};
