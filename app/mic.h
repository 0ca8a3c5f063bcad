// The console's main dialog: it owns the device link (the open device, the receive thread, the
// send queue) and every control, and runs the link's timers.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/frames.h"
#include "device/hid_device.h"
#include "device/param_image.h"
#include "device/reply_parser.h"
#include "device/send_queue.h"
#include "eqpanel/eq_panel_win.h"
#include "framework/dialog.h"
#include "framework/win_thread.h"

// What the receive thread hands to the dialog with WM_DEVICE_STATUS.
struct DeviceStatusNews {
  bool hasMixer = false;
  MixerFlags mixer;
};

class CMic : public CDialogEx {
 public:
  explicit CMic(CWnd* parent = nullptr);
  ~CMic() override;

  BOOL OnInitDialog() override;

  // --- News from the receive thread -------------------------------------------------------
  LRESULT OnDeviceImage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceWantsImage(WPARAM wParam, LPARAM lParam);

  // --- Frames and the send queue ------------------------------------------------------------
  void QueueShortCmd(std::uint8_t cmd);
  void QueueSummedCmd(std::uint8_t cmd);
  void QueueImageRequest();
  void QueueDelay(int channel);
  void QueueLevel(int channel);
  void QueueMasterLevel();
  void QueueLevelPair(int pair, int channel);
  void QueueMixInput(int channel, int input);
  void QueueNavCmd(std::uint8_t cmd);
  void QueueGateThresholds(int exitDb, int entryDb);
  void QueueBandFrame(int slot);
  void QueueBandFrameLinked(int slot);
  void QueueImageUpload();
  void ArmRefreshTimers();
  void SendHeartbeat();
  void SendLevelQuery();
  void SendGateQuery();
  void SendButton3Cmd();
  void TransmitQueue();

  // --- Notices of the EQ panel ------------------------------------------------------------
  // wParam: the dragged EqBandSlot, lParam: its EqPeqRecord.
  LRESULT OnEqBandChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnEqBandCleared(WPARAM wParam, LPARAM lParam);
  // wParam: the panel's selected slot (an int).
  LRESULT OnEqBandSelected(WPARAM wParam, LPARAM lParam);

  // --- Link timers ----------------------------------------------------------------------------
  void OnTimer(UINT_PTR id);

  // --- Discovery, opening and hot-plug ------------------------------------------------------
  BOOL RegisterHidNotification();
  void EnumerateDevices();
  void OpenDeviceAtStart();
  void OpenSelectedDevice(int report);
  void ReconnectDevice(int report);
  void CloseDevice();
  BOOL OnDeviceChange(UINT event, DWORD_PTR data);
  LRESULT OnHidDeviceChange(WPARAM kind, LPARAM lParam);
  void RunDeviceSelect();

  // --- The EQ response panel -----------------------------------------------------------------
  CEqPanel m_eqPanel;
  // Hands the 12 slots of the current channel to the panel.
  void SendChannelToPanel();

  // --- State the link and the views share --------------------------------------------------
  int m_markedBand = 1;  // 1-based band whose number label is highlighted
  int m_curBand = 0;     // 0-9 EQ bands, 10 high-pass, 11 low-pass
  int m_focusItem = -1;
  std::atomic<std::uint8_t> m_dspOff{0};  // the amplifier reports its processor off
  MixOnRows m_mixOn{};
  std::uint8_t m_linkLR = 0;  // the left/right link is on
  int m_sliderZero = 120;
  int m_sliderMax = 360;

  // The open device (closed: no amplifier is linked) and the frames waiting for the next tick.
  HidDevice& Device() { return m_device; }
  const HidDevice& Device() const { return m_device; }
  const SendQueue& WaitingFrames() const { return m_sendQueue; }
  void DropWaitingFrames() { m_sendQueue.Clear(); }

  // The receive side: parser state lives here so that it outlives each receive thread.
  ReplyParser& Parser() { return m_parser; }
  const CWinThread* ReceiveThread() const { return m_rxThread.get(); }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  // Queues the frame that build writes into the scratch buffer, setting the heartbeat period
  // first when heartbeatMs is not 0.
  template <class Build>
  void QueueFrame(UINT heartbeatMs, Build&& build);
  // Creates the panel over the upper part of the dialog, draws it once and starts its timer.
  void CreateEqPanel();
  // Sends one waiting frame, report by report; false after the first failed report, when the
  // rest of the frame is abandoned.
  bool SendFrame(const SendQueue::Frame& frame);
  void StartReceiveThread();
  // Stops the receive thread and waits for it; the device stays open.
  void StopReceiveThread();
  void CloseDeviceAfterStop();
  // The one opening sequence, for the start and for a reopening: opens path, checks that the
  // device is there, sets the time-outs, configures the bridge and starts the receive thread.
  // At start its failures are told with the start's texts; a reopening tells the user that the
  // device is configured when report is 1. False when the link did not come up.
  bool OpenListedDevice(const std::string& path, bool atStart, int report);

  HidDevice m_device;
  TxBuffer m_txBuf{};  // where the builders write a frame before it joins the queue
  SendQueue m_sendQueue;
  ReplyParser m_parser;
  std::unique_ptr<CWinThread> m_rxThread;
};

// The receive thread: reads input reports until told to stop, parses the replies and reports
// to the dialog by SendMessage.
UINT ReceiveThreadProc(LPVOID param);

// Test hook: runs on the receive thread between its test for a stop and the start of each read,
// the moment a stop must not be lost in. Null: none. Set it while no receive thread runs.
void SetReceiveGapHook(std::function<void()> hook);

