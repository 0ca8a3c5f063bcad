// The bridge between the window's timer and the link's clock (LinkClock): the link runs on one
// window timer, each tick of which becomes the time now, and the dialog carries out what the
// clock says is due. No other file sets or kills a timer of the link; the others tell the clock
// what happened (a frame queued, an image applied, the link opened or shut, the gate dialog's
// polling).
#include <utility>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/mic.h"

namespace {

LinkTimeSource& TimeSource() {
  static LinkTimeSource source;
  return source;
}

}  // namespace

void SetLinkTimeSource(LinkTimeSource source) { TimeSource() = std::move(source); }

LinkTime CMic::LinkNow() const {
  if (const LinkTimeSource& source = TimeSource()) return source();
  return static_cast<LinkTime>(GetTickCount64());
}

void CMic::StartLinkClock() {
  m_clock.Start(LinkNow());
  // Every period of the link is a multiple of the transmit period.
  SetTimer(TIMER_LINK_CLOCK, static_cast<UINT>(TRANSMIT_PERIOD_MS));
}

void CMic::OnTimer(UINT_PTR id) {
  if (id == TIMER_LINK_CLOCK) {
    RunLinkClock(LinkNow());
  } else {
    KillTimer(id);  // the start-up and mixer timers, and any stray id, end at their first tick
  }
  Default();
}

void CMic::RunLinkClock(LinkTime now) {
  TellReplies();
  m_clock.SetPaused(g_linkPaused != 0);
  m_clock.SetFilling(g_txBusy != 0);
  m_clock.RequestsWritten(now, m_link.WrittenRequests());
  const LinkDuties due = m_clock.AdvanceTo(now);
  for (const RequestId id : due.givenUp) m_link.GiveUp(id);
  if (due.tick) g_tickCount = LinkClock::CountTick(g_tickCount);
  if (due.transmit) TransmitQueue();
  if (due.heartbeat) SendHeartbeat();  // sends only while no frame waits; it counted either way
  if (due.askForImage) QueueSummedCmd(CMD_READ_IMAGE);
  if (due.pollLevel) SendLevelQuery();
  if (due.tick) UpdateStatusText();
}

void CMic::TellReplies() {
  const std::uint32_t heard = g_repliesHeard;
  if (heard == m_repliesTold) return;
  // One by one, as they came: each tells the link what the amplifier heard before it.
  for (; m_repliesTold != heard; ++m_repliesTold) m_link.HeartbeatAnswered();
  m_clock.ReplyArrived();
}

void CMic::PollLevel(bool on) { m_clock.PollLevel(LinkNow(), on); }

void CMic::ClockLinkShut() {
  m_clock.Shut();
  m_repliesTold = g_repliesHeard;
}

void CMic::ClockLinkOpened() {
  m_clock.Opened(LinkNow());
  m_repliesTold = g_repliesHeard;
}

void CMic::ClockLinkLost() {
  m_clock.Lost(LinkNow());
  m_repliesTold = g_repliesHeard;
}
