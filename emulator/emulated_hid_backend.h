// A HID backend whose devices are emulated amplifiers: the console's transport functions open,
// read, write and watch them exactly as they do the USB bridge. Besides the amplifiers it lists
// one unrelated HID device, as a real system lists keyboards and mice.
//
// Handles are real kernel objects (one event per opening), so their values are valid and
// unique. Unplugging a device ends the reads pending on its handles and makes every later call
// on them fail, even after the device is plugged back in, as a removed USB device does. Arrival
// and removal notices go to the registered windows through SendMessageW on the thread that
// plugs or unplugs, as Windows delivers them.
//
// Thread-safe: one lock guards every device and amplifier; blocked reads wait on a condition
// that writes, plugging and WithAmplifier signal.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/unique_handle.h"
#include "emulator/amplifier.h"
#include "device/hid_backend.h"

// The unrelated device's identity.
inline constexpr std::uint16_t OTHER_HID_VENDOR_ID = 0x1234;
inline constexpr std::uint16_t OTHER_HID_PRODUCT_ID = 0x5678;
// The number of input buffers the emulated driver reports.
inline constexpr ULONG EMULATED_INPUT_BUFFERS = 32;

class EmulatedHidBackend final : public HidBackend {
 public:
  EmulatedHidBackend();
  // Ends the reads and writes still pending, waits for their callers to leave, and closes the
  // handles still open.
  ~EmulatedHidBackend() override;

  // --- The emulated devices (for tests and the console build without hardware) --------------
  // Attaches a new amplifier, plugged in, and returns its index (0, 1, ...). Its device path
  // carries its serial (set here: "EMU0001", "EMU0002", ...), all in lower case. Registered
  // windows receive an arrival notice.
  std::size_t Attach();
  std::size_t AmplifierCount() const;
  // Removal and arrival; each sends its notice to the registered windows, unless the device is
  // already in that state.
  void Unplug(std::size_t index);
  void Plug(std::size_t index);
  std::string AmplifierPath(std::size_t index) const;
  std::string OtherDevicePath() const;

  // Runs fn(EmulatedAmplifier&) under the lock and returns its result, then wakes blocked
  // readers: fn may have queued input reports. fn must not call back into the backend, nor
  // return a reference into the amplifier.
  template <typename Fn>
  decltype(auto) WithAmplifier(std::size_t index, Fn&& fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WakeOnExit wake{m_changed};
    return std::forward<Fn>(fn)(AmplifierLocked(index));
  }

  // Fault: writes to this amplifier do not complete. Each blocks until the write time-out
  // abandons it, the stop or a cancellation ends it, its handle is closed or the device is
  // unplugged; or, once the fault is switched off again, until the device takes it after all.
  void SetWritesStall(std::size_t index, bool on);
  // Fault: after `count` more reports were written to this amplifier (0: from the next one), its
  // writes stall as with SetWritesStall(index, true).
  void StallAfterWrites(std::size_t index, std::size_t count);
  // Ends the stalled writes now as their write time-outs would: those given a time-out fail as
  // timed out; those that wait without limit wait on. Lets a test take the console through its
  // real time-out without waiting for it.
  void ExpireStalledWrites(std::size_t index);
  // The write time-out (ms, INFINITE for none) that the last stalled write was given.
  DWORD LastStalledWriteTimeout(std::size_t index) const;
  std::size_t StalledWrites(std::size_t index) const;
  // Stalled writes that ended by their time-out (passed or expired), so far.
  std::size_t WritesTimedOut(std::size_t index) const;
  // Fault: after `allowed` more successful openings, opening this amplifier is refused
  // (ERROR_ACCESS_DENIED), as when another program holds it.
  void RefuseOpensAfter(std::size_t index, std::size_t allowed);
  // Fault: the amplifier's attributes cannot be read, as when the device has just gone.
  void SetAttributesFail(std::size_t index, bool on);
  // Fault: the cable is pulled right after count more reports were written to the amplifier,
  // whichever thread writes them: every later call fails as after Unplug. The removal notice
  // is left to the next Unplug(index), so that it comes from the caller's thread, as Windows
  // sends it to the window's thread and never from inside a write.
  void CutAfterWrites(std::size_t index, std::size_t count);

  // Waits until at least count reads are blocked on the amplifier, or count writes to it are
  // stalled, so that a test acts on them only once they wait.
  void WaitForPendingReads(std::size_t index, std::size_t count);
  void WaitForStalledWrites(std::size_t index, std::size_t count);
  // CancelIo calls on the amplifier's handles so far, and a wait until there are count of them,
  // so that a test can hold a reader until a stop has been issued.
  std::size_t Cancels(std::size_t index) const;
  void WaitForCancels(std::size_t index, std::size_t count);
  // Report writes tried on the amplifier's handles, completed or not.
  std::size_t WritesTried(std::size_t index) const;

  // True once every report the amplifier sent has been taken and its reader waits for more (so
  // the reader has handled them all), or when the amplifier is unplugged.
  bool RepliesTaken(std::size_t index) const;

  // --- HidBackend -----------------------------------------------------------------------------
  bool DevicePath(DWORD memberIndex, std::string& path) override;
  HANDLE Open(const char* path) override;
  BOOL Close(HANDLE device) override;
  void CancelIo(HANDLE device) override;
  bool Attributes(HANDLE device, std::uint16_t& vendorId, std::uint16_t& productId) override;
  bool NumInputBuffers(HANDLE device, ULONG& count) override;
  bool SetOutputReport(HANDLE device, const std::uint8_t* report, std::size_t length) override;
  bool ReadReport(HANDLE device, std::uint8_t* report, HANDLE event, HANDLE stop) override;
  DWORD WriteReport(HANDLE device, const std::uint8_t* report, HANDLE event, DWORD timeoutMs,
                    HANDLE stop) override;
  bool RegisterNotification(HWND window) override;

 private:
  struct Device;
  struct OpenHandle;
  // The event that gives an opening its handle value, owned until the handle is closed, and
  // the opening's record.
  struct Opening {
    UniqueHandle event;
    std::shared_ptr<OpenHandle> record;
  };

  struct WakeOnExit {
    std::condition_variable& changed;
    ~WakeOnExit() { changed.notify_all(); }
  };

  EmulatedAmplifier& AmplifierLocked(std::size_t index);
  Device& AmplifierDeviceLocked(std::size_t index) const;
  // One of amplifier index's counters, read under the lock.
  template <typename Value>
  Value ReadCounter(std::size_t index, Value Device::*counter) const;
  std::shared_ptr<OpenHandle> FindLocked(HANDLE device) const;
  // The handle's record while its device is still there; else null, with the last error set.
  std::shared_ptr<OpenHandle> FindLiveLocked(HANDLE device) const;
  static bool Live(const OpenHandle& open);
  void CutLocked(Device& device);
  // Sends WM_DEVICECHANGE with a device-interface broadcast naming path; call without the lock,
  // since the windows' handlers call back into the backend.
  void Announce(const std::string& path, WPARAM event);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::unique_ptr<Device> m_other;
  std::vector<std::unique_ptr<Device>> m_amplifiers;
  std::map<HANDLE, Opening> m_handles;
  std::vector<HWND> m_windows;
};
