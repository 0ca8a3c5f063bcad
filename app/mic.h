// The console's main dialog: it owns the device link (handle, receive thread, the one-frame send
// buffer) and every control, and runs the link's timers.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/dialog.h"
#include "device/frames.h"
#include "device/hid_transport.h"
#include "device/param_image.h"
#include "device/reply_parser.h"
#include "eqpanel/eq_panel_win.h"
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
  HANDLE m_hDevice = INVALID_HANDLE_VALUE;
  char m_devicePath[HID_OPEN_PATH_SIZE] = {};  // the path of the open device
  std::atomic<int> m_stopRx{0};
  std::uint8_t m_linkLR = 0;  // the left/right link is on
  int m_txLen = 0;            // bytes waiting in m_txBuf; 0 = nothing waits
  TxBuffer m_txBuf{};
  int m_sliderZero = 120;
  int m_sliderMax = 360;

  // The receive side: parser state lives here so that it outlives each receive thread.
  ReplyParser& Parser() { return m_parser; }
  const CWinThread* ReceiveThread() const { return m_rxThread.get(); }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  // Queues a frame built by build into the send buffer, setting the heartbeat period first
  // when heartbeatMs is not 0.
  template <class Build>
  void QueueFrame(UINT heartbeatMs, Build&& build);
  // Creates the panel over the upper part of the dialog, draws it once and starts its timer.
  void CreateEqPanel();
  void StartReceiveThread();
  // Stops the receive thread and waits for it; the handle stays open.
  void StopReceiveThread();
  void CloseHandleAfterStop();
  bool OpenListedDevice(const std::string& path, bool atStart, int report);

  ReplyParser m_parser;
  std::unique_ptr<CWinThread> m_rxThread;
};

// The receive thread: reads input reports until told to stop, parses the replies and reports
// to the dialog by SendMessage.
UINT ReceiveThreadProc(LPVOID param);

