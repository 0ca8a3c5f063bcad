#include "app/main_dialog/mic.h"

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/link/device_list.h"
#include "device/hid_transport.h"
#include "graphics/init.h"
#include "eqpanel/eqpanel_messages.h"
#include "framework/message_entries.h"
#include "app/main_dialog/console_messages.h"
#include "controls/bitmap_slider_messages.h"
#include "res/resource.h"

namespace {
// The status line's colours while the dialog comes up: white on red (COLORREF).
constexpr COLORREF STATUS_TEXT_AT_INIT = 0xFFFFFF;
constexpr COLORREF STATUS_BACK_AT_INIT = 0x0000FF;
constexpr COLORREF STATUS_HOVER_TEXT_AT_INIT = 0x000000;
constexpr COLORREF STATUS_HOVER_BACK_AT_INIT = 0xFFFFFF;
constexpr int kGateExitAtStart = -73;   // dB
constexpr int kGateEntryAtStart = -75;  // dB
constexpr std::uint16_t kNavSettingsWord1AtStart = 0x55;
}  // namespace

CMic::CMic(CWnd* parent) : CDialogEx(IDD_MAIN, parent), m_link(g_rxLog) {
  g_curChannel = 0;
  g_navFocusId = IDC_BAND_FREQ_0;
  g_deviceFound = 0;
  g_deviceOk = 0;
  HidInit();
  g_tickCount = 0;
  g_navSettings[1] = kNavSettingsWord1AtStart;
  g_navSettings[0] = 0;
  m_curBand = 0;
  g_imageModes = ImageUnitModes{};
  g_freqCodeMode = 0;

  LoadFactoryImage(g_params, 0);

  m_focusItem = -1;
  g_imageReceived = 0;
  g_threeSlope = 1;
  g_linkPaused = 0;
  m_dspOff = 0;
  g_txBusy = 0;

  SanitizeImage(g_params, g_imageModes, m_mixOn);

  g_gateExit = kGateExitAtStart;
  g_gateEntry = kGateEntryAtStart;
}

CMic::~CMic() {
  // The receive thread reports to this object: it must end before the object does.
  ShutLink();
}

const MessageMap& CMic::GetThisMessageMap() {
  static const MessageMap map(&CDialogEx::GetThisMessageMap(), {
      On::Message(WM_DEVICE_IMAGE, &CMic::OnDeviceImage),
      On::Message(WM_DEVICE_STATUS, &CMic::OnDeviceStatus),
      On::Message(WM_DEVICE_WANTS_IMAGE, &CMic::OnDeviceWantsImage),
      On::Message(WM_DEVICE_IMAGE_LOST, &CMic::OnDeviceImageLost),
      On::Message(WM_HID_DEVICE_CHANGE, &CMic::OnHidDeviceChange),
      On::DeviceChange(&CMic::OnDeviceChange),
      On::Timer(&CMic::OnTimer),
      On::Command(ID_MENU_SELECT_DEVICE, &CMic::RunDeviceSelect),
      // Editing: channels, sliders, combos, Q edits, switch buttons and the link.
      On::BnClickedRange(IDC_CHANNEL_0, IDC_CHANNEL_5, &CMic::OnBnClickedCh),
      On::LButtonDown(&CMic::OnLButtonDown),
      On::Message(WM_SKINSLIDER_MOVING, &CMic::OnSliderMoved),
      On::CbnSelChange(IDC_XOVER_HP_FAMILY, &CMic::OnCbnSelchangeHpFamily),
      On::CbnSelChange(IDC_XOVER_HP_SLOPE, &CMic::OnCbnSelchangeHpSlope),
      On::CbnSelChange(IDC_XOVER_LP_FAMILY, &CMic::OnCbnSelchangeLpFamily),
      On::CbnSelChange(IDC_XOVER_LP_SLOPE, &CMic::OnCbnSelchangeLpSlope),
      On::CbnSelChange(IDC_DELAY_UNIT, &CMic::OnCbnSelchangeDelayUnit),
      On::EnUpdateRange(IDC_BAND_Q_0, IDC_BAND_Q_9, &CMic::OnEnUpdateQ),
      On::BnClickedRange(IDC_OUTPUT_0, IDC_OUTPUT_5, &CMic::OnBnClickedOutput),
      On::BnClicked(IDC_OUTPUT_MASTER, &CMic::OnBnClickedMasterOutput),
      On::BnClickedRange(IDC_PHASE_0, IDC_PHASE_5, &CMic::OnBnClickedPhase),
      On::BnClicked(IDC_EQ_BYPASS, &CMic::OnBnClickedEqBypass),
      On::BnClicked(IDC_LINK, &CMic::OnBnClickedLink),
      On::Message(WM_EQPANEL_BANDCHANGED, &CMic::OnEqBandChanged),
      On::Message(WM_EQPANEL_EMPTYCLICK, &CMic::OnEqBandCleared),
      On::Message(WM_EQPANEL_BANDSELECTED, &CMic::OnEqBandSelected),
      // Menus, scenes, scene files and closing.
      On::Command(ID_MENU_FILE_OPEN, &CMic::OpenSceneFile),
      On::Command(ID_CMD_OPEN_SCENE, &CMic::OpenSceneFile),
      On::Command(ID_MENU_FILE_SAVE, &CMic::SaveSceneFileCommand),
      On::Command(ID_CMD_SAVE_SCENE, &CMic::SaveSceneFileCommand),
      On::CommandRange(ID_MENU_SAVE_M1, ID_MENU_SAVE_M6, &CMic::OnMenuSaveScene),
      On::CommandRange(ID_MENU_RECALL_M1, ID_MENU_RECALL_M6, &CMic::OnMenuRecallScene),
      On::CommandRange(ID_MENU_PRESET_1, ID_MENU_PRESET_8, &CMic::OnMenuPreset),
      On::Command(ID_MENU_FACTORY_RESET, &CMic::OnMenuFactoryReset),
      On::Command(ID_MENU_FIRMWARE, &CMic::OnMenuFirmwareUpdate),
      On::Command(ID_MENU_NOISE_GATE, &CMic::OnMenuNoiseGate),
      On::Command(ID_MENU_HELP, &CMic::OnMenuHelp),
      On::Command(ID_MENU_ABOUT, &CMic::OnMenuAbout),
      On::BnClicked(IDC_CHECK_LINK, &CMic::OnBnClickedCheckLink),
      On::Close(&CMic::OnClose),
      // Navigation voice and mixer inputs.
      On::Command(ID_MENU_NAV, &CMic::OnMenuNavComm),
      On::BnClickedRange(IDC_MIX_2, IDC_MIX_1, &CMic::OnBnClickedMix),  // 1359-1362
      On::BnClicked(IDC_BUTTON3, &CMic::OnBnClickedButton3),
      On::Size(&CMic::OnSize),
      On::Paint(&CMic::OnPaint),
      On::EraseBkgnd(&CMic::OnEraseBkgnd),
      On::CtlColor(&CMic::OnCtlColor),
      On::MouseMove(&CMic::OnMouseMove),
      On::SetCursor(&CMic::OnSetCursor),
      On::Notify(NM_CUSTOMDRAW, IDC_EQ_SLIDER_0, &CMic::OnNMCustomdrawSlider2000),
      On::Notify(NM_CUSTOMDRAW, IDC_EQ_SLIDER_4, &CMic::OnNMCustomdrawSlider2004),
  });
  return map;
}

const MessageMap& CMic::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CMic::OnInitDialog() {
  CDialogEx::OnInitDialog();

  RegisterHidNotification();
  EnumerateDevices();
  OpenDeviceAtStart();

  g_txBusy = 0;
  m_linkLR = 0;
  LInit();

  m_status.SetHoverTracking(TRUE);
  m_status.SetColors(STATUS_TEXT_AT_INIT, STATUS_BACK_AT_INIT, STATUS_HOVER_TEXT_AT_INIT,
                     STATUS_HOVER_BACK_AT_INIT);

  SetTimer(TIMER_STARTUP, STARTUP_FIRST_PERIOD_MS);

  InitTitleAndTexts();
  BuildUi(UI_BUILD_FULL);
  if (m_curBand < EQ_BAND_COUNT) SelectByControl(g_idItemCtrl[m_curBand], SELECT_ITEM_ONLY);

  // Setting a running timer again replaces its period: the start-up timer now runs at 500 ms
  // and ends itself at its first tick.
  SetTimer(TIMER_STARTUP, STARTUP_PERIOD_MS);
  StartLinkClock();
  AttachToolTips();
  return TRUE;
}

LRESULT CMic::OnDeviceImage(WPARAM wParam, LPARAM) {
  // The receive thread waits in SendMessage while the dump it collected is applied here, so
  // the image is only ever written on this thread.
  const auto* dump = reinterpret_cast<const std::uint8_t*>(wParam);
  // The replies that came before this image are told first: they say which request it answers.
  TellReplies();
  if (dump != nullptr) m_clock.ImageArrived();
  if (dump != nullptr && !m_link.TakeImage()) {
    // Applied, it would take back changes that the amplifier got only after it took the image,
    // or gets later: the link asks for the image again once they have gone out.
    g_deviceOk = 1;
    return 0;
  }
  if (dump != nullptr) {
    g_params = DecodeParamImage(dump);
  }
  g_freqCodeMode = DetectFreqCodeMode(g_params, g_freqCodeMode);
  SanitizeImage(g_params, g_imageModes, m_mixOn);
  RefreshButtons();
  ShowMixStates();
  ShowChannel(g_curChannel);
  FocusBand(static_cast<std::uint8_t>(m_curBand));
  g_deviceOk = 1;
  m_clock.ImageApplied();
  g_linkPaused = 0;
  return 0;
}

LRESULT CMic::OnDeviceStatus(WPARAM wParam, LPARAM) {
  const auto* news = reinterpret_cast<const DeviceStatusNews*>(wParam);
  if (news != nullptr && news->hasMixer) {
    m_mixOn[4][0] = news->mixer.ch4[0];
    m_mixOn[4][1] = news->mixer.ch4[1];
    m_mixOn[5][0] = news->mixer.ch5[0];
    m_mixOn[5][1] = news->mixer.ch5[1];
  }
  ShowMixStates();
  return 0;
}

LRESULT CMic::OnDeviceWantsImage(WPARAM, LPARAM) {
  // The request was posted; an image that came in meanwhile makes it moot.
  if (g_imageReceived != 0) return 0;
  QueueImageRequest();
  return 0;
}

LRESULT CMic::OnDeviceImageLost(WPARAM, LPARAM) {
  TellReplies();
  m_link.ImageLost();
  m_clock.ImageLost(LinkNow());
  return 0;
}
