// The console's emulated build: one emulated amplifier, attached before the console starts,
// stands where the USB device would be. Everything above the HID transport is the same program.
#include "emulator/demo_scene.h"
#include "emulator/emulated_hid_backend.h"
#include "device/hid_backend.h"

namespace {

class EmulatedDeviceSetup {
 public:
  EmulatedDeviceSetup() {
    const std::size_t amplifier = m_backend.Attach();
    m_backend.WithAmplifier(amplifier, [](EmulatedAmplifier& a) {
      a.SetImage(DemoSceneImage());
      return 0;
    });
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
