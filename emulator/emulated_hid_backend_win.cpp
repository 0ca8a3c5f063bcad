/*
 * Serves the HID calls from a table of devices and a map from handle values to openings. A write
 * passes its payload to the device's amplifier and wakes the waiters; a blocked read then finds
 * the queued input report and copies it out. Waiting calls compare counters saved at their start
 * with the current ones, which tells them that a cancellation, expiry or replug happened
 * meanwhile. Functions named Locked expect the caller to hold m_mutex, while Announce takes it
 * itself and must be called without it.
 */
#include "emulator/emulated_hid_backend.h"

#include <dbt.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "device/protocol.h"

namespace {

// Changes A-Z alone and ignores the locale, so paths compare the same on every system.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  return text;
}

// Device paths name the same device whatever the case of their letters.
bool SamePath(const std::string& a, const char* b) {
  const std::size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// "\\?\hid#vid_xxxx&pid_xxxx#<instance>#{class guid}", in lower case.
std::string InterfacePath(std::uint16_t vendorId, std::uint16_t productId,
                          const std::string& instance) {
  // A path with a seven-character serial takes 72 characters, well within the buffer. snprintf
  // would cut a much longer instance name, and with it the class GUID at the end.
  const GUID guid = HidInterfaceGuid();
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(),
                "\\\\?\\hid#vid_%04x&pid_%04x#%s#{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                vendorId, productId, instance.c_str(), static_cast<unsigned long>(guid.Data1),
                guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return Lower(text.data());
}

}  // namespace

// Openings point to their device with a plain pointer. That holds because each device is allocated
// on its own and stays in the backend until destruction: growing m_amplifiers moves the owning
// pointers, not the devices.
struct EmulatedHidBackend::Device {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::unique_ptr<EmulatedAmplifier> amplifier;  // none for the unrelated device
  bool plugged = true;
  // Raised by every plug-in: a handle opened before a removal stays dead afterwards.
  std::uint32_t plugCount = 1;
  bool writesStall = false;
  // Reads waiting right now, not a running total; the destructor relies on its return to zero.
  std::size_t pendingReads = 0;
  bool attributesFail = false;
  bool opensLimited = false;
  std::size_t opensAllowed = 0;  // while opensLimited
  std::size_t cancels = 0;      // CancelIo calls on any of its handles
  std::size_t writesTried = 0;  // WriteReport calls on any of its handles
  // Writes waiting right now; it falls again when they end, unlike writesTried and timedOutWrites.
  std::size_t stalledWrites = 0;
  // A counter rather than a flag, so that an expiry ends the writes already waiting and leaves
  // those that stall later alone.
  std::uint32_t expiries = 0;  // raised by ExpireStalledWrites
  std::size_t timedOutWrites = 0;
  DWORD lastStallTimeout = 0;
  bool cutArmed = false;
  std::size_t writesBeforeCut = 0;  // while cutArmed
  bool stallArmed = false;
  std::size_t writesBeforeStall = 0;  // while stallArmed
  bool removalUnannounced = false;  // cut, and no notice sent yet
};

// One opening of a device. The kernel event only gives the handle its value; a reader or writer
// that waits keeps the record alive after the handle is closed.
struct EmulatedHidBackend::OpenHandle {
  Device* device = nullptr;
  // The device's plugCount at the time of opening; a difference means the device was removed and
  // came back since.
  std::uint32_t plugCount = 0;
  bool closed = false;
  // Raised by every cancellation: the reads and writes waiting when it changes give up.
  std::uint32_t cancelCount = 0;
};

// Copies the counter while the lock is held, so the caller gets a consistent value that may be
// outdated as soon as it returns.
template <typename Value>
Value EmulatedHidBackend::ReadCounter(std::size_t index, Value Device::*counter) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return AmplifierDeviceLocked(index).*counter;
}

EmulatedHidBackend::EmulatedHidBackend() : m_other(std::make_unique<Device>()) {
  m_other->vendorId = OTHER_HID_VENDOR_ID;
  m_other->productId = OTHER_HID_PRODUCT_ID;
  m_other->path = InterfacePath(m_other->vendorId, m_other->productId, "other0");
}

EmulatedHidBackend::~EmulatedHidBackend() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Closing the records makes Live false, which ends each pending wait.
  for (auto& entry : m_handles) entry.second.record->closed = true;
  m_changed.notify_all();
  const auto idle = [this] {
    const auto busy = [](const std::unique_ptr<Device>& d) {
      return d->pendingReads > 0 || d->stalledWrites > 0;
    };
    return !busy(m_other) && std::none_of(m_amplifiers.begin(), m_amplifiers.end(), busy);
  };
  // Callers that wake still use the device, the lock and the condition, so these must outlive
  // them. They lower their count under the lock and hold it until they return; once the counts are
  // zero and the lock is ours, they are done with the devices.
  m_changed.wait(lock, idle);
  m_handles.clear();
}

std::size_t EmulatedHidBackend::Attach() {
  std::string path;
  std::size_t index = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = std::make_unique<Device>();
    device->amplifier = std::make_unique<EmulatedAmplifier>();
    std::array<char, 16> serial{};
    // Serials count from 1 and indices from 0: the amplifier at index 0 is EMU0001.
    std::snprintf(serial.data(), serial.size(), "EMU%04u",
                  static_cast<unsigned>(m_amplifiers.size() + 1));
    device->amplifier->SetSerial(serial.data());
    device->vendorId = HID_VENDOR_ID;
    device->productId = HID_PRODUCT_ID;
    device->path = InterfacePath(HID_VENDOR_ID, HID_PRODUCT_ID, serial.data());
    // Copied while locked, because the notice is sent after the lock is released.
    path = device->path;
    index = m_amplifiers.size();
    m_amplifiers.push_back(std::move(device));
  }
  Announce(path, DBT_DEVICEARRIVAL);
  return index;
}

std::size_t EmulatedHidBackend::AmplifierCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_amplifiers.size();
}

void EmulatedHidBackend::Unplug(std::size_t index) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Device& device = AmplifierDeviceLocked(index);
    // After a cut the device is already unplugged but its notice is still owed, so this call goes
    // on to send it. A second call finds nothing owed and returns.
    if (!device.plugged && !device.removalUnannounced) return;
    device.plugged = false;
    device.removalUnannounced = false;
    // A cut still armed would otherwise strike after the next plug-in.
    device.cutArmed = false;
    path = device.path;
    m_changed.notify_all();
  }
  Announce(path, DBT_DEVICEREMOVECOMPLETE);
}

void EmulatedHidBackend::Plug(std::size_t index) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Device& device = AmplifierDeviceLocked(index);
    if (device.plugged) return;
    device.plugged = true;
    device.removalUnannounced = false;
    // Leaves the old handles dead: one opened at count 1 no longer matches once the count is 2.
    ++device.plugCount;
    // Done before the notice goes out, since a window may open the device from inside its handler.
    device.amplifier->ResetLink();
    path = device.path;
  }
  Announce(path, DBT_DEVICEARRIVAL);
}

std::string EmulatedHidBackend::AmplifierPath(std::size_t index) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return AmplifierDeviceLocked(index).path;
}

std::string EmulatedHidBackend::OtherDevicePath() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_other->path;
}

void EmulatedHidBackend::SetWritesStall(std::size_t index, bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  AmplifierDeviceLocked(index).writesStall = on;
  m_changed.notify_all();  // stalled writes go through once it is off
}

void EmulatedHidBackend::RefuseOpensAfter(std::size_t index, std::size_t allowed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Device& device = AmplifierDeviceLocked(index);
  device.opensLimited = true;
  // With 2 allowed, two openings succeed and the third is refused.
  device.opensAllowed = allowed;
}

void EmulatedHidBackend::ExpireStalledWrites(std::size_t index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++AmplifierDeviceLocked(index).expiries;
  m_changed.notify_all();
}

DWORD EmulatedHidBackend::LastStalledWriteTimeout(std::size_t index) const {
  return ReadCounter(index, &Device::lastStallTimeout);
}

std::size_t EmulatedHidBackend::WritesTimedOut(std::size_t index) const {
  return ReadCounter(index, &Device::timedOutWrites);
}

std::size_t EmulatedHidBackend::StalledWrites(std::size_t index) const {
  return ReadCounter(index, &Device::stalledWrites);
}

void EmulatedHidBackend::SetAttributesFail(std::size_t index, bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  AmplifierDeviceLocked(index).attributesFail = on;
}

void EmulatedHidBackend::StallAfterWrites(std::size_t index, std::size_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Device& device = AmplifierDeviceLocked(index);
  device.stallArmed = count > 0;
  device.writesBeforeStall = count;
  // Zero has to act at once: WriteReport lowers the count before testing it, so an armed count of
  // 0 would wrap round to a huge number.
  if (count == 0) device.writesStall = true;
}

void EmulatedHidBackend::CutAfterWrites(std::size_t index, std::size_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Device& device = AmplifierDeviceLocked(index);
  device.cutArmed = true;
  device.writesBeforeCut = count;
  // Cuts at once for the same reason as in StallAfterWrites: an armed 0 would wrap when lowered.
  if (count == 0) CutLocked(device);
}

// Runs inside WriteReport as well, with the lock held, so it only marks the notice as owed;
// sending it here would let window handlers call back into a locked backend.
void EmulatedHidBackend::CutLocked(Device& device) {
  device.cutArmed = false;
  device.plugged = false;
  device.removalUnannounced = true;
  m_changed.notify_all();  // ends the reads and writes waiting on it
}

void EmulatedHidBackend::WaitForPendingReads(std::size_t index, std::size_t count) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const Device& device = AmplifierDeviceLocked(index);
  // Waits without a time limit and sees the count only as it is at a wake-up. ReadReport signals
  // after raising it, which is what ends this wait.
  m_changed.wait(lock, [&] { return device.pendingReads >= count; });
}

void EmulatedHidBackend::WaitForStalledWrites(std::size_t index, std::size_t count) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const Device& device = AmplifierDeviceLocked(index);
  m_changed.wait(lock, [&] { return device.stalledWrites >= count; });
}

bool EmulatedHidBackend::RepliesTaken(std::size_t index) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Device& device = AmplifierDeviceLocked(index);
  // An empty queue alone is not enough: the reader may have taken the last report and still be
  // working on it. Its return to a waiting read shows that it has finished.
  return !device.plugged || (!device.amplifier->HasInputReport() && device.pendingReads > 0);
}

void EmulatedHidBackend::WaitForCancels(std::size_t index, std::size_t count) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const Device& device = AmplifierDeviceLocked(index);
  // The number of cancellations never falls, so one issued before this call counts too.
  m_changed.wait(lock, [&] { return device.cancels >= count; });
}

std::size_t EmulatedHidBackend::Cancels(std::size_t index) const {
  return ReadCounter(index, &Device::cancels);
}

std::size_t EmulatedHidBackend::WritesTried(std::size_t index) const {
  return ReadCounter(index, &Device::writesTried);
}

bool EmulatedHidBackend::DevicePath(DWORD memberIndex, std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  DWORD present = 0;
  const auto match = [&](const Device& device) {
    if (!device.plugged) return false;
    // Numbers only the plugged devices, so indices shift on removal. With two amplifiers plugged
    // in, they are members 1 and 2 after the unrelated device; once the first is unplugged, the
    // second becomes member 1.
    if (present++ != memberIndex) return false;
    path = device.path;
    return true;
  };
  if (match(*m_other)) return true;
  for (const auto& device : m_amplifiers) {
    if (match(*device)) return true;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return false;
}

HANDLE EmulatedHidBackend::Open(const char* path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Device* found = SamePath(m_other->path, path) ? m_other.get() : nullptr;
  for (const auto& device : m_amplifiers) {
    if (found == nullptr && SamePath(device->path, path)) found = device.get();
  }
  if (found == nullptr || !found->plugged) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (found->opensLimited) {
    if (found->opensAllowed == 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    --found->opensAllowed;
  }
  // No read or write waits on this event; it exists for its unique handle value.
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.Valid()) return INVALID_HANDLE_VALUE;
  auto open = std::make_shared<OpenHandle>();
  open->device = found;
  open->plugCount = found->plugCount;
  // Taken before the move below, which leaves event empty.
  const HANDLE handle = event.Get();
  m_handles.emplace(handle, Opening{std::move(event), std::move(open)});
  return handle;
}

BOOL EmulatedHidBackend::Close(HANDLE device) {
  UniqueHandle event;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_handles.find(device);
    if (it == m_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    it->second.record->closed = true;  // ends the reads and writes pending on it
    // The entry leaves the map before the kernel handle is closed. In the other order, Windows
    // could give the same value to a new opening while the old entry still held it. Calls still
    // waiting keep the record through their own shared pointer.
    event = std::move(it->second.event);
    m_handles.erase(it);
    m_changed.notify_all();
  }
  return event.Close() ? TRUE : FALSE;
}

void EmulatedHidBackend::CancelIo(HANDLE device) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_handles.find(device);
  if (it == m_handles.end()) return;
  // Affects the calls waiting now; one that starts later saves the raised count and is not
  // cancelled by it. An unknown handle is ignored, and a handle whose device is gone still counts.
  ++it->second.record->cancelCount;
  ++it->second.record->device->cancels;
  m_changed.notify_all();
}

bool EmulatedHidBackend::Attributes(HANDLE device, std::uint16_t& vendorId,
                                    std::uint16_t& productId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto open = FindLiveLocked(device);
  if (!open) return false;
  if (open->device->attributesFail) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  vendorId = open->device->vendorId;
  productId = open->device->productId;
  return true;
}

bool EmulatedHidBackend::NumInputBuffers(HANDLE device, ULONG& count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto open = FindLiveLocked(device);
  if (!open) return false;
  count = EMULATED_INPUT_BUFFERS;
  return true;
}

bool EmulatedHidBackend::SetOutputReport(HANDLE device, const std::uint8_t* report,
                                         std::size_t length) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto open = FindLiveLocked(device);
  if (!open) return false;
  EmulatedAmplifier* amplifier = open->device->amplifier.get();
  // The unrelated device has no amplifier, so the null test must come first; it fails with the
  // same error as a configuration the amplifier refuses.
  if (amplifier == nullptr || !amplifier->OnBridgeConfig(report, length)) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  return true;
}

bool EmulatedHidBackend::ReadReport(HANDLE device, std::uint8_t* report, HANDLE event,
                                    HANDLE stop) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Looks the handle up without requiring a live device. For a removed one the wait below ends at
  // once, and the call still signals event before it fails.
  const auto open = FindLocked(device);
  if (!open) return false;
  if (event != nullptr) ResetEvent(event);
  Device& target = *open->device;
  // Saved before waiting, so that only cancellations from here on end this read.
  const std::uint32_t cancelCount = open->cancelCount;
  // The stop is an event, not a condition of this lock: whoever sets it wakes the waiters with
  // CancelIo afterwards, which takes the lock, so a stop set at any moment is seen here.
  const auto stopped = [stop] { return stop != nullptr && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
  // Evaluated repeatedly, so stop must stay signalled once set; the first test would use up an
  // auto-reset event.
  const auto cancelled = [&] { return open->cancelCount != cancelCount || stopped(); };
  ++target.pendingReads;
  // Tells WaitForPendingReads about the new count; the wait below then releases the lock.
  m_changed.notify_all();
  m_changed.wait(lock, [&] {
    // Without an amplifier no report can come, so a read on the unrelated device ends only by a
    // stop, cancellation, close or removal.
    return !Live(*open) || cancelled() || (target.amplifier && target.amplifier->HasInputReport());
  });
  --target.pendingReads;
  m_changed.notify_all();
  if (event != nullptr) SetEvent(event);
  // A cancellation wins over a report that arrived at the same time; the report stays queued for
  // the next read.
  if (cancelled() && Live(*open)) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return false;
  }
  if (!Live(*open)) {
    // Closing the handle counts as an abort, while a removal or a replug reports the device as
    // gone.
    SetLastError(open->closed ? ERROR_OPERATION_ABORTED : ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  std::array<std::uint8_t, HID_REPORT_SIZE> input{};
  // Still under the lock held since the wait ended, so two readers cannot take the same report.
  target.amplifier->PopInputReport(input);
  std::memcpy(report, input.data(), input.size());
  return true;
}

DWORD EmulatedHidBackend::WriteReport(HANDLE device, const std::uint8_t* report, HANDLE event,
                                      DWORD timeoutMs, HANDLE stop) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto open = FindLiveLocked(device);
  if (!open) return 0;
  Device& target = *open->device;
  // Counted before the checks below, so refused and stopped writes are included, but calls on dead
  // or unknown handles are not.
  ++target.writesTried;
  if (!target.amplifier) {  // the unrelated device takes no reports of this size
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // As for reads: whoever sets the stop wakes the waiters with CancelIo afterwards.
  const auto stopped = [stop] { return stop != nullptr && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
  // Checked even when nothing stalls, so no report reaches the amplifier once the stop is set.
  if (stopped()) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return 0;
  }
  if (event != nullptr) ResetEvent(event);
  if (target.writesStall) {
    // The driver does not complete it: only the time-out, the stop, a cancellation, a close or a
    // removal ends it, or the device taking it once the stall is over.
    ++target.stalledWrites;
    // Stored before the waiters are woken, so a test that returns from WaitForStalledWrites can
    // read it straight away.
    target.lastStallTimeout = timeoutMs;
    m_changed.notify_all();
    const std::uint32_t cancelCount = open->cancelCount;
    const std::uint32_t expiries = target.expiries;
    // A write without a time-out ignores expiries and waits on.
    const auto expired = [&] { return timeoutMs != INFINITE && target.expiries != expiries; };
    const auto abandoned = [&] { return !Live(*open) || open->cancelCount != cancelCount || stopped() || expired(); };
    const auto ended = [&] { return abandoned() || !target.writesStall; };
    bool timedOut = false;
    if (timeoutMs == INFINITE) {
      m_changed.wait(lock, ended);
    } else {
      // wait_for returns the final value of ended, so false means that the time ran out with no
      // other reason to stop.
      timedOut = !m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
    }
    --target.stalledWrites;
    m_changed.notify_all();
    if (timedOut || expired()) ++target.timedOutWrites;
    // If only the stall was switched off, neither test holds and the write goes on to be delivered
    // like any other. The abandoned ones all fail with the same error, whatever ended them, and
    // never reach the amplifier.
    if (timedOut || abandoned()) {
      if (event != nullptr) SetEvent(event);
      SetLastError(ERROR_OPERATION_ABORTED);
      return 0;
    }
  }
  // The payload length comes from the report's own length byte, not from the caller.
  target.amplifier->OnOutputReport(report + HID_REPORT_PAYLOAD_AT, report[HID_REPORT_LENGTH_AT]);
  // Counts after delivery, so the report that triggers the cut has arrived and still returns
  // success. With a count of 2, the first write leaves 1 and the second reaches 0 and cuts. The
  // short-circuit keeps the count untouched while unarmed.
  if (target.cutArmed && --target.writesBeforeCut == 0) CutLocked(target);
  if (target.stallArmed && --target.writesBeforeStall == 0) {
    // Disarmed at zero, so that later writes do not lower the count below it.
    target.stallArmed = false;
    target.writesStall = true;
  }
  m_changed.notify_all();  // the amplifier may have answered
  if (event != nullptr) SetEvent(event);
  return static_cast<DWORD>(HID_REPORT_SIZE);
}

bool EmulatedHidBackend::RegisterNotification(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Duplicates are not filtered: a window registered twice receives each notice twice.
  m_windows.push_back(window);
  return true;
}

EmulatedAmplifier& EmulatedHidBackend::AmplifierLocked(std::size_t index) {
  return *AmplifierDeviceLocked(index).amplifier;
}

EmulatedHidBackend::Device& EmulatedHidBackend::AmplifierDeviceLocked(std::size_t index) const {
  // at() throws std::out_of_range for an index that Attach never returned.
  return *m_amplifiers.at(index);
}

std::shared_ptr<EmulatedHidBackend::OpenHandle> EmulatedHidBackend::FindLocked(
    HANDLE device) const {
  const auto it = m_handles.find(device);
  if (it == m_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.record;
}

std::shared_ptr<EmulatedHidBackend::OpenHandle> EmulatedHidBackend::FindLiveLocked(
    HANDLE device) const {
  auto open = FindLocked(device);
  // An unknown handle keeps the error set by FindLocked. Close erases its entry, so a dead record
  // found here normally means that the device was removed or replugged.
  if (open && !Live(*open)) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return nullptr;
  }
  return open;
}

bool EmulatedHidBackend::Live(const OpenHandle& open) {
  return !open.closed && open.device->plugged && open.device->plugCount == open.plugCount;
}

void EmulatedHidBackend::Announce(const std::string& path, WPARAM event) {
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sends to a copy, so the lock is free while handlers run and a window registered meanwhile
    // does not disturb the loop.
    windows = m_windows;
  }
  const GUID guid = HidInterfaceGuid();
  const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  // Counts the closing NUL: a 72-character path needs 73 x 2 = 146 bytes after the fixed fields.
  // The storage below rounds up to whole DWORDs, which also gives the record its alignment.
  const std::size_t bytes = nameOffset + (path.size() + 1) * sizeof(wchar_t);
  for (const HWND window : windows) {
    // A fresh record for each window: receivers may rewrite the name in place.
    std::vector<DWORD> storage((bytes + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    broadcast->dbcc_size = static_cast<DWORD>(bytes);
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    broadcast->dbcc_classguid = guid;
    // dbcc_name is declared with a single element, so the longer name is written through its
    // offset into the storage.
    auto* name = reinterpret_cast<wchar_t*>(reinterpret_cast<std::uint8_t*>(storage.data()) +
                                            nameOffset);
    // The cast through unsigned char keeps bytes above 127 from being sign-extended into other
    // characters.
    for (std::size_t i = 0; i < path.size(); ++i) name[i] = static_cast<unsigned char>(path[i]);
    name[path.size()] = L'\0';
    // Returns only after the window has handled the message, so the storage outlives its use, and
    // Attach, Plug and Unplug block until then.
    SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast));
  }
}
