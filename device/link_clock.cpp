#include "device/link_clock.h"

void LinkClock::Start(LinkTime now) {
  Run(LinkTimer::Transmit, now);
  m_heartbeatPeriod = HEARTBEAT_PERIOD_MS;
  Run(LinkTimer::Heartbeat, now);
  Run(LinkTimer::Connect, now);
}

void LinkClock::Opened(LinkTime now) {
  m_alive = false;
  m_synced = false;
  m_missCount = 0;
  m_writtenAt.clear();
  m_heartbeatPeriod = HEARTBEAT_PERIOD_MS;
  Run(LinkTimer::Heartbeat, now);
  Run(LinkTimer::Connect, now);
}

void LinkClock::Shut() {
  m_alive = false;
  m_synced = false;
}

void LinkClock::Lost(LinkTime now) {
  m_alive = false;
  m_synced = false;
  Run(LinkTimer::Connect, now);
}

void LinkClock::FrameQueued(LinkTime now, FrameKind kind) {
  switch (kind) {
    case FrameKind::Query:
      return;
    case FrameKind::Setting:
      m_heartbeatPeriod = HEARTBEAT_PERIOD_MS;
      return;
    case FrameKind::SlowSetting:
      m_heartbeatPeriod = HEARTBEAT_SLOW_PERIOD_MS;
      return;
    case FrameKind::Switch:
      m_heartbeatPeriod = HEARTBEAT_SLOW_PERIOD_MS;
      Run(LinkTimer::Rearm, now);
      return;
    case FrameKind::Rearmed:
      m_heartbeatPeriod = HEARTBEAT_PERIOD_MS;
      Run(LinkTimer::Rearm, now);
      return;
    case FrameKind::Gate:
      m_heartbeatPeriod = HEARTBEAT_SLOW_PERIOD_MS;
      Run(LinkTimer::LevelPoll, now);
      return;
    case FrameKind::FactoryReset:
      m_heartbeatPeriod = HEARTBEAT_RESET_PERIOD_MS;
      return;
  }
}

void LinkClock::ReplyArrived() {
  m_alive = true;
  m_missCount = 0;
}

void LinkClock::ImageApplied() {
  m_alive = true;
  m_synced = true;
}

void LinkClock::PollLevel(LinkTime now, bool on) {
  if (on) {
    Run(LinkTimer::LevelPoll, now);
  } else {
    At(LinkTimer::LevelPoll).running = false;
  }
}

void LinkClock::RequestsWritten(LinkTime now, const std::vector<RequestId>& written) {
  std::map<RequestId, LinkTime> ages;
  for (const RequestId id : written) {
    const auto known = m_writtenAt.find(id);
    ages.emplace(id, known != m_writtenAt.end() ? known->second : now);
  }
  m_writtenAt = std::move(ages);
}

LinkTime LinkClock::Period(LinkTimer timer) const {
  switch (timer) {
    case LinkTimer::Transmit: return TRANSMIT_PERIOD_MS;
    case LinkTimer::Heartbeat: return m_heartbeatPeriod;
    case LinkTimer::Connect: return CONNECT_PERIOD_MS;
    case LinkTimer::Rearm: return REARM_PERIOD_MS;
    case LinkTimer::LevelPoll: return LEVEL_POLL_PERIOD_MS;
  }
  return TRANSMIT_PERIOD_MS;
}

LinkTime LinkClock::NextDue(LinkTimer timer) const {
  // The heartbeat keeps the moment of its last tick, so that a new period counts from there.
  const Timer& t = At(timer);
  return timer == LinkTimer::Heartbeat ? t.due + m_heartbeatPeriod : t.due;
}

void LinkClock::Run(LinkTimer timer, LinkTime now) {
  Timer& t = At(timer);
  t.running = true;
  t.due = timer == LinkTimer::Heartbeat ? now : now + Period(timer);
}

LinkDuties LinkClock::AdvanceTo(LinkTime now) {
  LinkDuties duties;
  for (auto it = m_writtenAt.begin(); it != m_writtenAt.end();) {
    if (now - it->second >= kAnswerAgeMs) {
      duties.givenUp.push_back(it->first);
      it = m_writtenAt.erase(it);
    } else {
      ++it;
    }
  }
  std::array<bool, LINK_TIMER_COUNT> fired{};
  for (;;) {
    // The earliest timer due that has not ticked yet in this advance; on a tie, the first
    // listed, so that a heartbeat that finds the link lost comes before the connect tick.
    std::size_t next = LINK_TIMER_COUNT;
    for (std::size_t i = 0; i < LINK_TIMER_COUNT; ++i) {
      const auto timer = static_cast<LinkTimer>(i);
      if (fired[i] || !Running(timer) || NextDue(timer) > now) continue;
      if (next == LINK_TIMER_COUNT || NextDue(timer) < NextDue(static_cast<LinkTimer>(next))) next = i;
    }
    if (next == LINK_TIMER_COUNT) break;
    fired[next] = true;
    Fire(static_cast<LinkTimer>(next), now, duties);
  }
  return duties;
}

void LinkClock::Fire(LinkTimer timer, LinkTime now, LinkDuties& duties) {
  Timer& t = At(timer);
  const LinkTime tick = NextDue(timer);
  switch (timer) {
    case LinkTimer::Transmit:
      duties.tick = true;
      duties.transmit = !m_paused;
      break;
    case LinkTimer::Heartbeat:
      if (m_paused || m_filling) break;
      m_heartbeatPeriod = HEARTBEAT_PERIOD_MS;
      duties.heartbeat = true;  // the tick counts whether or not a heartbeat goes out
      if (++m_missCount > kMissesBeforeAsking) {
        m_missCount = 0;
        duties.askForImage = true;
        // Nothing answered for long: what the console shows may no longer be the amplifier's.
        Lost(now);
      }
      break;
    case LinkTimer::Connect:
      if (m_alive && !m_synced) {
        duties.askForImage = true;
      } else if (m_synced) {
        t.running = false;
        return;
      }
      break;
    case LinkTimer::Rearm:
      if (m_alive && m_synced) m_heartbeatPeriod = HEARTBEAT_SLOW_PERIOD_MS;
      t.running = false;
      return;
    case LinkTimer::LevelPoll:
      if (!m_paused && m_synced) duties.pollLevel = true;
      break;
  }
  // Ticks the window missed come as one, and the timer goes on from there.
  if (timer == LinkTimer::Heartbeat) {
    t.due = tick + m_heartbeatPeriod > now ? tick : now;
  } else {
    t.due = tick + Period(timer) > now ? tick + Period(timer) : now + Period(timer);
  }
}
