/*
 * Classifies outgoing frames by their length and command byte, and queues them until TakeAll hands
 * them over in order. Put and PutBack compare frames through TargetOf, so that a newer frame takes
 * the place of a waiting one with the same target.
 */
#include "device/send_queue.h"

#include <algorithm>
#include <iterator>

#include "device/frame_layout.h"
#include "device/protocol.h"

FrameTarget TargetOf(const std::uint8_t* frame, std::size_t length) {
  FrameTarget target;
  target.length = length;
  // An image frame has its length word where others have the command, so its length alone
  // identifies it. The other guard keeps the read inside a very short frame.
  if (length == IMAGE_FRAME_LEN || length <= FRAME_CMD_AT) return target;
  target.command = frame[FRAME_CMD_AT];
  if (length == CMD_FRAME_LEN) {
    target.first = frame[CMD_P1_AT];
    target.second = frame[CMD_P2_AT];
  } else if (length == BAND_FRAME_LEN) {
    target.first = frame[BAND_SLOT_AT];
    target.second = frame[BAND_CHANNEL_AT];
  }
  return target;
}

bool OnlyAsks(const std::uint8_t* frame, std::size_t length) {
  if (length == HEARTBEAT_FRAME_LEN) return true;  // heartbeats and the version request
  if (length != SHORT_FRAME_LEN) return false;
  switch (frame[FRAME_CMD_AT]) {
    case CMD_PROBE:
    case CMD_READ_NAV:
    case CMD_READ_LEVEL:
    case CMD_READ_GATE:
    case CMD_READ_IMAGE:
    case CMD_CLOSE:
      return true;
    default:
      return false;
  }
}

bool BringsImage(const std::uint8_t* frame, std::size_t length) {
  if (length == SHORT_FRAME_LEN) {
    return frame[FRAME_CMD_AT] == CMD_READ_IMAGE || frame[FRAME_CMD_AT] == CMD_FACTORY_RESET;
  }
  return length == CMD_FRAME_LEN && frame[FRAME_CMD_AT] == CMD_RECALL_SCENE;
}

bool IsHeartbeat(const std::uint8_t* frame, std::size_t length) {
  return length == HEARTBEAT_FRAME_LEN && frame[FRAME_CMD_AT] == CMD_HEARTBEAT &&
         std::equal(DEVICE_SIGNATURE.begin(), DEVICE_SIGNATURE.end(), frame + HEARTBEAT_SIGNATURE_AT);
}

// Commands not listed here or in OnlyAsks count as repeatable, so a new one that must not be sent
// twice has to be added.
bool Repeatable(const std::uint8_t* frame, std::size_t length) {
  if (OnlyAsks(frame, length)) return false;
  if (length == SHORT_FRAME_LEN) return frame[FRAME_CMD_AT] != CMD_FACTORY_RESET;
  if (length != CMD_FRAME_LEN) return true;  // bands and the whole image
  switch (frame[FRAME_CMD_AT]) {
    case CMD_RECALL_SCENE:
    case CMD_SAVE_SCENE:
    case CMD_RESET_EQ:
    case CMD_RESET_EQ_PAIR:
    case CMD_LINK_COPY:
    case CMD_BUTTON3:
      return false;
    default:
      return true;
  }
}

// The replaced frame loses its place: with A1, B1 waiting, putting A2 leaves B1, A2. The bytes
// passed in must not belong to a queued frame, since the erase may free them before they are
// copied.
void SendQueue::Put(const std::uint8_t* frame, std::size_t length) {
  if (length == 0) return;
  const FrameTarget target = TargetOf(frame, length);
  const auto same = std::find_if(m_frames.begin(), m_frames.end(), [&](const Frame& waiting) {
    return TargetOf(waiting.data(), waiting.size()) == target;
  });
  if (same != m_frames.end()) m_frames.erase(same);
  m_frames.emplace_back(frame, frame + length);
}

// Returned frames go ahead of the waiting ones, except those a waiting frame replaces: A1, B1 put
// back before B2, C1 gives A1, B2, C1. They are not compared with one another.
void SendQueue::PutBack(std::vector<Frame> frames) {
  std::deque<Frame> merged;
  for (Frame& frame : frames) {
    if (frame.empty()) continue;
    const FrameTarget target = TargetOf(frame.data(), frame.size());
    const bool newer = std::any_of(m_frames.begin(), m_frames.end(), [&](const Frame& waiting) {
      return TargetOf(waiting.data(), waiting.size()) == target;
    });
    if (!newer) merged.push_back(std::move(frame));
  }
  for (Frame& waiting : m_frames) merged.push_back(std::move(waiting));
  m_frames = std::move(merged);
}

bool SendQueue::HoldsChanges() const {
  return std::any_of(m_frames.begin(), m_frames.end(), [](const Frame& f) { return !OnlyAsks(f.data(), f.size()); });
}

std::vector<SendQueue::Frame> SendQueue::TakeAll() {
  std::vector<Frame> all(std::make_move_iterator(m_frames.begin()), std::make_move_iterator(m_frames.end()));
  // Moving the frames out leaves their emptied vectors in the queue, so they still have to be
  // removed.
  m_frames.clear();
  return all;
}
