// The console's link to one amplifier at a time: the open device, the receive thread that reads
// it, the reply parser, and the frames on their way out with the image requests they carry
// (LinkTraffic). The main dialog talks to it through a small interface: queue a frame, tick,
// open and shut, and what arrived. The link's timers are its clock's (LinkClock), which the
// dialog runs.
//
// Threads: the user-interface thread calls everything here. The receive thread reads the device,
// feeds the parser and hands each reply to the sink its starter gave (the link knows nothing of
// the console); the writer's thread writes the frames handed at a tick.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/frames.h"
#include "device/hid_device.h"
#include "device/link_traffic.h"
#include "device/reply_parser.h"
#include "device/rx_log.h"
#include "framework/win_thread.h"

class AmplifierLink {
 public:
  // Writes a frame into the buffer and returns its length.
  using Build = std::function<std::size_t(TxBuffer&)>;

  // The parser logs every received byte into log.
  explicit AmplifierLink(RxLog& log);
  // Ends the receive thread and the writer: both must end before the objects they use.
  ~AmplifierLink();
  AmplifierLink(const AmplifierLink&) = delete;
  AmplifierLink& operator=(const AmplifierLink&) = delete;

  // --- Open and shut ---------------------------------------------------------------------------
  enum class Opening { OpenFailed, Gone, BridgeRefused, Up };
  // Opens path, checks that the device is there, gives it its time-outs (timeoutMs for reads and
  // writes; each write is given the device's own), starts the writer and configures the bridge.
  // Frames waiting for an amplifier at another path are dropped: they were made for that one,
  // and must not change this one's tuning; those for the same amplifier (a reconnection) stay.
  // Up: the receive thread may start.
  Opening Open(const std::string& path, int timeoutMs);
  // Starts the receive thread (receive_thread.cpp): it reads the open device and hands every
  // reply the parser recognises to replies, on its own thread, until the link is shut. replies
  // must outlive the link's threads.
  void StartReceiving(ReplySink& replies);
  // Ends the link to the open device: stops the receive thread and the writer (their last news
  // to the window is served meanwhile), then closes the device. Frames the writer could not get
  // out stay for the next tick.
  void Shut();
  bool IsOpen() const { return m_device.IsOpen(); }
  // False once the open device has gone.
  bool Present() const { return m_device.Present(); }
  const std::string& Path() const { return m_device.Path(); }

  // --- Frames ------------------------------------------------------------------------------------
  // Builds a frame and queues it, replacing the waiting one of the same target.
  void Queue(const Build& build);
  // Builds an image request and queues it unless one is outstanding (LinkTraffic::AskForImage).
  void AskForImage(const Build& build);
  // A transmit tick: false without a device (the frames wait). Else as LinkTraffic::Tick;
  // lost is set when a write failed since the last tick.
  bool Tick(bool& lost);
  // The firmware update writes the device itself: it waits until the writer is done.
  void WaitUntilWritten() const { m_traffic.WaitUntilWritten(); }
  bool WaitUntilWritten(std::chrono::milliseconds limit) const { return m_traffic.WaitUntilWritten(limit); }
  bool Writing() const { return m_traffic.Writing(); }
  // True when nothing waits, nothing is being written and nothing a failed write left waits to
  // be taken back.
  bool AllWritten() const { return m_traffic.AllWritten(); }
  // For a wait that has run out: the write in progress ends at once and the writer stops; what
  // it did not write stays for the next tick after the writer starts again (the next opening).
  void StopWriting() { m_traffic.Stop(); }
  // The image requests written and unanswered, for the clock to age; one given up by it.
  std::vector<RequestId> WrittenRequests() const { return m_traffic.WrittenRequests(); }
  void GiveUp(RequestId id) { m_traffic.GiveUp(id); }

  // --- What arrived ----------------------------------------------------------------------------
  // An image from the amplifier: true when it may be applied (LinkTraffic::TakeImage).
  bool TakeImage() { return m_traffic.TakeImage(); }
  // An image was lost on its way (LinkTraffic::ImageLost).
  void ImageLost() { m_traffic.ImageLost(); }
  // A heartbeat's reply (LinkTraffic::HeartbeatAnswered).
  bool HeartbeatAnswered() { return m_traffic.HeartbeatAnswered(); }

  // --- For the receive thread, the firmware update and the tests -------------------------------
  HidDevice& Device() { return m_device; }
  const HidDevice& Device() const { return m_device; }
  ReplyParser& Parser() { return m_parser; }
  const CWinThread* ReceiveThread() const { return m_rxThread.get(); }
  const SendQueue& WaitingFrames() const { return m_traffic.Waiting(); }
  void DropWaitingFrames() { m_traffic.ClearWaiting(); }

 private:
  static UINT ReceiveThreadProc(LPVOID link);
  void ReceiveUntilStopped();
  void StopReceiveThread();

  HidDevice m_device;
  ReplyParser m_parser;
  // The amplifier's answer is collected from its first byte: the parser restarts before each
  // report goes out, so that an answer arriving while the write returns is not cut off.
  LinkTraffic m_traffic{m_device, [this] { m_parser.RequestRestart(); }};
  std::unique_ptr<CWinThread> m_rxThread;
  ReplySink* m_replies = nullptr;  // of the receive thread running, or the last one
  TxBuffer m_txBuf{};        // where a frame is built before it joins the queue
  std::string m_lastPath;    // of the amplifier opened last, upper-cased; empty before the first
};

// Test hook: runs on the receive thread between its test for a stop and the start of each read,
// the moment a stop must not be lost in. Null: none. Set it while no receive thread runs.
void SetReceiveGapHook(std::function<void()> hook);
