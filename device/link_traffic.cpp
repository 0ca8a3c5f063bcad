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
  return !m_requests.empty();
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
    // The requests among them were never written: nothing answers them. They are the newest.
    const auto cut = std::count_if(unsent.begin(), unsent.end(),
                                   [](const SendQueue::Frame& f) { return BringsImage(f.data(), f.size()); });
    for (auto i = cut; i > 0 && !m_requests.empty(); --i) m_requests.pop_back();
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
  std::deque<Request> requests = m_requests;
  RequestId nextId = m_nextId;
  bool changes = false;
  for (const SendQueue::Frame& f : frames) {
    const bool change = !OnlyAsks(f.data(), f.size());
    if (change) {
      changes = true;
      for (Request& r : requests) r.changedAfter = true;
    }
    if (BringsImage(f.data(), f.size())) requests.push_back(Request{nextId++, m_hands + 1, false});
  }
  if (!m_writer.Hand(frames)) {
    m_queue.PutBack(std::move(frames));  // no writer runs: they keep waiting
    return lost;
  }
  ++m_hands;
  m_nextId = nextId;
  m_requests = std::move(requests);
  m_handedChanges = changes;
  return lost;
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
  m_askAgain = true;
}

std::vector<RequestId> LinkTraffic::WrittenRequests() const {
  // The writer takes a new hand-over only once the one before was written (or failed, and was
  // taken back with its requests): only the last one may still be on its way.
  const bool lastWritten = !m_writer.Writing() && !m_writer.HoldsUnsent();
  std::vector<RequestId> written;
  for (const Request& r : m_requests) {
    if (r.hand < m_hands || lastWritten) written.push_back(r.id);
  }
  return written;
}

void LinkTraffic::GiveUp(RequestId id) {
  m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), [id](const Request& r) { return r.id == id; }),
                   m_requests.end());
}

void LinkTraffic::ForgetRequests() {
  m_requests.clear();
  m_askAgain = false;
}

void LinkTraffic::DropFrames() {
  m_queue.Clear();
  std::vector<SendQueue::Frame> unsent;
  m_writer.TakeUnsent(unsent);
  ForgetRequests();
}
