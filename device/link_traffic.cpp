#include "device/link_traffic.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "device/frames.h"
#include "device/protocol.h"

LinkTraffic::LinkTraffic(ReportPort& port, LinkWriter::BeforeReport beforeReport)
    : m_writer(port, std::move(beforeReport)) {}

bool LinkTraffic::OutstandingRequest() const {
  for (std::size_t i = 0; i < m_queue.Size(); ++i) {
    const SendQueue::Frame& f = m_queue.At(i);
    if (BringsImage(f.data(), f.size()) && OnlyAsks(f.data(), f.size())) return true;
  }
  return std::any_of(m_requests.begin(), m_requests.end(), [](const Request& r) { return !r.givenUp; });
}

bool LinkTraffic::AskForImage(const std::uint8_t* frame, std::size_t length) {
  // A dropped image is asked for again anyway, once the changes have gone out.
  if (OutstandingRequest() || m_askAgain) return false;
  m_queue.Put(frame, length);
  return true;
}

bool LinkTraffic::Tick() {
  bool lost = false;
  std::vector<SendQueue::Frame> unsent;
  if (m_writer.TakeUnsent(unsent)) {
    ForgetUnwritten(m_nextPlace - unsent.size(), unsent);
    // Every edit made meanwhile is queued already and newer: it goes out instead of the old one.
    m_queue.PutBack(std::move(unsent));
    lost = true;
  }
  // While the writer still writes, the frames wait for a later tick, each target's newest value
  // replacing the one before.
  if (m_writer.Writing()) return lost;

  if (m_askAgain && !m_queue.HoldsChanges() && !OutstandingRequest()) {
    TxBuffer request{};
    m_queue.Put(request.data(), BuildShortFrame(request, CMD_READ_IMAGE));
    m_askAgain = false;
  }
  if (m_queue.Empty()) return lost;

  std::vector<SendQueue::Frame> frames = m_queue.TakeAll();
  // The writer takes the frames themselves: what is recorded of them is copied first.
  const std::vector<SendQueue::Frame> handed = frames;
  if (!m_writer.Hand(frames)) {
    m_queue.PutBack(std::move(frames));  // no writer runs: they keep waiting
    return lost;
  }
  m_handFrom = m_nextPlace;
  m_handedChanges = false;
  for (const SendQueue::Frame& f : handed) Record(m_nextPlace++, f);
  return lost;
}

void LinkTraffic::Record(Place place, const SendQueue::Frame& f) {
  if (IsHeartbeat(f.data(), f.size())) {
    if (m_heartbeatsOut++ == 0) m_oldestHeartbeat = place;
    return;
  }
  if (!OnlyAsks(f.data(), f.size())) {
    m_handedChanges = true;
    for (Request& r : m_requests) r.changedAfter = true;
    const FrameTarget target = TargetOf(f.data(), f.size());
    m_unheard.erase(std::remove_if(m_unheard.begin(), m_unheard.end(),
                                   [&](const Unheard& u) { return TargetOf(u.frame.data(), u.frame.size()) == target; }),
                    m_unheard.end());
    m_unheard.push_back(Unheard{place, f});
  }
  if (BringsImage(f.data(), f.size())) m_requests.push_back(Request{m_nextId++, place, false, false});
}

void LinkTraffic::ForgetUnwritten(Place from, const std::vector<SendQueue::Frame>& unsent) {
  // They go out again, with places of their own.
  m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), [from](const Request& r) { return r.place >= from; }),
                   m_requests.end());
  m_unheard.erase(std::remove_if(m_unheard.begin(), m_unheard.end(), [from](const Unheard& u) { return u.place >= from; }),
                  m_unheard.end());
  if (m_heartbeatsOut > 0 && m_oldestHeartbeat >= from) {
    m_heartbeatsOut = 0;
  } else {
    m_heartbeatsOut -= static_cast<std::size_t>(std::count_if(
        unsent.begin(), unsent.end(), [](const SendQueue::Frame& f) { return IsHeartbeat(f.data(), f.size()); }));
  }
}

bool LinkTraffic::TakeImage() {
  bool missesChanges = m_queue.HoldsChanges();
  if (!m_requests.empty()) {
    missesChanges = missesChanges || m_requests.front().changedAfter;
    m_requests.pop_front();
  } else {
    // Sent unasked: it holds what the amplifier has, which is all but what is still written.
    missesChanges = missesChanges || (m_handedChanges && m_writer.Writing());
  }
  m_askAgain = missesChanges;
  return !missesChanges;
}

void LinkTraffic::ImageLost() {
  if (!m_requests.empty()) m_requests.pop_front();
}

bool LinkTraffic::HeartbeatAnswered() {
  // A reply with no heartbeat out answers one of a link before.
  if (m_heartbeatsOut == 0) return false;
  // Which of the heartbeats out it answers is not known: the oldest is the least it says.
  const Place answered = m_oldestHeartbeat;
  // An image asked for before it would have come first: those requests went unheard, or their
  // answers did, as the replies to the heartbeats out but one.
  const auto unanswered =
      std::remove_if(m_requests.begin(), m_requests.end(), [answered](const Request& r) { return r.place < answered; });
  const bool missing = m_heartbeatsOut > 1 || unanswered != m_requests.end();
  m_requests.erase(unanswered, m_requests.end());
  m_heartbeatsOut = 0;
  if (missing) {
    SendUnheardAgain();
    return true;
  }
  // No reply missing since the last one: what was written before this heartbeat was heard.
  m_unheard.erase(std::remove_if(m_unheard.begin(), m_unheard.end(), [answered](const Unheard& u) { return u.place < answered; }),
                  m_unheard.end());
  return false;
}

void LinkTraffic::SendUnheardAgain() {
  // No change was written since the amplifier last showed it heard: it holds what it was sent.
  if (m_unheard.empty()) return;
  const auto lastUnrepeatable =
      std::find_if(m_unheard.rbegin(), m_unheard.rend(),
                   [](const Unheard& u) { return !Repeatable(u.frame.data(), u.frame.size()); });
  std::vector<SendQueue::Frame> again;
  for (auto it = lastUnrepeatable.base(); it != m_unheard.end(); ++it) again.push_back(std::move(it->frame));
  m_unheard.clear();
  // A newer value of a target still waiting goes out in place of the one sent before.
  m_queue.PutBack(std::move(again));
  m_askAgain = true;
}

std::vector<RequestId> LinkTraffic::WrittenRequests() const {
  // The writer takes a new hand-over only once the one before was written (or failed, and was
  // taken back with its requests): only the last one may still be on its way.
  const bool lastWritten = !m_writer.Writing() && !m_writer.HoldsUnsent();
  std::vector<RequestId> written;
  for (const Request& r : m_requests) {
    if (!r.givenUp && (r.place < m_handFrom || lastWritten)) written.push_back(r.id);
  }
  return written;
}

void LinkTraffic::GiveUp(RequestId id) {
  for (Request& r : m_requests) {
    if (r.id == id) r.givenUp = true;
  }
}

void LinkTraffic::ForgetRequests() {
  m_requests.clear();
  m_askAgain = false;
  m_heartbeatsOut = 0;
  m_unheard.clear();
}

void LinkTraffic::DropFrames() {
  m_queue.Clear();
  std::vector<SendQueue::Frame> unsent;
  m_writer.TakeUnsent(unsent);
  ForgetRequests();
}
