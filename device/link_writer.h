// The one writer of the open device's frames. The console hands it the frames waiting for the
// transmit tick and goes on at once; a thread of the writer's own writes them, report by
// report, each with the device's own write time-out. A device that stops completing its writes (a
// stalled amplifier) therefore holds up this thread for as long as the time-out lasts, never the
// user-interface thread.
//
// When a report fails, the writer stops at that frame and keeps it, with every frame behind
// it, for the owner to take back: nothing handed over is lost, and the owner decides what goes
// out again. It takes no new frames until the owner has done so.
//
// One writer, with one exception: the firmware update writes the device itself, on the
// user-interface thread. It first waits until this writer has written what it was handed (one
// write time-out at most, since the writer stops at the first write that fails) and holds the
// link still meanwhile, so that nothing is handed to the writer while it writes.
//
// Threads: the owner's thread calls everything here; the writer's thread only writes through
// the port and calls the before-report callback. Plain computation over the port: it builds in
// both builds, and tests drive it over a fake port.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "device/report_port.h"

class LinkWriter {
 public:
  using Frame = std::vector<std::uint8_t>;
  // Runs on the writer's thread right before each report goes out.
  using BeforeReport = std::function<void()>;

  LinkWriter(ReportPort& port, BeforeReport beforeReport);
  // Stops the thread.
  ~LinkWriter();
  LinkWriter(const LinkWriter&) = delete;
  LinkWriter& operator=(const LinkWriter&) = delete;

  // Starts the thread for the device that is open now; nothing when it runs already.
  void Start();
  // Asks the port to stop (which ends a write in progress at once, and for a device the receive
  // thread's read as well) and waits for the thread to end. Frames not written stay for
  // TakeUnsent.
  void Stop();
  bool Running() const;

  // Hands the frames over, to be written in order, leaving frames empty. False, leaving them
  // as they are, while the thread does not run, while earlier frames are being written, or
  // while frames of a failed write wait to be taken back.
  bool Hand(std::vector<Frame>& frames);
  // True from Hand until every frame handed was written or a report failed.
  bool Writing() const;
  // Waits until nothing is being written: without limit, or up to the time given (true when so).
  void WaitUntilWritten() const;
  bool WaitUntilWritten(std::chrono::milliseconds limit) const;

  // After a failed report, or a stop in the middle of the frames: the frame that was cut and
  // every frame behind it, in order, and true. False, leaving unsent alone, when nothing waits
  // to be taken back.
  bool TakeUnsent(std::vector<Frame>& unsent);
  // True while frames cut by a failure or a stop wait to be taken back.
  bool HoldsUnsent() const;

 private:
  void Run();

  ReportPort& m_port;
  BeforeReport m_beforeReport;
  std::thread m_thread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_stopping = false;
  std::vector<Frame> m_handed;  // being written
  bool m_writing = false;
  std::vector<Frame> m_unsent;  // cut by a failure or a stop, waiting to be taken back
  bool m_cut = false;
};
