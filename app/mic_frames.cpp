// The dialog's frame builders and its transmitter. A builder reads its values from g_params at
// the moment it runs (callers store a new value first) and queues the frame for the next tick,
// replacing the frame still waiting for the same target: within one tick a slider drag sends
// only its last value, and edits of other values all go out, in order.
#include "app/console_messages.h"
#include "app/console_state.h"
#include "app/mic.h"
#include "device/wire.h"

void CMic::QueueFrame(UINT heartbeatMs, const AmplifierLink::Build& build, bool imageRequest) {
  if (heartbeatMs != 0) {
    SetTimer(TIMER_HEARTBEAT, heartbeatMs);
  }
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
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) { return BuildShortFrame(b, cmd); });
}

void CMic::QueueSummedCmd(std::uint8_t cmd) {
  QueueFrame(HEARTBEAT_SLOW_PERIOD_MS, [&](TxBuffer& b) { return BuildSummedShortFrame(b, cmd); },
             cmd == CMD_READ_IMAGE);
}

void CMic::QueueImageRequest() {
  QueueFrame(HEARTBEAT_PERIOD_MS, [](TxBuffer& b) { return BuildShortFrame(b, CMD_READ_IMAGE); }, true);
}

void CMic::QueueDelay(int channel) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_DELAY, 0, LowByte(channel), g_params.ch[channel].delay);
  });
}

void CMic::QueueLevel(int channel) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_LEVEL, 0, LowByte(channel), LowWord(g_params.ch[channel].level));
  });
}

void CMic::QueueMasterLevel() {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_MASTER_LEVEL, 0, 0, LowWord(g_params.masterLevel));
  });
}

void CMic::QueueLevelPair(int pair, int channel) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_LEVEL_PAIR, LowByte(pair), LowByte(channel), LowWord(g_params.ch[channel].level));
  });
}

void CMic::QueueMixInput(int channel, int input) {
  // Only the sub channels' first two inputs can be switched.
  if ((channel != 4 && channel != 5) || (input != 0 && input != 1)) {
    return;
  }
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrame(b, CMD_SET_MIX, LowByte(input), LowByte(channel), LowWord(g_params.ch[channel].mix[input]));
  });
}

void CMic::QueueNavCmd(std::uint8_t cmd) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrameBytes(b, cmd, 0, 0, LowByte(g_navSettings[0]), LowByte(g_navSettings[1]));
  });
  // The navigation reply is collected from its first byte.
  m_link.Parser().RequestRestart();
}

void CMic::QueueGateThresholds(int exitDb, int entryDb) {
  QueueFrame(HEARTBEAT_SLOW_PERIOD_MS, [&](TxBuffer& b) {
    return BuildCmdFrameBytes(b, CMD_SET_GATE, 0, 0, LowByte(exitDb), LowByte(entryDb));
  });
  SetTimer(TIMER_LEVEL_POLL, LEVEL_POLL_PERIOD_MS);
}

void CMic::QueueBandFrame(int slot) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildBandFrame(b, CMD_SET_BAND, LowByte(slot), LowByte(g_curChannel),
                          g_params.ch[g_curChannel].filter[slot], g_freqCodeMode != 0);
  });
}

void CMic::QueueBandFrameLinked(int slot) {
  QueueFrame(HEARTBEAT_PERIOD_MS, [&](TxBuffer& b) {
    return BuildBandFrame(b, BandCommand(g_curChannel, m_linkLR != 0), LowByte(slot), LowByte(g_curChannel),
                          g_params.ch[g_curChannel].filter[slot], g_freqCodeMode != 0);
  });
}

void CMic::QueueImageUpload() {
  PrepareUploadImage(g_params, g_paramsOut, g_freqCodeMode != 0, m_mixOn);
  QueueFrame(0, [](TxBuffer& b) { return BuildImageFrame(b, g_paramsOut); });
}

void CMic::ArmRefreshTimers() {
  SetTimer(TIMER_HEARTBEAT, HEARTBEAT_SLOW_PERIOD_MS);
  SetTimer(TIMER_REARM, REARM_PERIOD_MS);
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
  QueueFrame(0, [](TxBuffer& b) { return BuildSummedShortFrame(b, CMD_READ_GATE); });
  if (g_linkPaused == 0) {
    TransmitQueue();
  }
}

void CMic::SendButton3Cmd() {
  QueueFrame(HEARTBEAT_SLOW_PERIOD_MS, [](TxBuffer& b) { return BuildCmdFrame(b, CMD_BUTTON3, 0, 0, 0); });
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
  g_linkAlive = 0;
  // Until the image has been fetched again: the connect timer asks for it once heartbeats show
  // the amplifier answering, behind the frames that waited meanwhile.
  g_imageSynced = 0;
  SetTimer(TIMER_CONNECT, CONNECT_PERIOD_MS);
}

void CMic::QueueCmdBytes(std::uint8_t cmd, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                         std::uint8_t b7, UINT heartbeatMs) {
  QueueFrame(heartbeatMs, [&](TxBuffer& b) { return BuildCmdFrameBytes(b, cmd, b4, b5, b6, b7); });
}
