// The console's emulated build: one emulated amplifier, attached before the console starts,
// stands where the USB device would be. Everything above the HID transport is the same program.
#include "emulator/emulated_hid_backend.h"
#include "device/hid_backend.h"

namespace {

class EmulatedDeviceSetup {
 public:
  EmulatedDeviceSetup() {
    m_backend.Attach();
    HidSetBackend(&m_backend);
  }
  ~EmulatedDeviceSetup() { HidSetBackend(nullptr); }
  EmulatedDeviceSetup(const EmulatedDeviceSetup&) = delete;
  EmulatedDeviceSetup& operator=(const EmulatedDeviceSetup&) = delete;

 private:
  EmulatedHidBackend m_backend;
};

// Built before the application runs, torn down after it has ended.
const EmulatedDeviceSetup g_emulatedDevice;

}  // namespace
