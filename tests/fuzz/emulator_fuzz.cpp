// Random output reports into the emulated amplifier: no crash, no out-of-bounds access, every
// input report well formed, every accepted frame a whole frame, and whatever the frames did,
// the image still goes out as a well-formed dump of itself.
//
// Input: a settings byte, then records of [length byte][payload]. The length byte's low six
// bits give the payload length (values above 31 test the refusal of overlong reports); its
// top bit asks for the waiting input reports to be drained before the payload goes in.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "emulator/amplifier.h"
#include "device/wire.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void DrainAndCheck(EmulatedAmplifier& amp) {
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  while (amp.PopInputReport(report)) {
    Check(report[0] == 0 && report[1] <= HID_MAX_PAYLOAD);
    for (std::size_t i = 2 + report[1]; i < report.size(); ++i) Check(report[i] == 0);
  }
}

std::size_t LengthOf(FrameForm form) {
  switch (form) {
    case FrameForm::Short:
      return SHORT_FRAME_LEN;
    case FrameForm::Heartbeat:
      return HEARTBEAT_FRAME_LEN;
    case FrameForm::Cmd:
      return CMD_FRAME_LEN;
    case FrameForm::Band:
      return BAND_FRAME_LEN;
    case FrameForm::Image:
      return IMAGE_FRAME_LEN;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  EmulatedAmplifier amp;
  const std::uint8_t settings = data[0];
  amp.SetFreqCodeMode((settings & 0x01) != 0);
  amp.SetSilent((settings & 0x02) != 0);
  amp.SetSplitPolicy({static_cast<std::size_t>(settings >> 3) % HID_MAX_PAYLOAD + 1}, (settings & 0x04) != 0);

  std::size_t pos = 1;
  while (pos < size) {
    const std::uint8_t head = data[pos++];
    if ((head & 0x80) != 0) DrainAndCheck(amp);
    const std::size_t want = head & 0x3F;
    const std::size_t n = want < size - pos ? want : size - pos;
    amp.OnOutputReport(data + pos, n);
    pos += n;
  }
  DrainAndCheck(amp);

  for (const ConsoleFrame& f : amp.ReceivedFrames()) {
    Check(f.bytes.size() == LengthOf(f.form));
    Check(f.bytes[0] == FRAME_HEAD0 && f.bytes[1] == FRAME_HEAD1);
  }

  // Whatever the frames did, the image goes out as a well-formed dump of itself.
  amp.SetSilent(false);
  amp.SetCorruptEveryDump(false);
  amp.SetSplitPolicy({HID_MAX_PAYLOAD});
  amp.SendImageDump();
  std::array<std::uint8_t, IMAGE_FRAME_LEN> dump{};
  std::size_t got = 0;
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  while (amp.PopInputReport(report)) {
    Check(got + report[1] <= dump.size());
    for (std::size_t i = 0; i < report[1]; ++i) dump[got++] = report[2 + i];
  }
  Check(got == IMAGE_FRAME_LEN);
  Check(dump[0] == FRAME_HEAD0 && dump[1] == FRAME_HEAD1 && dump[IMAGE_FRAME_LEN - 1] == FRAME_END);
  Check(GetLE16(&dump[IMAGE_FRAME_LEN - 3]) == Sum16(dump.data(), IMAGE_FRAME_LEN - 3));
  const ParamImageBytes held = EncodeParamImage(amp.Image());
  Check(std::equal(held.begin(), held.end(), dump.begin() + 4));
  return 0;
}
