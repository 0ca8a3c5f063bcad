// The HID transport's free functions over both backends: the emulated amplifiers (enumeration,
// opening, report traffic, hot-plug and its notices, cancellation) and the system's HID stack
// (its enumeration under Wine, and its overlapped I/O over a named pipe standing in for a device).
#include <windows.h>

#include <dbt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_handle.h"
#include "emulator/emulated_hid_backend.h"
#include "device/frames.h"
#include "device/hid_backend.h"
#include "device/hid_transport.h"
#include "device/param_image.h"
#include "device/protocol.h"

namespace {

// The receive thread's buffer size; a read leaves the length at this value when it fails.
constexpr std::size_t READ_CAPACITY = 1024;
// Tests preset the length to this before a read, so finding it unchanged after a failure shows
// that the transport did not write to it.
constexpr int NO_LENGTH = static_cast<int>(READ_CAPACITY);
// Short enough that the time-out tests finish at once; no test measures it.
constexpr int SHORT_WRITE_TIMEOUT_MS = 20;
// A write time-out of zero means no limit: the stalled-write test sees it reach the backend as
// INFINITE.
constexpr int NO_WRITE_LIMIT = 0;
constexpr int CALLER_TIMEOUT_MS = 3000;

// A manual-reset event, created set.
class Event : public UniqueHandle {
 public:
  // Starting set lets WaitUntilPending tell a call that has cleared the event from one that has
  // not begun. A test that wants a cleared event, such as a stop, must call ResetEvent itself.
  Event() : UniqueHandle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}
};

// A device handle from HidOpen, closed through HidClose unless the test closed it.
class Device : public UniqueHidHandle {
 public:
  explicit Device(const std::string& path) : UniqueHidHandle(HidOpen(path.c_str())) {}
};

struct ReadResult {
  // Neither 0 nor 1, so a result that no call has filled in matches no expectation.
  int ok = -1;
  int length = NO_LENGTH;
  // The 0xEE filling marks bytes the transport has not touched, so a test can check that a read
  // wrote nothing past the payload.
  std::vector<std::uint8_t> payload = std::vector<std::uint8_t>(READ_CAPACITY, 0xEE);
};

// The limit only keeps a stop that does not work from hanging the run; a working one ends the
// call at once.
constexpr DWORD BROKEN_STOP_LIMIT_MS = 10000;

// One transport call on a thread of its own with the owner's stop event, as the receive thread
// reads and the link's writer writes through HidDevice. The call gets the overlapped I/O's
// event, which it clears when it starts.
template <class Result>
class StoppableCall {
 public:
  // The call starts inside the constructor, so the thread uses the other members at once. That
  // works because thread_ is declared last: the events, the result and the error are already
  // constructed when it starts. Moving thread_ up would let the call run on members that do not
  // exist yet.
  StoppableCall(HANDLE device, std::function<Result(HANDLE event)> call)
      : device_(device), thread_([this, call] {
          result_ = call(event_.Get());
          // The last error belongs to the thread, so it has to be read here, on the calling
          // thread, and before SetEvent can change it.
          error_ = GetLastError();
          SetEvent(done_.Get());
        }) {}
  StoppableCall(const StoppableCall&) = delete;
  StoppableCall& operator=(const StoppableCall&) = delete;
  ~StoppableCall() {
    // A test that leaves early through an ASSERT has not joined, and destroying a joinable
    // std::thread would terminate the process. The join still waits for the call, so something
    // must be able to end it.
    if (thread_.joinable()) thread_.join();
  }
  const Result& Join() {
    // The join is also what makes result_ and error_ readable here without a lock. It may happen
    // once per object, since joining a thread twice throws; the returned reference lives as long
    // as this object.
    thread_.join();
    return result_;
  }
  // Joins once the call has ended by itself; one that has not is failed and cancelled.
  const Result& JoinStopped() {
    if (WaitForSingleObject(done_.Get(), BROKEN_STOP_LIMIT_MS) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the stop did not end the call";
      // With the failure already recorded, the cancellation is there to let the join below return,
      // so that the remaining tests still run.
      HidCancelIo(device_);
    }
    return Join();
  }
  // Read this after Join or JoinStopped, because the worker writes the value without a lock.
  DWORD Error() const { return error_; }
  // Spins until the call has cleared its event, which shows that the I/O has started. Waiting on a
  // manual-reset event does not clear it, so the polling changes nothing. Use it just for calls
  // that will block: a call that completes quickly sets the event again, and this loop could miss
  // the moment it was clear.
  void WaitUntilPending() const {
    while (WaitForSingleObject(event_.Get(), 0) == WAIT_OBJECT_0) SwitchToThread();
  }

 private:
  // The base class creates its event set, but done_ has to start cleared, or JoinStopped would
  // take a running call for a finished one.
  struct ClearEvent : Event {
    ClearEvent() { ResetEvent(Get()); }
  };

  // Kept for the cancellation in JoinStopped; the call itself captures its own copy of the handle.
  HANDLE device_;
  Event event_;
  ClearEvent done_;
  Result result_{};
  DWORD error_ = 0;
  std::thread thread_;
};

// HidReadReport, as the receive thread calls it.
class StoppableReader : public StoppableCall<ReadResult> {
 public:
  StoppableReader(HANDLE device, HANDLE stop)
      : StoppableCall(device, [device, stop](HANDLE event) {
          ReadResult result;
          // The result is a local of the worker until the call returns, so the test's thread
          // cannot see a half-filled payload.
          result.ok = HidReadReport(device, result.payload.data(), result.payload.size(), result.length, event, stop);
          return result;
        }) {}
};

// One HidReadReport on a thread of its own, with no stop.
class Reader : public StoppableReader {
 public:
  // With a null stop the read ends by a report, a cancellation, an unplugging or the closing of
  // the handle, and the test has to bring about one of these before it joins.
  explicit Reader(HANDLE device) : StoppableReader(device, nullptr) {}
};

// HidWriteReport of a heartbeat, as the link's writer calls it.
class StoppableWriter : public StoppableCall<int> {
 public:
  StoppableWriter(HANDLE device, HANDLE stop)
      : StoppableCall(device, [device, stop](HANDLE event) {
          // The frame is built inside the lambda so that the buffer lives on the worker's stack
          // for as long as the write may use it.
          TxBuffer frame{};
          const std::size_t length = BuildHeartbeatFrame(frame);
          return HidWriteReport(device, frame.data(), length, event, stop);
        }) {}
};

// A read or write with the stop set before it starts returns at once, failed as aborted, and
// leaves the length as it was.
void ExpectStoppedBeforeStart(HANDLE device, HANDLE stop) {
  SetEvent(stop);
  Event event;
  std::vector<std::uint8_t> payload(READ_CAPACITY, 0xEE);
  int length = NO_LENGTH;
  // Clearing the last error first makes sure that the code checked below was set by this call and
  // is not left over from an earlier one.
  SetLastError(0);
  EXPECT_EQ(HidReadReport(device, payload.data(), payload.size(), length, event.Get(), stop), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  // The payload is not compared here; the length alone shows that the aborted read reported no
  // data.
  EXPECT_EQ(length, NO_LENGTH);
  TxBuffer frame{};
  const std::size_t frameLength = BuildHeartbeatFrame(frame);
  SetLastError(0);
  EXPECT_EQ(HidWriteReport(device, frame.data(), frameLength, event.Get(), stop), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  // The stop is manual-reset and stays set until cleared, so without this the caller's next read
  // or write would be aborted as well.
  ResetEvent(stop);
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsAmplifierPath(const std::string& path) {
  // HID_PATH_MATCH is compared with the upper-cased path, so a path listed in lower case matches
  // too.
  return Upper(path).find(HID_PATH_MATCH) != std::string::npos;
}

// Cuts the fixed-size transmit buffer down to the frame's own length, so that it compares equal to
// the bytes the amplifier recorded.
std::vector<std::uint8_t> Bytes(const TxBuffer& buffer, std::size_t length) {
  return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + length);
}

// What HidGetDevicePath lists, in order, and the last error that ended the list.
struct Listing {
  std::vector<std::string> paths;
  DWORD endError = 0;
};

Listing ListDevicePaths() {
  constexpr DWORD kMaxInterfaces = 256;  // a bound only, so a fault cannot loop forever
  Listing listing;
  SetLastError(0);
  for (DWORD index = 0; index < kMaxInterfaces; ++index) {
    char path[HID_PATH_SIZE];
    std::memset(path, 0, sizeof(path));
    // An index that fails with another error is skipped and the next one is tried, so one
    // unreadable interface does not cut the list short.
    if (HidGetDevicePath(index, path)) {
      listing.paths.emplace_back(path);
    } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
      listing.endError = ERROR_NO_MORE_ITEMS;
      return listing;
    }
  }
  // Reached when 256 indexes went by without the end being reported.
  listing.endError = GetLastError();
  return listing;
}

// Keeps the recorded time-outs of one test from reaching the next.
class TimeoutGuard {
 public:
  // HidSetTimeouts records its values in these two globals, so a test that sets a 20 ms write
  // limit would otherwise leave it in force for the tests after it.
  TimeoutGuard() : read_(g_readTimeout), write_(g_writeTimeout) {}
  TimeoutGuard(const TimeoutGuard&) = delete;
  TimeoutGuard& operator=(const TimeoutGuard&) = delete;
  ~TimeoutGuard() {
    g_readTimeout = read_;
    g_writeTimeout = write_;
  }

 private:
  int read_;
  int write_;
};

// ------------------------------------------------------------------------------------------
// Emulated amplifiers

class EmulatedTransport : public ::testing::Test {
 protected:
  // The transport gets a pointer to a member of the fixture. TearDown takes it back before the
  // fixture is destroyed, and the handles local to a test body are destroyed earlier still, while
  // the emulator is installed.
  void SetUp() override { HidSetBackend(&backend_); }
  void TearDown() override { HidSetBackend(nullptr); }

  // Amplifiers are addressed by the order they were attached in, so the first is 0 and the second
  // is 1, also after one has been unplugged.
  std::size_t AttachAmplifier() { return backend_.Attach(); }

  // Counts whole frames and not reports: an image upload that takes many reports adds one. The
  // count is taken inside WithAmplifier, and a plain number leaves it.
  std::size_t Frames(std::size_t amplifier) {
    return backend_.WithAmplifier(
        amplifier, [](EmulatedAmplifier& amp) { return amp.ReceivedFrames().size(); });
  }

  TimeoutGuard timeouts_;
  EmulatedHidBackend backend_;
};

TEST_F(EmulatedTransport, EnumerationListsThePresentInterfacesThenNoMoreItems) {
  AttachAmplifier();
  AttachAmplifier();
  const std::string other = backend_.OtherDevicePath();
  const std::string first = backend_.AmplifierPath(0);
  const std::string second = backend_.AmplifierPath(1);

  for (const std::string& path : {first, second}) {
    EXPECT_TRUE(IsAmplifierPath(path)) << path;
    // The listing is compared with its own lower-cased copy, so a single upper-case letter
    // anywhere in the path fails the test.
    EXPECT_EQ(path, Lower(path)) << "listed in lower case, as matching must upper-case them";
  }
  EXPECT_FALSE(IsAmplifierPath(other));
  EXPECT_NE(first, second);

  // The unplugged indexes and the full list expected after their removal. The listing closes up
  // over a gap: with amplifier 0 gone, index 1 yields the second amplifier.
  struct Case {
    std::vector<std::size_t> unplugged;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {{}, {other, first, second}},
      {{0}, {other, second}},
      {{0, 1}, {other}},
  };
  for (const Case& c : cases) {
    // Both are plugged in again first, so a case does not depend on what the one before it
    // removed.
    for (std::size_t i = 0; i < 2; ++i) backend_.Plug(i);
    for (std::size_t i : c.unplugged) backend_.Unplug(i);
    const Listing listing = ListDevicePaths();
    EXPECT_EQ(listing.paths, c.listed) << c.unplugged.size() << " unplugged";
    EXPECT_EQ(listing.endError, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

    char path[HID_PATH_SIZE] = "untouched";
    SetLastError(0);
    // Asks for the index just past the end directly, for example index 3 when three paths are
    // listed, without relying on the loop in ListDevicePaths.
    EXPECT_EQ(HidGetDevicePath(static_cast<DWORD>(c.listed.size()), path), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  }
}

TEST_F(EmulatedTransport, OpenFindsListedPathsWhateverTheirCase) {
  AttachAmplifier();
  const std::string path = backend_.AmplifierPath(0);

  // Both handles are kept open together; if the first were closed before the second opened, the
  // system could reuse its value and the comparison below would mean nothing.
  Device lower(path);
  Device upper(Upper(path));
  ASSERT_NE(lower.Get(), INVALID_HANDLE_VALUE);
  ASSERT_NE(upper.Get(), INVALID_HANDLE_VALUE);
  EXPECT_NE(lower.Get(), upper.Get()) << "every opening is a handle of its own";
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(upper.Get(), &flags)) << "handles are real kernel handles";

  std::string unknown = path;
  // The replacement has the same seven characters' length and leaves the rest of the path alone,
  // so the opening fails for want of such a device and not for a malformed path.
  unknown.replace(unknown.find("emu0001"), 7, "emu0009");
  Device missing(unknown);
  EXPECT_EQ(missing.Get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  backend_.Unplug(0);
  // The path was valid when it was listed; a listing therefore gives no promise that a later
  // opening succeeds.
  Device gone(path);
  EXPECT_EQ(gone.Get(), INVALID_HANDLE_VALUE);
}

TEST_F(EmulatedTransport, AttributesReportLengthsAndBridgeConfiguration) {
  AttachAmplifier();
  // The second device is a HID device that is not an amplifier. It answers the general queries
  // just as well, and the bridge configuration is what it turns down.
  struct Case {
    std::string path;
    std::uint16_t vendorId;
    std::uint16_t productId;
    int bridgeResult;
  };
  const std::vector<Case> cases = {
      {backend_.AmplifierPath(0), HID_VENDOR_ID, HID_PRODUCT_ID, 1},
      {backend_.OtherDevicePath(), OTHER_HID_VENDOR_ID, OTHER_HID_PRODUCT_ID, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Device device(c.path);
    ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    EXPECT_EQ(HidGetAttributes(device.Get(), vendorId, productId), 1);
    EXPECT_EQ(vendorId, c.vendorId);
    EXPECT_EQ(productId, c.productId);

    int inputLength = 0;
    int outputLength = 0;
    // Zero is the success value here, while HidGetAttributes and HidSetBridgeConfig return 1 for
    // success. A caller that tests them all alike gets this one backwards.
    EXPECT_EQ(HidGetReportLength(device.Get(), inputLength, outputLength), 0);
    // The same number is expected in both directions: the emulated buffer count plus one.
    EXPECT_EQ(inputLength, static_cast<int>(EMULATED_INPUT_BUFFERS) + 1);
    EXPECT_EQ(outputLength, static_cast<int>(EMULATED_INPUT_BUFFERS) + 1);

    // The handle is passed along, but the values are checked in the process-wide globals.
    HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, CALLER_TIMEOUT_MS);
    EXPECT_EQ(g_readTimeout, CALLER_TIMEOUT_MS);
    EXPECT_EQ(g_writeTimeout, CALLER_TIMEOUT_MS);

    EXPECT_EQ(HidSetBridgeConfig(device.Get()), c.bridgeResult);
  }
  // The amplifier accepts only the exact configuration bytes, so one acceptance shows them.
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.BridgeConfigCount(); }),
            1u);

  backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { a.SetBridgeRefuses(true); });
  // A new handle is opened because the ones in the loop were closed at the end of their turn. The
  // refusal must come back as 0, although the same request was accepted before.
  Device device(backend_.AmplifierPath(0));
  EXPECT_EQ(HidSetBridgeConfig(device.Get()), 0);
}

TEST_F(EmulatedTransport, BlockingReadIsWokenByTheReplyToAWrite) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  ASSERT_EQ(HidSetBridgeConfig(device.Get()), 1);

  Reader reader(device.Get());
  // Without this wait the heartbeat could be answered before the read begins. The read would then
  // find a report ready, and the test would pass without showing that a blocked read is woken.
  backend_.WaitForPendingReads(0, 1);

  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  // The reader's call is still using its own event, so the write needs a separate one; sharing it
  // would let the end of one operation pass for the end of the other.
  Event writeEvent;
  // A successful write returns the size of a whole report, however short the payload was, so the
  // result cannot be used as the number of payload bytes sent.
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, writeEvent.Get()),
            static_cast<int>(HID_REPORT_SIZE));

  const ReadResult& result = reader.Join();
  ASSERT_EQ(result.ok, 1);
  ASSERT_EQ(result.length, static_cast<int>(HEARTBEAT_FRAME_LEN));
  const std::vector<std::uint8_t> reply(result.payload.begin(),
                                        result.payload.begin() + result.length);
  // The reply repeats the heartbeat's head, length and command bytes, then carries the three
  // signature bytes and a closing zero, eight bytes in all.
  const std::vector<std::uint8_t> expected = {FRAME_HEAD0, FRAME_HEAD1,
                                              static_cast<std::uint8_t>(HEARTBEAT_FRAME_LEN),
                                              CMD_HEARTBEAT, DEVICE_SIGNATURE[0],
                                              DEVICE_SIGNATURE[1], DEVICE_SIGNATURE[2], 0};
  EXPECT_EQ(reply, expected);
  EXPECT_EQ(result.payload[HEARTBEAT_FRAME_LEN], 0xEE) << "nothing past the payload is written";

  const auto received = backend_.WithAmplifier(
      0, [](EmulatedAmplifier& a) { return a.ReceivedFrames(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, Bytes(frame, length));
}

TEST_F(EmulatedTransport, WholeFramesCrossInFullAndEmptyReports) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  Event event;

  // The dump comes back over many reports and reassembles to the amplifier's image.
  TxBuffer request{};
  const std::size_t requestLength = BuildSummedShortFrame(request, CMD_READ_IMAGE);
  ASSERT_EQ(HidWriteReport(device.Get(), request.data(), requestLength, event.Get()),
            static_cast<int>(HID_REPORT_SIZE));
  std::vector<std::uint8_t> dump;
  std::size_t reports = 0;
  // The loop ends on the byte count, because reports carry no mark for the last one. A failed read
  // leaves through the ASSERT, so the loop cannot spin on errors.
  while (dump.size() < IMAGE_FRAME_LEN) {
    std::array<std::uint8_t, READ_CAPACITY> payload{};
    int length = NO_LENGTH;
    ASSERT_EQ(HidReadReport(device.Get(), payload.data(), payload.size(), length, event.Get()), 1);
    ASSERT_LE(length, static_cast<int>(HID_MAX_PAYLOAD));
    dump.insert(dump.end(), payload.begin(), payload.begin() + length);
    ++reports;
  }
  // This is a division rounded up. With 31 bytes to a report, a 32-byte frame would give (32 + 30)
  // / 31 = 2 reports; plain division would give 1.
  EXPECT_GE(reports, (IMAGE_FRAME_LEN + HID_MAX_PAYLOAD - 1) / HID_MAX_PAYLOAD);
  // The loop could also stop beyond the frame's length, so the exact size is checked before the
  // contents.
  ASSERT_EQ(dump.size(), IMAGE_FRAME_LEN);
  const ParamImageBytes image =
      EncodeParamImage(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.Image(); }));
  // The image begins after the first four bytes of the frame, so the comparison skips them.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), dump.begin() + 4));
  EXPECT_EQ(dump.back(), FRAME_END);

  // An upload goes out in full 31-byte reports, with an empty report between two of them.
  ParamImage upload{};
  LoadFactoryImage(upload, 0);
  // A changed level makes the uploaded image differ from the plain factory one.
  upload.masterLevel = -123;
  TxBuffer frame{};
  const std::size_t frameLength = BuildImageFrame(frame, upload);
  std::size_t chunk = 0;
  ForEachReportChunk(frame.data(), frameLength, [&](const std::uint8_t* data, std::size_t n) {
    EXPECT_EQ(HidWriteReport(device.Get(), data, n, event.Get()),
              static_cast<int>(HID_REPORT_SIZE));
    // True for the first chunk alone. The empty report that follows lands in the middle of the
    // frame, and the amplifier must neither end the frame there nor add bytes to it.
    if (chunk++ == 0) {
      EXPECT_EQ(HidWriteReport(device.Get(), nullptr, 0, event.Get()),
                static_cast<int>(HID_REPORT_SIZE));
    }
  });
  const auto received = backend_.WithAmplifier(
      0, [](EmulatedAmplifier& a) { return a.ReceivedFrames(); });
  // Two frames: the dump request at index 0 and the upload at index 1. Had the empty report split
  // the upload, the count or the bytes would differ.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].bytes, Bytes(frame, frameLength));

  // A payload longer than a report carries is refused before it reaches the device.
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), HID_MAX_PAYLOAD + 1, event.Get()), 0);
  // The amplifier counts the reports it rejects itself, so a count of zero shows that the
  // oversized payload was stopped in the transport.
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.RejectedReportCount(); }),
            0u);
}

TEST_F(EmulatedTransport, ClosingTheHandleEndsAPendingRead) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  // The value is copied first because the old handle is used again after the Device has closed it.
  const HANDLE handle = device.Get();
  Reader reader(handle);
  backend_.WaitForPendingReads(0, 1);

  EXPECT_TRUE(device.Close());
  const ReadResult& result = reader.Join();
  EXPECT_EQ(result.ok, 0);
  EXPECT_EQ(result.length, NO_LENGTH) << "a failed read leaves the length as it was";

  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  // A closed handle value must fail like an unknown one and not reach the amplifier, which is
  // still plugged in.
  EXPECT_EQ(HidGetAttributes(handle, vendorId, productId), 0);
}

TEST_F(EmulatedTransport, CancellingEndsAPendingReadAndKeepsTheHandle) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  Reader reader(device.Get());
  backend_.WaitForPendingReads(0, 1);

  HidCancelIo(device.Get());
  EXPECT_EQ(reader.Join().ok, 0);

  // The handle still works: the reader that is waited for can be followed by a new one.
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  EXPECT_EQ(HidGetAttributes(device.Get(), vendorId, productId), 1);
  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  Event event;
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()),
            static_cast<int>(HID_REPORT_SIZE));
  // The reply is already waiting when this reader starts, so no wait for a pending read is needed
  // and the result does not depend on timing.
  Reader next(device.Get());
  EXPECT_EQ(next.Join().ok, 1) << "the heartbeat's reply is read after the cancellation";
}

TEST_F(EmulatedTransport, UnplugFailsTheHandleForGoodAndEndsItsPendingRead) {
  AttachAmplifier();
  const std::string path = backend_.AmplifierPath(0);
  Device device(path);
  Reader reader(device.Get());
  backend_.WaitForPendingReads(0, 1);

  backend_.Unplug(0);
  EXPECT_EQ(reader.Join().ok, 0);

  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  Event event;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  // The four calls must fail on a dead handle at once. The read matters most: if it waited for a
  // report instead of returning 0, the test would hang here.
  const auto expectDead = [&](HANDLE handle) {
    EXPECT_EQ(HidGetAttributes(handle, vendorId, productId), 0);
    EXPECT_EQ(HidWriteReport(handle, frame.data(), length, event.Get()), 0);
    EXPECT_EQ(HidSetBridgeConfig(handle), 0);
    std::array<std::uint8_t, READ_CAPACITY> payload{};
    int read = NO_LENGTH;
    EXPECT_EQ(HidReadReport(handle, payload.data(), payload.size(), read, event.Get()), 0);
  };
  expectDead(device.Get());

  // Plugged back in, the device needs a new handle; the old one stays dead.
  backend_.Plug(0);
  expectDead(device.Get());
  Device reopened(path);
  EXPECT_EQ(HidGetAttributes(reopened.Get(), vendorId, productId), 1);
  EXPECT_EQ(HidWriteReport(reopened.Get(), frame.data(), length, event.Get()),
            static_cast<int>(HID_REPORT_SIZE));
  // One frame in total: the writes tried through the dead handle, before and after the device came
  // back, left nothing behind.
  EXPECT_EQ(Frames(0), 1u);
}

TEST_F(EmulatedTransport, PluggedBackInTheAmplifierForgetsAFrameCutByTheRemoval) {
  AttachAmplifier();
  const std::string path = backend_.AmplifierPath(0);
  Event event;
  {
    Device device(path);
    // Most of an image upload, then the cable is pulled out.
    ParamImage image{};
    LoadFactoryImage(image, 0);
    TxBuffer upload{};
    BuildImageFrame(upload, image);
    // Sends 15 full payloads, 15 * 31 = 465 bytes, at offsets 0, 31 and so on up to 434. The frame
    // is then still incomplete when the device goes.
    for (std::size_t at = 0; at < 15 * HID_MAX_PAYLOAD; at += HID_MAX_PAYLOAD) {
      ASSERT_EQ(HidWriteReport(device.Get(), upload.data() + at, HID_MAX_PAYLOAD, event.Get()),
                static_cast<int>(HID_REPORT_SIZE));
    }
    // The removal comes while the handle is open, as with a pulled cable; the handle is closed
    // after it, at the end of this block.
    backend_.Unplug(0);
  }
  backend_.Plug(0);
  Device reopened(path);
  TxBuffer heartbeat{};
  const std::size_t length = BuildHeartbeatFrame(heartbeat);
  ASSERT_EQ(HidWriteReport(reopened.Get(), heartbeat.data(), length, event.Get()), static_cast<int>(HID_REPORT_SIZE));
  EXPECT_EQ(Frames(0), 1u) << "the heartbeat is a frame of its own, not the rest of the upload";
  // A reply shows that the amplifier also acted on the heartbeat, beyond recording it as a frame.
  EXPECT_EQ(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.RepliesSent(ReplyKind::Heartbeat); }), 1u);
}

TEST_F(EmulatedTransport, SeveralAmplifiersAreIndependent) {
  AttachAmplifier();
  AttachAmplifier();
  Device first(backend_.AmplifierPath(0));
  Device second(backend_.AmplifierPath(1));

  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  Event event;
  ASSERT_EQ(HidWriteReport(second.Get(), frame.data(), length, event.Get()),
            static_cast<int>(HID_REPORT_SIZE));
  EXPECT_EQ(Frames(0), 0u);
  EXPECT_EQ(Frames(1), 1u);

  std::array<std::uint8_t, READ_CAPACITY> payload{};
  int read = NO_LENGTH;
  ASSERT_EQ(HidReadReport(second.Get(), payload.data(), payload.size(), read, event.Get()), 1);
  EXPECT_EQ(read, static_cast<int>(HEARTBEAT_FRAME_LEN));
  // The reply must be queued on the amplifier that was written to; one queued on the first
  // amplifier would show shared state.
  EXPECT_FALSE(backend_.WithAmplifier(0, [](EmulatedAmplifier& a) { return a.HasInputReport(); }));

  // Another device leaving does not disturb the open one.
  backend_.Unplug(0);
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  EXPECT_EQ(HidGetAttributes(first.Get(), vendorId, productId), 0);
  EXPECT_EQ(HidGetAttributes(second.Get(), vendorId, productId), 1);
}

TEST_F(EmulatedTransport, AStalledWriteIsAbandonedAfterTheWriteTimeout) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, SHORT_WRITE_TIMEOUT_MS);
  // A stalled amplifier leaves writes incomplete, so the 20 ms limit set above is what ends the
  // first write.
  backend_.SetWritesStall(0, true);

  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  Event event;
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()), 0);
  EXPECT_EQ(Frames(0), 0u);

  // The handle is still good once the device completes writes again.
  backend_.SetWritesStall(0, false);
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()),
            static_cast<int>(HID_REPORT_SIZE));
  // The count is 1 and not 2: the abandoned write must not be delivered late, once the stall is
  // over.
  EXPECT_EQ(Frames(0), 1u);
}

TEST_F(EmulatedTransport, ClosingTheHandleEndsAStalledWrite) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  // With no time limit the write cannot end by itself, so its return proves that the closing ended
  // it.
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, NO_WRITE_LIMIT);
  backend_.SetWritesStall(0, true);

  // Preset to a value the write is not expected to return. It is read after the join, so the two
  // threads do not touch it at the same time.
  int written = -1;
  std::thread writer([&] {
    TxBuffer frame{};
    const std::size_t length = BuildHeartbeatFrame(frame);
    Event event;
    written = HidWriteReport(device.Get(), frame.data(), length, event.Get());
  });
  // Closing before the write has stalled would test a write on a closed handle, which is a
  // different case.
  backend_.WaitForStalledWrites(0, 1);
  EXPECT_EQ(HidClose(device.Get()), 1);
  writer.join();
  EXPECT_EQ(written, 0);
  EXPECT_EQ(Frames(0), 0u);
}

TEST_F(EmulatedTransport, TheStopEndsAReadOrWriteBeforeItStartsAndWhileItWaits) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, NO_WRITE_LIMIT);
  Event stop;
  ResetEvent(stop.Get());
  ExpectStoppedBeforeStart(device.Get(), stop.Get());
  ASSERT_EQ(Frames(0), 0u) << "a stopped write sends nothing";

  // While a read waits: the owner sets the stop, then cancels, as HidDevice::RequestStop does.
  {
    StoppableReader reader(device.Get(), stop.Get());
    backend_.WaitForPendingReads(0, 1);
    // The order matters. With the stop set first, a call that starts after the cancellation still
    // sees the stop; cancelling first would leave a gap in which a new read could begin and wait
    // on.
    SetEvent(stop.Get());
    HidCancelIo(device.Get());
    EXPECT_EQ(reader.JoinStopped().ok, 0);
    EXPECT_EQ(reader.Error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    // Cleared only after the reader has ended, since clearing it earlier could hide the stop from
    // the call.
    ResetEvent(stop.Get());
  }
  // While a write waits on a stalled amplifier with no time-out: only the stop ends it.
  backend_.SetWritesStall(0, true);
  {
    StoppableWriter writer(device.Get(), stop.Get());
    backend_.WaitForStalledWrites(0, 1);
    SetEvent(stop.Get());
    HidCancelIo(device.Get());
    EXPECT_EQ(writer.JoinStopped(), 0);
    EXPECT_EQ(writer.Error(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    ResetEvent(stop.Get());
  }
  backend_.SetWritesStall(0, false);
  // The stall ended after the stopped write had failed, and that write must not go through
  // afterwards.
  EXPECT_EQ(Frames(0), 0u);

  // The handle still works once the stop is cleared.
  StoppableWriter after(device.Get(), stop.Get());
  EXPECT_EQ(after.Join(), static_cast<int>(HID_REPORT_SIZE));
  // The write has been joined by now, so its reply is ready and this read is not left waiting.
  StoppableReader reply(device.Get(), stop.Get());
  EXPECT_EQ(reply.Join().ok, 1) << "the heartbeat's reply";
}

TEST_F(EmulatedTransport, AStalledWriteEndsByItsTimeOutOrGoesThroughOnceTheStallEnds) {
  AttachAmplifier();
  Device device(backend_.AmplifierPath(0));
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, CALLER_TIMEOUT_MS);
  backend_.SetWritesStall(0, true);
  {
    // The test ends the time-out at once; the write was given the caller's 3 s.
    StoppableWriter writer(device.Get(), nullptr);
    backend_.WaitForStalledWrites(0, 1);
    EXPECT_EQ(backend_.LastStalledWriteTimeout(0), static_cast<DWORD>(CALLER_TIMEOUT_MS));
    // Ends the wait as if the time had run out, which checks the time-out path without spending
    // the 3 s.
    backend_.ExpireStalledWrites(0);
    EXPECT_EQ(writer.Join(), 0);
    EXPECT_EQ(backend_.WritesTimedOut(0), 1u);
  }
  {
    // A write without a time-out outlasts an expiry; the device takes it once it goes on.
    HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, NO_WRITE_LIMIT);
    StoppableWriter writer(device.Get(), nullptr);
    backend_.WaitForStalledWrites(0, 1);
    // The zero given to HidSetTimeouts arrives as INFINITE; passed on as a plain zero, it would
    // mean not waiting at all.
    EXPECT_EQ(backend_.LastStalledWriteTimeout(0), INFINITE);
    backend_.ExpireStalledWrites(0);
    // The expiry has just been tried, and the write is still waiting because it has no limit to
    // expire.
    EXPECT_EQ(backend_.StalledWrites(0), 1u);
    backend_.SetWritesStall(0, false);
    EXPECT_EQ(writer.Join(), static_cast<int>(HID_REPORT_SIZE));
    // Still the one from the first block, so the second write was not counted as timed out.
    EXPECT_EQ(backend_.WritesTimedOut(0), 1u);
  }
  // One frame from two writes: the timed-out one was dropped and the released one delivered.
  EXPECT_EQ(Frames(0), 1u);
}

// ------------------------------------------------------------------------------------------
// Device-change notices

struct Notice {
  WPARAM event = 0;
  DWORD deviceType = 0;
  GUID classGuid{};
  // A copy of the text, since the broadcast structure belongs to the sender and the handler may
  // change it.
  std::wstring name;
  int attributesDuring = -1;  // HidGetAttributes of the watched handle inside the handler
};

// A plain window that records the WM_DEVICECHANGE notices it receives. Like the console, it may
// upper-case the name in place and test its open handle from inside the handler.
class NoticeWindow {
 public:
  NoticeWindow(HANDLE watched, bool rewriteName) : watched_(watched), rewriteName_(rewriteName) {
    // The window class is registered once per process, by the first window made. Registering the
    // same name again would fail, so the later windows reuse this atom.
    static const ATOM kClass = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &NoticeWindow::Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"HidTransportTestNotices";
      return RegisterClassW(&wc);
    }();
    hwnd_ = CreateWindowExW(0, MAKEINTATOM(kClass), L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The pointer can be stored only once the window exists. Messages sent during its creation
    // find a null pointer, which is why Proc checks for it.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // The window holds this object's address, so a copy would leave notices going to the original
  // and destroy the window twice.
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;
  ~NoticeWindow() { DestroyWindow(hwnd_); }

  HWND Get() const { return hwnd_; }
  const std::vector<Notice>& Notices() const { return notices_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<NoticeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && self != nullptr) {
      self->Record(wParam, reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam));
      return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // The fields are copied before the name is rewritten, so the record keeps the spelling that was
  // delivered.
  void Record(WPARAM event, DEV_BROADCAST_DEVICEINTERFACE_W* broadcast) {
    Notice notice;
    notice.event = event;
    notice.deviceType = broadcast->dbcc_devicetype;
    notice.classGuid = broadcast->dbcc_classguid;
    notice.name = broadcast->dbcc_name;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Calling the transport from inside the handler also shows that no lock is held while notices
    // are sent; a lock held by the sending thread could block here for good.
    notice.attributesDuring = HidGetAttributes(watched_, vendorId, productId);
    // Changes the sender's buffer in place. A window served later must still get the original
    // spelling, which the notice test checks with a second window.
    if (rewriteName_) CharUpperW(broadcast->dbcc_name);
    notices_.push_back(std::move(notice));
  }

  HANDLE watched_;
  bool rewriteName_;
  HWND hwnd_ = nullptr;
  std::vector<Notice> notices_;
};

// Widens char by char, which is right for ASCII text such as these device paths.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs work on another thread while this one pumps messages, as the dialog's thread does while
// Windows sends it device notices.
template <typename Work>
void RunWhilePumping(Work work) {
  Event done;
  ResetEvent(done.Get());
  std::thread worker([&] {
    work();
    SetEvent(done.Get());
  });
  const HANDLE handles[] = {done.Get()};
  for (;;) {
    // Wakes for the worker's end or for any message. The first gives WAIT_OBJECT_0, the second
    // WAIT_OBJECT_0 + 1, and in that case the loop empties the queue and waits again.
    const DWORD wake = MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, QS_ALLINPUT);
    if (wake == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  worker.join();
}

TEST_F(EmulatedTransport, NoticesReachEveryRegisteredWindow) {
  AttachAmplifier();
  const std::string path = backend_.AmplifierPath(0);
  Device device(path);
  // The rewriting window is registered first, so a buffer shared between the windows would show up
  // as an upper-case name in the plain one.
  NoticeWindow rewriting(device.Get(), true);
  NoticeWindow plain(device.Get(), false);
  ASSERT_NE(rewriting.Get(), nullptr);
  EXPECT_EQ(HidRegisterNotification(rewriting.Get()), 1);
  EXPECT_EQ(HidRegisterNotification(plain.Get()), 1);
  EXPECT_EQ(HidRegisterNotification(nullptr), 0);

  // Unplugged from another thread, the notice arrives while the windows' thread pumps; the
  // handlers can call the transport, and the device is already gone when they run.
  RunWhilePumping([&] { backend_.Unplug(0); });
  // Plugged back in on the windows' own thread, the notice arrives before Plug returns.
  backend_.Plug(0);
  backend_.Attach();

  GUID hidGuid;
  HidGetGuid(hidGuid);
  struct Expected {
    WPARAM event;
    std::string path;
    int attributesDuring;
  };
  // Three notices in the order of the calls above: the removal, the return and the newly attached
  // amplifier. The last column is 0 throughout because both windows watch the handle that died
  // with the removal.
  const std::vector<Expected> expected = {
      {DBT_DEVICEREMOVECOMPLETE, path, 0},
      {DBT_DEVICEARRIVAL, path, 0},  // the handle opened before the removal stays dead
      {DBT_DEVICEARRIVAL, backend_.AmplifierPath(1), 0},
  };
  for (const NoticeWindow* window : {&rewriting, &plain}) {
    const std::vector<Notice>& notices = window->Notices();
    // An ASSERT, because the loop below indexes notices by the expected count.
    ASSERT_EQ(notices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(notices[i].event, expected[i].event);
      EXPECT_EQ(notices[i].deviceType, static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE));
      EXPECT_TRUE(IsEqualGUID(notices[i].classGuid, hidGuid));
      EXPECT_EQ(notices[i].name, Wide(expected[i].path));
      EXPECT_EQ(notices[i].attributesDuring, expected[i].attributesDuring);
    }
  }
}

// Counts the removal notices a window receives.
class NoticeCounter {
 public:
  // There is no handle to watch here; the attribute result is recorded all the same but not looked
  // at.
  NoticeCounter() : window_(INVALID_HANDLE_VALUE, false) {}
  HWND Get() const { return window_.Get(); }
  int Removals() const {
    int n = 0;
    for (const Notice& notice : window_.Notices()) n += notice.event == DBT_DEVICEREMOVECOMPLETE ? 1 : 0;
    return n;
  }

 private:
  NoticeWindow window_;
};

TEST_F(EmulatedTransport, ACutAfterSomeWritesFailsTheRestAndLeavesTheNoticeToTheNextUnplug) {
  AttachAmplifier();
  const std::string path = backend_.AmplifierPath(0);
  Device device(path);
  NoticeCounter notices;
  ASSERT_EQ(HidRegisterNotification(notices.Get()), 1);
  Event event;
  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  // Two more writes succeed and the third finds the device gone, which the next three calls trace.
  backend_.CutAfterWrites(0, 2);
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()), static_cast<int>(HID_REPORT_SIZE));
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()), static_cast<int>(HID_REPORT_SIZE));
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()), 0);
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  EXPECT_EQ(HidGetAttributes(device.Get(), vendorId, productId), 0) << "the device has gone";
  EXPECT_EQ(Frames(0), 2u);
  EXPECT_EQ(notices.Removals(), 0) << "no notice from inside a write";
  // The device has already gone, yet this call still has to deliver the removal notice that the
  // cut held back.
  backend_.Unplug(0);
  EXPECT_EQ(notices.Removals(), 1);
  backend_.Plug(0);
  Device reopened(path);
  // A successful write shows that plugging in again also ended the cut, so it does not strike the
  // new handle.
  EXPECT_EQ(HidWriteReport(reopened.Get(), frame.data(), length, event.Get()), static_cast<int>(HID_REPORT_SIZE));
}

// ------------------------------------------------------------------------------------------
// The system's HID stack

class SystemTransport : public ::testing::Test {
 protected:
  // A null backend selects the system's HID stack, whatever an earlier test had installed.
  void SetUp() override { HidSetBackend(nullptr); }
  TimeoutGuard timeouts_;
};

TEST_F(SystemTransport, EnumerationEndsWithNoMoreItemsAndListsNoAmplifier) {
  const Listing listing = ListDevicePaths();
  EXPECT_EQ(listing.endError, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  for (const std::string& path : listing.paths) {
    // This assumes a machine with no real amplifier attached.
    EXPECT_FALSE(IsAmplifierPath(path)) << path;
    // Strictly less, as the terminating zero needs a place in the buffer too.
    EXPECT_LT(path.size(), HID_PATH_SIZE);
  }
}

TEST_F(SystemTransport, NotificationRegistrationTakesAWindow) {
  NoticeWindow window(INVALID_HANDLE_VALUE, false);
  EXPECT_EQ(HidRegisterNotification(window.Get()), 1);
}

// The far end of a named pipe that the system backend opens as if it were a device: the
// transport's overlapped reads and writes then run against a real driver.
class PipeDevice {
 public:
  explicit PipeDevice(DWORD inboundBuffer) {
    // The process id keeps parallel runs apart and the counter keeps the pipes of one run apart,
    // so a name is not reused while an old pipe may still be open.
    static int counter = 0;
    name_ = "\\\\.\\pipe\\hid-transport-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++);
    // The pipe allows one instance, and the client connects to it simply by opening the name. The
    // fixed 4096 bytes are for data going to the device's reader; inboundBuffer governs the
    // device's writes and so decides whether they can complete without a reader.
    server_.Reset(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096,
                                   inboundBuffer, 0, nullptr));
  }

  const std::string& Path() const { return name_; }

  // Sends one input report to the device's reader.
  bool Send(const std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
    Event event;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD done = 0;
    if (!WriteFile(server_.Get(), report.data(), report.size(), &done, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      return false;
    }
    // Waits for the end of the write, which also keeps the event and the OVERLAPPED alive for as
    // long as the system uses them. A partial write counts as a failure.
    return GetOverlappedResult(server_.Get(), &overlapped, &done, TRUE) && done == report.size();
  }

  // The bytes the device's writer sent so far, without waiting for more.
  std::vector<std::uint8_t> Received() {
    DWORD available = 0;
    // Looks before reading, since a read on an empty pipe would wait for data that may not come.
    if (!PeekNamedPipe(server_.Get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) {
      return {};
    }
    std::vector<std::uint8_t> bytes(available);
    Event event;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD done = 0;
    if (!ReadFile(server_.Get(), bytes.data(), available, &done, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
      return {};
    }
    GetOverlappedResult(server_.Get(), &overlapped, &done, TRUE);
    // Trims the buffer to what was really read. The bytes are taken out of the pipe, so the next
    // call returns only newer ones.
    bytes.resize(done);
    return bytes;
  }

 private:
  std::string name_;
  UniqueHandle server_;
};

constexpr DWORD ROOMY_BUFFER = 4096;
constexpr DWORD NO_BUFFER = 0;  // a write waits until the far end reads

TEST_F(SystemTransport, EachWriteSendsOneWholeReport) {
  PipeDevice pipe(ROOMY_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  Event event;

  // One byte longer than a report can carry, so that the oversized write at the end is still given
  // a buffer of the stated length.
  std::array<std::uint8_t, HID_MAX_PAYLOAD + 1> payload{};
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(0xA0 + i);

  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, HID_MAX_PAYLOAD}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(HidWriteReport(device.Get(), payload.data(), length, event.Get()),
              static_cast<int>(HID_REPORT_SIZE));
    // The expected layout is a zero byte, the payload length, the payload and then zeros to the
    // full size. For length 1 that is 00 01 A0 followed by zeros, which shows that the unused part
    // is cleared.
    std::vector<std::uint8_t> expected(HID_REPORT_SIZE, 0);
    expected[1] = static_cast<std::uint8_t>(length);
    std::copy(payload.begin(), payload.begin() + length, expected.begin() + 2);
    // Reading also empties the pipe, so the next round compares its own report alone.
    EXPECT_EQ(pipe.Received(), expected);
  }

  EXPECT_EQ(HidWriteReport(device.Get(), payload.data(), HID_MAX_PAYLOAD + 1, event.Get()), 0);
  EXPECT_TRUE(pipe.Received().empty());
}

TEST_F(SystemTransport, ReadCopiesTheLengthTheReportStates) {
  PipeDevice pipe(ROOMY_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  Event event;

  // The length byte put in the report, the size of the caller's buffer and the expected result.
  // The stated length need not fit the report, but it must fit the buffer: 255 into 1024 succeeds,
  // 20 into 16 fails.
  struct Case {
    std::uint8_t stated;
    std::size_t capacity;
    int ok;
  };
  const std::vector<Case> cases = {
      {0, READ_CAPACITY, 1},  {5, READ_CAPACITY, 1},   {31, READ_CAPACITY, 1},
      {40, READ_CAPACITY, 1},  // past the received report the copy delivers zeros
      {255, READ_CAPACITY, 1}, {20, 16, 0},  // more than the caller's buffer holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stated));
    std::array<std::uint8_t, HID_REPORT_SIZE> report{};
    report[1] = c.stated;
    // Bytes hold their own index, so payload byte 0 must arrive as 2 and a copy that starts at the
    // wrong place is noticed.
    for (std::size_t i = 2; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(pipe.Send(report));

    std::vector<std::uint8_t> payload(READ_CAPACITY, 0xEE);
    int length = NO_LENGTH;
    EXPECT_EQ(HidReadReport(device.Get(), payload.data(), c.capacity, length, event.Get()), c.ok);
    if (c.ok == 0) {
      EXPECT_EQ(length, NO_LENGTH);
      // The vector is larger than the capacity given to the call, so this also covers the bytes
      // beyond the 16 that were offered.
      EXPECT_TRUE(std::all_of(payload.begin(), payload.end(), [](std::uint8_t b) { return b == 0xEE; }));
      continue;
    }
    ASSERT_EQ(length, c.stated);
    for (std::size_t i = 0; i < c.stated; ++i) {
      // Payload byte i comes from report byte i + 2. For a stated length of 40 that index runs
      // past the end of the report, and from there on a zero is expected.
      const std::uint8_t sent = i + 2 < HID_REPORT_SIZE ? report[i + 2] : 0;
      ASSERT_EQ(payload[i], sent) << "byte " << i;
    }
    EXPECT_EQ(payload[c.stated], 0xEE);
  }
}

TEST_F(SystemTransport, ABlockingReadReturnsTheReportThatArrives) {
  PipeDevice pipe(ROOMY_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  Reader reader(device.Get());
  // A pipe has no count of pending reads as the emulator does, so the cleared event is the sign
  // that the read has started.
  reader.WaitUntilPending();
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  report[1] = 3;
  report[2] = FRAME_HEAD0;
  report[3] = FRAME_HEAD1;
  report[4] = 0x06;
  ASSERT_TRUE(pipe.Send(report));
  const ReadResult& result = reader.Join();
  ASSERT_EQ(result.ok, 1);
  ASSERT_EQ(result.length, 3);
  EXPECT_EQ(result.payload[0], FRAME_HEAD0);
  EXPECT_EQ(result.payload[2], 0x06);
}

TEST_F(SystemTransport, ClosingTheHandleEndsABlockingRead) {
  PipeDevice pipe(ROOMY_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  Reader reader(device.Get());
  reader.WaitUntilPending();
  // Close runs while another thread is inside the read, which must end as failed and leave the
  // length alone.
  EXPECT_TRUE(device.Close());
  const ReadResult& result = reader.Join();
  EXPECT_EQ(result.ok, 0);
  EXPECT_EQ(result.length, NO_LENGTH);
}

TEST_F(SystemTransport, AWriteTheDriverNeverCompletesIsCancelledAfterTheWriteTimeout) {
  // With no buffer and nobody reading the far end, the write stays pending until the time-out
  // cancels it.
  PipeDevice pipe(NO_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, SHORT_WRITE_TIMEOUT_MS);
  TxBuffer frame{};
  const std::size_t length = BuildHeartbeatFrame(frame);
  Event event;
  EXPECT_EQ(HidWriteReport(device.Get(), frame.data(), length, event.Get()), 0);
}

TEST_F(SystemTransport, TheStopEndsAReadOrWriteBeforeItStartsAndWhileItWaits) {
  // NO_BUFFER affects only what the device writes, so Send can still deliver the report at the end
  // of the test.
  PipeDevice pipe(NO_BUFFER);
  Device device(pipe.Path());
  ASSERT_NE(device.Get(), INVALID_HANDLE_VALUE);
  HidSetTimeouts(device.Get(), CALLER_TIMEOUT_MS, NO_WRITE_LIMIT);
  Event stop;
  ResetEvent(stop.Get());
  ExpectStoppedBeforeStart(device.Get(), stop.Get());
  EXPECT_TRUE(pipe.Received().empty()) << "a stopped write sends nothing";

  // While a read waits in the driver: the stop alone ends it, no cancellation needed.
  {
    StoppableReader reader(device.Get(), stop.Get());
    reader.WaitUntilPending();
    // Unlike in the emulated test, HidCancelIo is not called: the transport has to wait on the
    // stop together with the I/O.
    SetEvent(stop.Get());
    EXPECT_EQ(reader.JoinStopped().ok, 0);
    ResetEvent(stop.Get());
  }
  // While a write waits for a far end that never reads, with no time-out: the stop ends it.
  {
    StoppableWriter writer(device.Get(), stop.Get());
    writer.WaitUntilPending();
    SetEvent(stop.Get());
    EXPECT_EQ(writer.JoinStopped(), 0);
    ResetEvent(stop.Get());
  }

  // The handle still works: a report that arrives now is read whole.
  StoppableReader reader(device.Get(), stop.Get());
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  report[1] = 2;
  report[2] = FRAME_HEAD0;
  report[3] = FRAME_HEAD1;
  // It does not matter whether the reader is already waiting, because the pipe keeps the report
  // until it is read. Had the stopped read stayed queued in the driver, it could have taken this
  // report instead.
  ASSERT_TRUE(pipe.Send(report));
  const ReadResult& result = reader.Join();
  ASSERT_EQ(result.ok, 1);
  EXPECT_EQ(result.length, 2);
  EXPECT_EQ(result.payload[1], FRAME_HEAD1);
}

TEST(TransportPathCopy, CopiesWhatFitsAndRefusesTheRest) {
  char destination[HID_OPEN_PATH_SIZE];
  // Filled with a letter and not with zeros, so a missing terminator cannot go unnoticed.
  std::memset(destination, 'x', sizeof(destination));
  // The longest path that fits: one character less than the buffer, which leaves room for the
  // terminating zero.
  const std::string fits(HID_OPEN_PATH_SIZE - 1, 'a');
  EXPECT_EQ(CopyDevicePath(destination, fits.c_str()), 0);
  EXPECT_EQ(std::string(destination), fits);

  const std::string tooLong(HID_OPEN_PATH_SIZE, 'b');
  EXPECT_NE(CopyDevicePath(destination, tooLong.c_str()), 0);
  // A refused path leaves an empty string, so a caller that ignores the result does not go on with
  // a shortened path or with the one copied before.
  EXPECT_EQ(destination[0], '\0');
}

}  // namespace
