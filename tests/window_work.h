// Where a window thread's time goes, kind by kind, for the stress runs' account of a long wait.
//
// The window's thread marks where each piece of work begins and ends; another thread reads, at
// any moment, how much of each kind has been done so far, the piece under way counted up to that
// moment. Two readings taken around a wait then differ by just the work that fell inside the
// wait: a call that began before the wait counts only from the wait's start, and the kinds never
// add up to more than the wait. Work that begins inside other work (a message handled during a
// call) pauses the outer piece until it ends, so no time counts twice.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <std::size_t Kinds>
class WindowWork {
 public:
  struct Reading {
    double at = 0;                  // the clock when it was taken
    std::array<double, Kinds> done{};  // each kind's time up to then
  };

  // clock: the time in any unit, never going back, the same on every thread.
  explicit WindowWork(std::function<double()> clock) : m_clock(std::move(clock)) {}

  // Window thread.
  void Begin(std::size_t kind) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock();
    if (!m_running.empty()) m_done[m_running.back()] += now - m_since;
    m_running.push_back(kind);
    m_since = now;
  }
  void End() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const double now = m_clock();
    if (m_running.empty()) return;
    m_done[m_running.back()] += now - m_since;
    m_running.pop_back();
    m_since = now;
  }

  // Any thread. The clock is read under the lock, so that no piece can begin or end between the
  // reading's time and its figures.
  Reading Read() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Reading r{m_clock(), m_done};
    if (!m_running.empty()) r.done[m_running.back()] += r.at - m_since;
    return r;
  }

 private:
  std::function<double()> m_clock;
  mutable std::mutex m_mutex;
  std::array<double, Kinds> m_done{};
  std::vector<std::size_t> m_running;  // the innermost piece last
  double m_since = 0;                   // when the innermost piece last began or resumed
};
