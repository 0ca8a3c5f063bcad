// The switch buttons (outputs, master output, phases, EQ bypass) and the EQ reset of a pair:
// each changes g_params, shows it on its button and queues one command frame. The link does
// not reach the output, master and phase buttons: only the clicked channel changes.
#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "device/wire.h"

namespace {
// Any value but 0 counts as set and is switched to 0.
std::uint16_t Toggled(std::uint16_t value) { return value == 0 ? 1 : 0; }
}  // namespace

void CMic::OnBnClickedOutput(UINT id) {
  const int channel = IndexOf(g_idOutput, static_cast<int>(id));
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  std::uint16_t& on = g_params.ch[channel].outputOn;
  on = Toggled(on);
  m_outButton[channel].m_checked = on;
  m_outButton[channel].Invalidate(FALSE);
  QueueCmdBytes(CMD_SET_OUTPUT, 0, static_cast<std::uint8_t>(channel), LowByte(on), 0, FrameKind::Switch);
}

void CMic::OnBnClickedMasterOutput() {
  g_params.masterOn = Toggled(g_params.masterOn);
  m_outButton[CHANNEL_COUNT].m_checked = g_params.masterOn;
  m_outButton[CHANNEL_COUNT].Invalidate(FALSE);
  QueueCmdBytes(CMD_SET_MASTER_OUTPUT, 0, 0, LowByte(g_params.masterOn), 0, FrameKind::Switch);
}

void CMic::OnBnClickedPhase(UINT id) {
  // The range of ids holds other numbers between the buttons': they are no phase button.
  const int channel = IndexOf(g_idPhase, static_cast<int>(id));
  if (channel < 0) return;
  // The button's own state decides, as the user sees it.
  CImageButton& button = m_phaseButton[channel];
  button.m_checked = button.m_checked == 0 ? 1 : 0;
  g_params.ch[channel].phase = static_cast<std::uint16_t>(button.m_checked);
  button.Invalidate(FALSE);
  QueueCmdBytes(CMD_SET_PHASE, 0, static_cast<std::uint8_t>(channel), LowByte(g_params.ch[channel].phase), 0,
                FrameKind::Switch);
}

void CMic::OnBnClickedEqBypass() {
  const int c = g_curChannel;
  std::uint16_t value;
  if (m_linkLR != 0) {
    ChannelRecord& a = g_params.ch[c];
    ChannelRecord& b = g_params.ch[c ^ 1];
    // A pair whose two values differ ends up bypassed.
    value = (a.eqBypass != 0 && b.eqBypass != 0) ? 0 : 1;
    a.eqBypass = b.eqBypass = value;
  } else {
    value = Toggled(g_params.ch[c].eqBypass);
    g_params.ch[c].eqBypass = value;
  }
  m_eqBypassButton.m_checked = value == 0 ? 1 : 0;
  m_eqBypassButton.Invalidate(FALSE);
  if (m_linkLR != 0) {
    QueueCmdBytes(CMD_SET_EQ_BYPASS_PAIR, 0, static_cast<std::uint8_t>(c), ChannelPair(c), LowByte(value), FrameKind::Switch);
  } else {
    QueueCmdBytes(CMD_SET_EQ_BYPASS, 0, static_cast<std::uint8_t>(c), LowByte(value), 0, FrameKind::Switch);
  }
  if (m_curBand >= 0 && m_curBand <= ITEM_LOW_PASS) {
    HandBandToPanel(m_curBand);
    FocusBand(static_cast<std::uint8_t>(m_curBand));
  }
}

namespace {
// Byte 5 of a linked pair reset: the right channel for the rear pair, the left for the sub.
constexpr std::uint8_t kRearLinkedChannel = 3;
constexpr std::uint8_t kSubLinkedChannel = 4;
}  // namespace

void CMic::ResetEqFront(std::uint8_t channel) {
  ResetChannelEq(channel);
  if (m_linkLR != 0) ResetChannelEq(static_cast<std::uint8_t>(channel ^ 1));
  QueueCmdBytes(m_linkLR != 0 ? CMD_RESET_EQ_PAIR : CMD_RESET_EQ, 0, channel, ChannelPair(channel), 0,
                FrameKind::Rearmed);
}

void CMic::ResetEqRear(std::uint8_t channel) {
  ResetChannelEq(channel);
  if (m_linkLR != 0) ResetChannelEq(static_cast<std::uint8_t>(channel ^ 1));
  QueueCmdBytes(m_linkLR != 0 ? CMD_RESET_EQ_PAIR : CMD_RESET_EQ, 0,
                m_linkLR != 0 ? kRearLinkedChannel : channel, ChannelPair(channel), 0, FrameKind::Rearmed);
}

void CMic::ResetEqSub(std::uint8_t channel) {
  ResetChannelEq(channel);
  if (m_linkLR != 0) ResetChannelEq(static_cast<std::uint8_t>(channel ^ 1));
  QueueCmdBytes(m_linkLR != 0 ? CMD_RESET_EQ_PAIR : CMD_RESET_EQ, 0,
                m_linkLR != 0 ? kSubLinkedChannel : channel, ChannelPair(channel), 0, FrameKind::Rearmed);
}
