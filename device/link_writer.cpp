/*
 * Feeds one background thread with batches of frames and keeps what it could not write. The
 * owner's calls and the thread meet in a few flags under one mutex. Hand raises m_writing, Run
 * writes the batch without the lock and lowers the flag again, and a failed batch raises m_cut,
 * which shuts Hand until TakeUnsent clears it.
 */
#include "device/link_writer.h"

#include <utility>

#include "device/frames.h"

LinkWriter::LinkWriter(ReportPort& port, BeforeReport beforeReport)
    : m_port(port), m_beforeReport(std::move(beforeReport)) {}

LinkWriter::~LinkWriter() { Stop(); }

void LinkWriter::Start() {
  if (m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the thread exists: a flag left from the last Stop would end Run at once.
    m_stopping = false;
  }
  m_thread = std::thread([this] { Run(); });
}

void LinkWriter::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  // The notification wakes an idle thread, the port's stop one that is busy writing; the join
  // needs both cases covered.
  m_changed.notify_all();
  m_port.RequestStop();
  m_thread.join();
}

bool LinkWriter::Running() const { return m_thread.joinable(); }

bool LinkWriter::Hand(std::vector<Frame>& frames) {
  if (frames.empty()) return true;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable() || m_stopping || m_writing || m_cut) return false;
    m_handed = std::move(frames);
    frames.clear();
    m_writing = true;
  }
  m_changed.notify_all();
  return true;
}

bool LinkWriter::Writing() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writing;
}

void LinkWriter::WaitUntilWritten() const {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_writing; });
}

bool LinkWriter::WaitUntilWritten(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, limit, [this] { return !m_writing; });
}

bool LinkWriter::TakeUnsent(std::vector<Frame>& unsent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_cut) return false;
  unsent = std::move(m_unsent);
  m_unsent.clear();
  m_cut = false;
  return true;
}

bool LinkWriter::HoldsUnsent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cut;
}

void LinkWriter::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || m_writing; });
    // Tests the batch, not the stop flag: frames handed just before a stop are still taken up, and
    // end either written or in m_unsent.
    if (!m_writing) return;  // stopping with nothing in hand
    std::vector<Frame> frames = std::move(m_handed);
    m_handed.clear();
    lock.unlock();

    // The frames are written without the lock: the owner may look in meanwhile, and a stop
    // reaches the write in progress through the device.
    std::size_t done = 0;
    for (; done < frames.size(); ++done) {
      const Frame& frame = frames[done];
      bool sent = true;
      ForEachReportChunk(frame.data(), frame.size(), [&](const std::uint8_t* chunk, std::size_t n) {
        if (m_beforeReport) m_beforeReport();
        sent = m_port.Write(chunk, n) != 0;
        return sent;
      });
      if (!sent) break;
    }

    lock.lock();
    // With three frames handed and the second failing, done is 1 and the second and third are
    // kept.
    if (done < frames.size()) {
      // The rest of a cut frame is worth nothing to the amplifier: the whole frame is kept.
      m_unsent.assign(std::make_move_iterator(frames.begin() + static_cast<std::ptrdiff_t>(done)),
                      std::make_move_iterator(frames.end()));
      // Set under the same lock as m_writing falls, so an owner that sees Writing() false sees the
      // cut too.
      m_cut = true;
    }
    m_writing = false;
    m_changed.notify_all();
    if (m_stopping) return;
  }
}
