#include "app/link/amplifier_link.h"

#include <cctype>

namespace {

// Paths name the same device whatever their case, as Windows compares them.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

AmplifierLink::AmplifierLink(RxLog& log) : m_parser(log) {}

AmplifierLink::~AmplifierLink() { Shut(); }

AmplifierLink::Opening AmplifierLink::Open(const std::string& path, int timeoutMs) {
  if (!m_device.Open(path.c_str())) return Opening::OpenFailed;
  if (!m_device.Present()) {
    m_device.Close();
    return Opening::Gone;
  }
  const std::string opened = Upper(path);
  if (!m_lastPath.empty() && opened != m_lastPath) m_traffic.DropFrames();
  m_lastPath = opened;
  // The answers to the last link's requests never come.
  m_traffic.ForgetRequests();
  // The stop of the last link ended its threads; this device's reads and writes start clear.
  m_device.ClearStop();
  m_traffic.Start();
  int inputLength = 0, outputLength = 0;
  m_device.ReportLengths(inputLength, outputLength);
  m_device.SetTimeouts(timeoutMs, timeoutMs);
  return m_device.ConfigureBridge() ? Opening::Up : Opening::BridgeRefused;
}

void AmplifierLink::StartReceiving(ReplySink& replies) {
  m_replies = &replies;
  m_rxThread = AfxBeginThread(ReceiveThreadProc, this);
}

void AmplifierLink::StopReceiveThread() {
  if (!m_rxThread) return;
  // The stop stays requested until the next opening, so the thread sees it wherever it is: in
  // a read, or about to start one.
  m_device.RequestStop();
  m_rxThread->Wait();  // meanwhile the thread's SendMessage calls are served
  m_rxThread.reset();
}

void AmplifierLink::Shut() {
  StopReceiveThread();
  m_traffic.Stop();
  m_device.Close();
}

void AmplifierLink::Queue(const Build& build) {
  const std::size_t length = build(m_txBuf);
  m_traffic.Put(m_txBuf.data(), length);
}

void AmplifierLink::AskForImage(const Build& build) {
  const std::size_t length = build(m_txBuf);
  m_traffic.AskForImage(m_txBuf.data(), length);
}

bool AmplifierLink::Tick(bool& lost) {
  lost = false;
  if (!m_device.IsOpen()) return false;
  lost = m_traffic.Tick();
  return true;
}
