#include "emulator/firmware_loader.h"

#include <algorithm>

namespace {
constexpr std::size_t kLengthBytes = 4;

std::size_t HeaderPayloadLength(const std::uint8_t* header) {
  std::size_t n = 0;
  for (std::size_t i = kLengthBytes; i-- > 0;) n = (n << 8) | header[i];
  return n;
}
}  // namespace

bool FirmwareLoader::IsHello(const std::uint8_t* payload, std::size_t length) const {
  return length == LOADER_HELLO.size() && std::equal(LOADER_HELLO.begin(), LOADER_HELLO.end(), payload);
}

bool FirmwareLoader::OnReport(const std::uint8_t* payload, std::size_t length, std::vector<std::uint8_t>& reply) {
  // A hello between blocks starts over: the console may retry a download it gave up on.
  if (IsHello(payload, length) && block_.empty()) {
    ++hellos_;
    if (ignoreHello_) return true;
    state_ = State::WaitHeader;
    payload_.clear();
    reply.insert(reply.end(), LOADER_HELLO.begin(), LOADER_HELLO.end());
    return true;
  }
  switch (state_) {
    case State::Idle:
      return false;
    case State::WaitHeader:
      if (length == LOADER_HEADER_REPORT &&
          std::equal(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end(), payload) && !ignoreHeader_) {
        std::copy_n(payload + LOADER_WRITE_MARKER.size(), FW_HEADER_SIZE, header_.begin());
        payloadSize_ = std::min(HeaderPayloadLength(header_.data()), FW_FILE_MAX_SIZE - FW_HEADER_SIZE);
        payload_.clear();
        block_.clear();
        state_ = State::Blocks;
        reply.insert(reply.end(), LOADER_MARKER_ANSWER.begin(), LOADER_MARKER_ANSWER.end());
        if (payloadSize_ == 0) Complete();
      }
      return true;
    case State::Blocks:
      TakeBlockBytes(payload, length, reply);
      return true;
  }
  return true;
}

void FirmwareLoader::TakeBlockBytes(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& reply) {
  for (std::size_t i = 0; i < length && state_ == State::Blocks; ++i) {
    block_.push_back(bytes[i]);
    const std::size_t index = payload_.size() / FW_BLOCK_SIZE;
    if (block_.size() < FirmwareBlockSize(payloadSize_, index)) continue;
    if (dropTimes_ > 0 && index == dropBlock_) {
      --dropTimes_;
    } else {
      payload_.insert(payload_.end(), block_.begin(), block_.end());
      ++acks_;
      reply.push_back(LOADER_BLOCK_ACK);
    }
    block_.clear();
    if (payload_.size() == payloadSize_) Complete();
  }
}

void FirmwareLoader::Complete() {
  downloaded_.assign(header_.begin(), header_.end());
  downloaded_.insert(downloaded_.end(), payload_.begin(), payload_.end());
  ++completed_;
  state_ = State::Idle;  // the new firmware runs
}
