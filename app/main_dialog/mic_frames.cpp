// The dialog's frame builders and its transmitter. A builder reads its values from g_params at
// the moment it runs (callers store a new value first) and queues the frame for the next tick,
// replacing the frame still waiting for the same target: within one tick a slider drag sends
// only its last value, and edits of other values all go out, in order.
#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/mic.h"
#include "app/main_dialog/ui_wait.h"
#include "device/wire.h"

void CMic::QueueFrame(FrameKind kind, const AmplifierLink::Build& build, bool imageRequest) {
  m_clock.FrameQueued(LinkNow(), kind);
  g_txBusy = 1;
  // One image request at most is outstanding: its answer comes anyway.
  if (imageRequest) {
    m_link.AskForImage(build);
  } else {
    m_link.Queue(build);
  }
  g_txBusy = 0;
}

void CMic::QueueShortCmd(std::uint8_t cmd) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) { return BuildShortFrame(b, cmd); });
}

void CMic::QueueSummedCmd(std::uint8_t cmd) {
  QueueFrame(FrameKind::SlowSetting, [&](TxBuffer& b) { return BuildSummedShortFrame(b, cmd); },
             cmd == CMD_READ_IMAGE);
}

void CMic::QueueImageRequest() {
  QueueFrame(FrameKind::Setting, [](TxBuffer& b) { return BuildShortFrame(b, CMD_READ_IMAGE); }, true);
}

void CMic::QueueDelay(int channel) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_DELAY, 0, LowByte(channel), g_params.ch[channel].delay);
  });
}

void CMic::QueueLevel(int channel) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_LEVEL, 0, LowByte(channel), LowWord(g_params.ch[channel].level));
  });
}

void CMic::QueueMasterLevel() {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_MASTER_LEVEL, 0, 0, LowWord(g_params.masterLevel));
  });
}

void CMic::QueueLevelPair(int pair, int channel) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_LEVEL_PAIR, LowByte(pair), LowByte(channel), LowWord(g_params.ch[channel].level));
  });
}

void CMic::QueueMixInput(int channel, int input) {
  // Only the sub channels' first two inputs can be switched.
  if ((channel != 4 && channel != 5) || (input != 0 && input != 1)) {
    return;
  }
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_MIX, LowByte(input), LowByte(channel), LowWord(g_params.ch[channel].mix[input]));
  });
}

void CMic::QueueNavCmd(std::uint8_t cmd) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildCmdFrameBytes(b, cmd, 0, 0, LowByte(g_navSettings[0]), LowByte(g_navSettings[1]));
  });
  // The navigation reply is collected from its first byte.
  m_link.Parser().RequestRestart();
}

void CMic::QueueGateThresholds(int exitDb, int entryDb) {
  QueueFrame(FrameKind::Gate, [&](TxBuffer& b) {
    return BuildCmdFrameBytes(b, CMD_SET_GATE, 0, 0, LowByte(exitDb), LowByte(entryDb));
  });
}

void CMic::QueueBandFrame(int slot) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildBandFrame(b, CMD_SET_BAND, LowByte(slot), LowByte(g_curChannel),
                          g_params.ch[g_curChannel].filter[slot], g_freqCodeMode != 0);
  });
}

void CMic::QueueBandFrameLinked(int slot) {
  QueueFrame(FrameKind::Setting, [&](TxBuffer& b) {
    return BuildBandFrame(b, BandCommand(g_curChannel, m_linkLR != 0), LowByte(slot), LowByte(g_curChannel),
                          g_params.ch[g_curChannel].filter[slot], g_freqCodeMode != 0);
  });
}

void CMic::QueueImageUpload() {
  PrepareUploadImage(g_params, g_paramsOut, g_freqCodeMode != 0, m_mixOn);
  QueueFrame(FrameKind::Query, [](TxBuffer& b) { return BuildImageFrame(b, g_paramsOut); });
}

void CMic::SendHeartbeat() {
  if (!m_link.WaitingFrames().Empty() || g_linkPaused != 0) {
    return;
  }
  m_link.Queue([](TxBuffer& b) { return BuildHeartbeatFrame(b); });
  TransmitQueue();
}

void CMic::SendLevelQuery() {
  g_txBusy = 1;
  m_link.Queue([](TxBuffer& b) { return BuildShortFrame(b, CMD_READ_LEVEL); });
  TransmitQueue();
  g_txBusy = 0;
}

void CMic::SendGateQuery() {
  QueueFrame(FrameKind::Query, [](TxBuffer& b) { return BuildSummedShortFrame(b, CMD_READ_GATE); });
  if (g_linkPaused == 0) {
    TransmitQueue();
  }
}

void CMic::SendButton3Cmd() {
  QueueFrame(FrameKind::SlowSetting, [](TxBuffer& b) { return BuildCmdFrame(b, CMD_BUTTON3, 0, 0, 0); });
  if (g_linkPaused == 0) {
    TransmitQueue();
  }
}

void CMic::TransmitQueue() {
  // The writer takes the frames and this thread goes on: a device that stalls holds up the
  // writer, never the window.
  bool lost = false;
  if (!m_link.Tick(lost)) {
    g_deviceFound = 0;  // the frames keep waiting for a device
    return;
  }
  g_deviceFound = 1;
  if (lost) MarkLinkLost();
}

void CMic::MarkLinkLost() {
  g_deviceOk = 0;
  // Until the image has been fetched again: the connect timer asks for it once heartbeats show
  // the amplifier answering, behind the frames that waited meanwhile.
  ClockLinkLost();
}

void CMic::QueueCmdBytes(std::uint8_t cmd, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                         std::uint8_t b7, FrameKind kind) {
  QueueFrame(kind, [&](TxBuffer& b) { return BuildCmdFrameBytes(b, cmd, b4, b5, b6, b7); });
}

bool CMic::LetWaitingFramesOut(LinkTime deadline) {
  constexpr DWORD kPollMs = 10;
  while (m_link.IsOpen()) {
    // A tick takes back what a failed write left and hands it again with what waits.
    if (!m_link.Writing()) TransmitQueue();
    if (m_link.AllWritten()) return true;
    if (LinkNow() >= deadline) break;
    UiDelay(kPollMs);
  }
  // The amplifier did not take them in time: the write it holds is given up, not waited for.
  m_link.StopWriting();
  return false;
}
