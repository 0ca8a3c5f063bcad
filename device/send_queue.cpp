#include "device/send_queue.h"

#include <algorithm>

#include "device/frame_layout.h"
#include "device/protocol.h"

FrameTarget TargetOf(const std::uint8_t* frame, std::size_t length) {
  FrameTarget target;
  target.length = length;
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

void SendQueue::Put(const std::uint8_t* frame, std::size_t length) {
  if (length == 0) return;
  const FrameTarget target = TargetOf(frame, length);
  const auto same = std::find_if(m_frames.begin(), m_frames.end(), [&](const Frame& waiting) {
    return TargetOf(waiting.data(), waiting.size()) == target;
  });
  if (same != m_frames.end()) m_frames.erase(same);
  m_frames.emplace_back(frame, frame + length);
}

SendQueue::Frame SendQueue::TakeFront() {
  Frame front = std::move(m_frames.front());
  m_frames.pop_front();
  return front;
}
