// The console's main dialog: it owns the link to the amplifier (AmplifierLink) and every control,
// and runs the link's timers. Each section below names the file that holds its methods.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/loader_left_waiting.h"
#include "app/rules/edit_rules.h"
#include "app/rules/view_text.h"
#include "app/link/amplifier_link.h"
#include "app/main_dialog/console_replies.h"
#include "device/frames.h"
#include "device/link_clock.h"
#include "device/param_image.h"
#include "device/reply_parser.h"
#include "eqpanel/eq_panel_win.h"
#include "framework/dialog.h"
#include "framework/win_thread.h"
// The console's face: the skinned controls and the framework's standard ones.
#include "controls/bitmap_slider.h"
#include "controls/image_button.h"
#include "controls/status_line.h"
#include "controls/transparent_edit.h"
#include "framework/controls.h"
#include "framework/gdi_objects.h"

// What the receive thread hands to the dialog with WM_DEVICE_STATUS.
struct DeviceStatusNews {
  bool hasMixer = false;
  MixerFlags mixer;
};

// The caption of the message boxes the console captions itself; the others take the
// framework's, the console's name.
inline constexpr wchar_t MESSAGE_CAPTION[] = L"提示";

class CMic : public CDialogEx {
 public:
  // --- Life cycle and news from the receive thread (mic.cpp) -------------------------------
  explicit CMic(CWnd* parent = nullptr);
  ~CMic() override;

  BOOL OnInitDialog() override;
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;
  LRESULT OnDeviceImage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceWantsImage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceImageLost(WPARAM wParam, LPARAM lParam);

  // --- Frames and the send queue (mic_frames.cpp) --------------------------------------------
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
  void SendHeartbeat();
  void SendLevelQuery();
  void SendGateQuery();
  void SendButton3Cmd();
  void TransmitQueue();
  // Gives the frames still waiting for the open amplifier their chance to go out, until the
  // deadline on LinkNow(): true once they are written. At the deadline the write in progress is
  // given up, and the writer stops.
  bool LetWaitingFramesOut(LinkTime deadline);
  // Queues a 10-byte command frame with bytes 4-7 as given; kind: what it does to the link's
  // timers.
  void QueueCmdBytes(std::uint8_t cmd, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                     std::uint8_t b7, FrameKind kind);
  // A write failed on the open device, or the amplifier did not answer after a firmware
  // download: the link counts as lost until the amplifier's image has been fetched again.
  void MarkLinkLost();

  // --- Value entry: commit operations (mic_edit.cpp) -----------------------------------------
  // Each takes the value from g_params (or the given text), steps or parses it by the editing
  // rules (mode: a CommitMode), stores it (in the linked partner too), refreshes the views and
  // queues the frame.
  void CommitBandFreq(std::uint8_t band, std::wstring text, int mode);
  void CommitBandQ(std::uint8_t band, std::wstring text, int mode);
  void CommitBandGain(std::uint8_t band, std::wstring text, int mode);
  // item: 15-20 a channel level, 21 the master.
  void CommitLevel(std::uint8_t item, std::wstring text, int mode);
  // edit: 0-5 the channel level edits, 6 the master's.
  void CommitLevelEdit(int mode, int edit);
  void CommitDelay(std::uint8_t channel, std::wstring text, std::uint8_t mode);
  // Where a crossover entry takes its frequency from: a step by mode, or the slot's edit.
  enum CrossoverSource : int { CROSSOVER_STEP = 0, CROSSOVER_FROM_TEXT = 1 };
  // slot 10 high-pass, 11 low-pass; fromText: a CrossoverSource (any other changes nothing).
  std::uint16_t CommitCrossover(std::uint8_t slot, int mode, int fromText);

  // --- Keyboard control and selection (mic_keys.cpp) ------------------------------------------
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPageUpDown(HWND window, int mode);
  void OnLeftRight(HWND window, UINT key);
  void SelectChannelByFader(int id);
  bool FocusEditOfControl(int id);
  BOOL HighlightBandNumber(int band);
  bool SelectBandByGainEdit(int id);
  // Makes the control's item the focused one, and with SELECT_ITEM_AND_BAND an EQ slider's band
  // the current one; true when the id names an item.
  enum ItemSelect : int { SELECT_ITEM_ONLY = 0, SELECT_ITEM_AND_BAND = 1 };
  bool SelectByControl(int id, ItemSelect select);

  // --- Channel, slider, combo and Q-edit handlers (mic_select.cpp) ----------------------------
  void ShowChannelByButton(int channel);
  // The six channel buttons, by id.
  void OnBnClickedCh(UINT id);
  void OnLButtonDown(UINT flags, CPoint point);
  // wParam: the slider's id, lParam: its position.
  LRESULT OnSliderMoved(WPARAM id, LPARAM position);
  void SelectBandAndSend(std::uint8_t band);
  void OnCbnSelchangeHpFamily();
  void OnCbnSelchangeLpFamily();
  void OnCbnSelchangeHpSlope();
  void OnCbnSelchangeLpSlope();
  // The slope combo of slot 10 or 11: a new slope within the stored family.
  void ChangeCrossoverSlope(int slot);
  void OnCbnSelchangeDelayUnit();
  // The input filter of the ten Q edits, by id.
  void OnEnUpdateQ(UINT id);

  // --- Output, phase and EQ buttons (mic_buttons.cpp) -----------------------------------------
  // The six channel output buttons and the six phase buttons, by id.
  void OnBnClickedOutput(UINT id);
  void OnBnClickedMasterOutput();
  void OnBnClickedPhase(UINT id);
  void OnBnClickedEqBypass();
  void ResetEqFront(std::uint8_t channel);
  void ResetEqRear(std::uint8_t channel);
  void ResetEqSub(std::uint8_t channel);

  // --- Left/right link (mic_link.cpp) ----------------------------------------------------------
  void OnBnClickedLink();
  void CopyLinkedChannels(std::uint8_t direction);
  void QueueUnlink();
  // Switches the link off in the console as the link button does, without telling the
  // amplifier: for the commands after which the amplifier has left the link itself.
  void DropLink();
  // The channel buttons and tabs show the shown channel, and its partner while linked.
  void ShowChannelButtons();

  // --- The EQ response panel and its notices (mic_eqpanel.cpp) ---------------------------------
  CEqPanel m_eqPanel;
  // wParam: the dragged EqBandSlot, lParam: its EqPeqRecord.
  LRESULT OnEqBandChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnEqBandCleared(WPARAM wParam, LPARAM lParam);
  // wParam: the panel's selected slot (an int).
  LRESULT OnEqBandSelected(WPARAM wParam, LPARAM lParam);

  // --- The link's clock (mic_timers.cpp) ---------------------------------------------------------
  // TIMER_LINK_CLOCK runs the link's clock; any other timer of the dialog (the start-up and
  // mixer timers) ends at its first tick.
  void OnTimer(UINT_PTR id);
  // The link's timers run from here: transmit, heartbeat and connect.
  void StartLinkClock();
  // The console's time: GetTickCount64, or the time source set for tests.
  LinkTime LinkNow() const;
  // Tells the clock what the receive thread heard, runs it to now and carries out what is due.
  void RunLinkClock(LinkTime now);
  // The noise-gate dialog's level polling, while it is open.
  void PollLevel(bool on);
  const LinkClock& Clock() const { return m_clock; }

  // --- Discovery, opening, hot-plug and the device selection (mic_device.cpp) -----------------
  BOOL RegisterHidNotification();
  void EnumerateDevices();
  void OpenDeviceAtStart();
  void OpenSelectedDevice(int report);
  void ReconnectDevice(int report);
  void CloseDevice();
  BOOL OnDeviceChange(UINT event, DWORD_PTR data);
  LRESULT OnHidDeviceChange(WPARAM kind, LPARAM lParam);
  void RunDeviceSelect();

  // --- Menus, scenes and presets (mic_menu.cpp) -----------------------------------------------
  // Makes menu 136 the dialog's menu bar (a step of building the interface).
  void AttachMenuBar();
  void SaveScene(std::uint8_t slot);
  void RecallScene(std::uint8_t slot);
  void OnMenuSaveScene(UINT id);    // M1-M6: slots 0-5
  void OnMenuRecallScene(UINT id);  // M1-M6: slots 0-5
  void OnMenuPreset(UINT id);       // the eight genre presets: slots 16-23
  void OnMenuFactoryReset();
  void OnMenuHelp();
  void OnMenuAbout();
  void OnMenuNoiseGate();
  void OnMenuFirmwareUpdate();
  void OnBnClickedCheckLink();

  // --- Scene files and closing (mic_scene_file.cpp) --------------------------------------------
  // True when the whole file was written.
  bool SaveSceneFile();
  void SaveSceneFileCommand() { SaveSceneFile(); }
  void OpenSceneFile();
  void OnClose();
  std::uint8_t m_sceneSaved = 0;  // a scene file was written during this run

  // --- Navigation voice and mixer inputs, their controls hidden, the entry inactive (mic_nav.cpp)
  void OnMenuNavComm();
  // The four mixer boxes, by id.
  void OnBnClickedMix(UINT id);
  void OnBnClickedButton3();
  // Marks per mixer box (1361, 1362, 1359, 1360): MIX_PENDING_ON or MIX_PENDING_OFF, or 0.
  std::array<std::uint8_t, 4> m_mixPending{};

  // --- State the link and the views share -------------------------------------------------------
  int m_markedBand = 1;  // 1-based band whose number label is highlighted
  int m_curBand = 0;     // 0-9 EQ bands, 10 high-pass, 11 low-pass
  int m_focusItem = -1;
  std::atomic<std::uint8_t> m_dspOff{0};  // the amplifier reports its processor off
  MixOnRows m_mixOn{};
  std::uint8_t m_linkLR = 0;  // the left/right link is on
  int m_sliderZero = EQ_SLIDER_ZERO;
  int m_sliderMax = EQ_SLIDER_MAX;

  // --- Face: control set-up (mic_setup.cpp) -----------------------------------------------------
  void DoDataExchange(CDataExchange* dx) override;
  void InitTitleAndTexts();
  void ResetDelayTextsAndTabs();
  // What BuildUi builds: everything, or the face without the EQ panel, slider skins and reset.
  enum UiBuild : int { UI_BUILD_FACE = 0, UI_BUILD_FULL = 1 };
  void BuildUi(int full);
  void ResetChannelEq(std::uint8_t channel);
  void ResetAllEq();
  void AttachToolTips();

  // --- Face: layout and painting (mic_layout.cpp) ---------------------------------------------
  void OnSize(UINT type, int cx, int cy);
  void ScaleControl(int id);
  void LayoutControls();
  void OnPaint();
  void DrawChannelTabs(CDC* dc);
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnNMCustomdrawSlider2000(NMHDR* header, LRESULT* result);
  void OnNMCustomdrawSlider2004(NMHDR* header, LRESULT* result);
  // Index of id in the first count entries of table, or -1; counts above 12 give -1.
  static int FindCtrlIndex(int id, const int* table, unsigned count);

  // --- The channel view: values of g_params into the controls (mic_view.cpp) -------------------
  void ShowChannel(int channel);
  void RefreshChannelEq();
  void RefreshButtons();
  void SyncSlopeCombos();
  void SendCrossoversToPanel();
  void ShowCrossoverFreqs();
  void ShowBandFreq(std::uint8_t item);
  void ShowBandQ(std::uint8_t band);
  void ShowGainText(std::uint8_t item);
  void SetSliderPos(std::uint8_t item);
  void ShowAllDelays();
  void ShowDelay(std::uint8_t channel);
  void UpdateStatusText();
  void FocusBand(std::uint8_t item);
  void ShowMixStates();

  // --- The views' side of the EQ panel (mic_eqpanel_link.cpp) ---------------------------------
  // The one place where the views hand a filter slot of the current channel to the EQ panel,
  // and where they select a slot in it.
  void HandBandToPanel(int slot);
  void SelectPanelSlot(int slot);

  // --- Face: controls and their state --------------------------------------------------------------
  std::array<CBitmapSlider, 10> m_eqSlider;
  std::array<CBitmapSlider, 7> m_fader;  // six channels, then the master
  std::array<CImageButton, 6> m_chButton;
  std::array<CImageButton, 7> m_outButton;  // six channels, then the master
  std::array<CImageButton, 6> m_phaseButton;
  CImageButton m_probeButton;  // checked while the status line shows a connection
  CImageButton m_linkButton;
  CImageButton m_eqBypassButton;
  CImageButton m_eqResetButton;
  CStatusLine m_status;
  CComboBox m_delayUnitCombo;
  std::array<CEdit, 10> m_qEdit;
  // The delay edits 1322, 1320, 1317, 1321, 1319 and the hidden 1323; 1318 is the twin kind.
  std::array<fEdit, 6> m_delayEdit;
  TEdit m_delayEditTwin;
  std::array<int, 10> m_bandNo{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CEdit m_levelEdit;
  std::array<CButton, 4> m_mixBox;
  int m_hiddenNumber = 0;
  std::array<CToolTipCtrl, 7> m_tipFader;
  std::array<CToolTipCtrl, 3> m_tipBand;
  std::array<CToolTipCtrl, 4> m_tipMix;
  std::array<int, 6> m_tabState{1, 1, 1, 1, 1, 1};  // 1 normal, 2 highlighted
  std::array<CRect, 6> m_tabRect{};
  int m_dlgUnitX = 6;   // pixels of 4 horizontal dialog units on this screen
  int m_dlgUnitY = 13;  // pixels of 8 vertical dialog units
  std::uint8_t m_layoutPending = 0;

  // --- The link to the amplifier (amplifier_link.h) ---------------------------------------------
  // For the receive thread, the firmware update and the tests.
  AmplifierLink& Link() { return m_link; }
  const AmplifierLink& Link() const { return m_link; }
  // The open device (closed: no amplifier is linked) and the frames waiting for the next tick.
  const HidDevice& Device() const { return m_link.Device(); }
  const SendQueue& WaitingFrames() const { return m_link.WaitingFrames(); }
  void DropWaitingFrames() { m_link.DropWaitingFrames(); }
  const CWinThread* ReceiveThread() const { return m_link.ReceiveThread(); }
  // Kept by the firmware update from one run to the next (loader_left_waiting.h).
  std::optional<LoaderLeftWaiting>& LoaderLeft() { return m_loaderLeft; }

 private:
  // --- Frames and the send queue (mic_frames.cpp) --------------------------------------------
  // Queues the frame that build writes, telling the link's clock of its kind; an image request is
  // queued only while none is outstanding.
  void QueueFrame(FrameKind kind, const AmplifierLink::Build& build, bool imageRequest = false);

  // --- Discovery, opening, hot-plug and the device selection (mic_device.cpp) -----------------
  // Ends the link to the open device (AmplifierLink::Shut). Callers clear the link flags after
  // it, so that nothing the threads did can leave a closed device marked as linked.
  void ShutLink();
  // The link ended, a new one is tried, or the link was lost: the clock is told, and replies
  // heard before are not the new link's (mic_timers.cpp).
  void ClockLinkShut();
  void ClockLinkOpened();
  void ClockLinkLost();
  // Tells the link and its clock of the heartbeat replies the receive thread heard since the
  // last call, in the order they came with respect to the images (mic_timers.cpp).
  void TellReplies();
  // The one opening sequence, for the start and for a reopening: opens path, checks that the
  // device is there, sets the time-outs, configures the bridge and starts the receive thread.
  // At start its failures are told with the start's texts; a reopening tells the user that the
  // device is configured when report is 1. False when the link did not come up.
  bool OpenListedDevice(const std::string& path, bool atStart, int report);

  // --- The EQ response panel and its notices (mic_eqpanel.cpp) ---------------------------------
  // Creates the panel over the upper part of the dialog, draws it once and starts its timer.
  void CreateEqPanel();

  // --- Menus, scenes and presets (mic_menu.cpp) -----------------------------------------------
  // The scene and factory-reset frames, queued like every other frame.
  void QueueSceneFrame(std::uint8_t cmd, std::uint8_t slot, FrameKind kind);
  bool DeviceOpenOrSay();
  // The modeless help and About windows (each use opens a new one) that are still shown.
  void KeepNoteWindow(std::unique_ptr<CDialog> window);
  std::vector<std::unique_ptr<CDialog>> m_noteWindows;

  // --- Face: control set-up (mic_setup.cpp) -----------------------------------------------------
  // The fonts of the labels and value edits, kept while the dialog lives.
  CFont m_bandNoFont;
  CFont m_qFont;
  CFont m_freqFont;
  CFont m_valueFont;
  CFont m_delayFont;

  // --- Face: layout and painting (mic_layout.cpp) ---------------------------------------------
  // What the band labels show around their text: the dialog's background as it lies under each
  // label. Each repaint covers the label's whole face with it, so nothing of an earlier text
  // stays behind, and the label looks as if it had no face of its own.
  CBitmap m_boxBackground;
  CBrush m_boxBrush;
  // The face of the boxes with the dark text: the ground of their text, so that each box is one
  // colour and each repaint covers whatever an earlier text left.
  CBrush m_darkFaceBrush;
  void CreateBoxBrushes();
  // The background brush aligned for the box dc paints, or the stock null brush before the
  // brushes exist.
  HBRUSH BackgroundUnder(CDC* dc, CWnd* box);
  // The face brush of the boxes with the dark text, or the stock null brush before it exists.
  HBRUSH DarkFace();

  // Before the link, so that it outlives the receive thread it hears from.
  ConsoleReplies m_replies{*this};
  AmplifierLink m_link;
  // --- The link's clock (mic_timers.cpp) ---------------------------------------------------------
  LinkClock m_clock;
  std::uint32_t m_repliesTold = 0;  // of g_repliesHeard, told to the clock
  std::optional<LoaderLeftWaiting> m_loaderLeft;
};

// Test hook: the console's time in place of GetTickCount64 (null: the real one). Set it before
// the dialog starts.
using LinkTimeSource = std::function<LinkTime()>;
void SetLinkTimeSource(LinkTimeSource source);

