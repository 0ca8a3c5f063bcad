/*
 * Keeps the link's timers, its alive and synced flags, and the ages of written image requests, and
 * works out from them what is due. Events change the flags or move a timer's due time; AdvanceTo
 * then expires old requests and fires each due timer, collecting the duties for the caller. Synced
 * never holds without alive: they are set together when an image is applied and cleared together.
 * The caller passes the time in, so all calls must use the same clock.
 */
#include "device/link_clock.h"

#include <algorithm>

void LinkClock::Start(LinkTime now) {
  Run(LinkTimer::Transmit, now);
  Run(LinkTimer::Heartbeat, now);
  Run(LinkTimer::Connect, now);
}

void LinkClock::Opened(LinkTime now) {
  m_alive = false;
  m_synced = false;
  m_imageWanted = false;
  m_missCount = 0;
  // Requests of the earlier link are forgotten without being reported in givenUp.
  m_writtenAt.clear();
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

void LinkClock::ImageLost(LinkTime now) {
  m_imageWanted = true;
  // A running timer keeps its due time; restarting it at each lost image would push the next
  // request further away.
  if (!Running(LinkTimer::Connect)) Run(LinkTimer::Connect, now);
}

void LinkClock::FrameQueued(LinkTime now, FrameKind kind) {
  switch (kind) {
    case FrameKind::Query:
    case FrameKind::Setting:
      return;
    case FrameKind::SlowSetting:
      QuietFor(now, HEARTBEAT_SLOW_PERIOD_MS);
      return;
    case FrameKind::Switch:
      QuietFor(now, HEARTBEAT_SLOW_PERIOD_MS);
      // With the switch at 0, the heartbeat waits until at least 3000; the rearm tick at 1000 then
      // moves that to at least 4000.
      Run(LinkTimer::Rearm, now);
      return;
    case FrameKind::Rearmed:
      Run(LinkTimer::Rearm, now);
      return;
    case FrameKind::Gate:
      QuietFor(now, HEARTBEAT_SLOW_PERIOD_MS);
      Run(LinkTimer::LevelPoll, now);
      return;
    case FrameKind::FactoryReset:
      QuietFor(now, HEARTBEAT_RESET_PERIOD_MS);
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
  m_imageWanted = false;
}

void LinkClock::PollLevel(LinkTime now, bool on) {
  if (on) {
    Run(LinkTimer::LevelPoll, now);
  } else {
    At(LinkTimer::LevelPoll).running = false;
  }
}

// Rebuilds the table from the list, so a request no longer listed loses its age. One that was
// given up is unknown here, and listing it again would start a new age.
void LinkClock::RequestsWritten(LinkTime now, const std::vector<RequestId>& written) {
  std::map<RequestId, LinkTime> ages;
  for (const RequestId id : written) {
    const auto known = m_writtenAt.find(id);
    ages.emplace(id, known != m_writtenAt.end() ? known->second : now);
  }
  m_writtenAt = std::move(ages);
}

LinkTime LinkClock::Period(LinkTimer timer) {
  switch (timer) {
    case LinkTimer::Transmit: return TRANSMIT_PERIOD_MS;
    case LinkTimer::Heartbeat: return HEARTBEAT_PERIOD_MS;
    case LinkTimer::Connect: return CONNECT_PERIOD_MS;
    case LinkTimer::Rearm: return REARM_PERIOD_MS;
    case LinkTimer::LevelPoll: return LEVEL_POLL_PERIOD_MS;
  }
  return TRANSMIT_PERIOD_MS;
}

void LinkClock::Run(LinkTimer timer, LinkTime now) {
  Timer& t = At(timer);
  t.running = true;
  t.due = now + Period(timer);
}

void LinkClock::QuietFor(LinkTime now, LinkTime quiet) {
  Timer& heartbeat = At(LinkTimer::Heartbeat);
  // Taking the later time means a quiet period never brings a heartbeat forward: with one due at
  // 5000, a 3000 ms quiet from 1000 changes nothing.
  heartbeat.due = std::max(heartbeat.due, now + quiet);
}

LinkDuties LinkClock::AdvanceTo(LinkTime now) {
  LinkDuties duties;
  for (auto it = m_writtenAt.begin(); it != m_writtenAt.end();) {
    // A request first listed at 1000 is given up at 5000. Expired ones leave the table before the
    // timers run, so a connect tick in the same call cannot report them twice.
    if (now - it->second >= kAnswerAgeMs) {
      duties.givenUp.push_back(it->first);
      it = m_writtenAt.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t i = 0; i < LINK_TIMER_COUNT; ++i) {
    const auto timer = static_cast<LinkTimer>(i);
    if (Running(timer) && NextDue(timer) <= now) Fire(timer, now, duties);
  }
  return duties;
}

void LinkClock::Fire(LinkTimer timer, LinkTime now, LinkDuties& duties) {
  Timer& t = At(timer);
  // Saved before the switch, since the next due time is counted from this tick.
  const LinkTime tick = t.due;
  switch (timer) {
    case LinkTimer::Transmit:
      duties.tick = true;
      duties.transmit = !m_paused;
      break;
    case LinkTimer::Heartbeat:
      // Leaving here still moves the due time on, but no miss is counted, so a paused link cannot
      // become lost through its own silence.
      if (m_paused || m_filling) break;
      // Nothing answered the last 13 heartbeats, the one of the tick before included: what the
      // console shows may no longer be the amplifier's.
      if (m_missCount >= kMissingWhenLost && (m_alive || m_synced)) Lost(now);
      duties.heartbeat = true;  // the tick counts whether or not a heartbeat goes out
      // True at counts 13, 26 and so on. The loss test above runs before the increment, so it sees
      // 13 only one tick later.
      if (++m_missCount % (kMissesBeforeAsking + 1) == 0) duties.askForImage = true;
      break;
    case LinkTimer::Connect:
      if (m_alive && (!m_synced || m_imageWanted)) {
        duties.askForImage = true;
        // A request still unanswered from the tick before holds this one back no longer.
        for (const auto& written : m_writtenAt) duties.givenUp.push_back(written.first);
        m_writtenAt.clear();
      } else if (m_synced) {
        t.running = false;
        return;
      }
      break;
    case LinkTimer::Rearm:
      if (m_alive && m_synced) QuietFor(now, HEARTBEAT_SLOW_PERIOD_MS);
      t.running = false;
      return;
    case LinkTimer::LevelPoll:
      if (!m_paused && m_synced) duties.pollLevel = true;
      break;
  }
  // The next tick counts from this one, however late the window served it; ticks the window
  // missed come as one, and the timer goes on from there.
  const LinkTime next = tick + Period(timer);
  // A heartbeat due at 2000 and served at 2030 is next due at 4000. Served at 6500, 4000 has
  // already passed, so it is due at 8500.
  t.due = next > now ? next : now + Period(timer);
}
