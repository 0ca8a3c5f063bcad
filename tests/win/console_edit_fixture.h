// The console synced with one emulated amplifier, driven as a user drives it: keys posted to
// the focused control and run through the dialog's message loop (so that PreTranslateMessage
// sees them), with the held modifier keys answered by a hook, never by the real keyboard.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "controls/bitmap_slider_messages.h"
#include "framework/dialog.h"
#include "framework/key_state.h"
#include "framework/wnd.h"
#include "tests/win/console_fixture.h"

class EditFixture : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    SetKeyStateHook([this](int vk) -> SHORT { return held_.count(vk) != 0 ? static_cast<SHORT>(0x8000) : 0; });
    Attach();
    StartConsoleAndSync();
    if (HasFatalFailure()) return;
    ClearFrames(0);
  }

  void TearDown() override {
    SetKeyStateHook({});
    ConsoleFixture::TearDown();
    g_curChannel = 0;
  }

  HWND Item(int id) { return ::GetDlgItem(Console().m_hWnd, id); }
  std::wstring Text(int id) { return Console().GetDlgItemText(id); }
  int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }

  void Focus(int id) {
    focused_ = Item(id);
    ::SetFocus(focused_);
    PumpThroughLoop();
  }

  // A key pressed on the control with the focus, with the given keys held.
  void Press(UINT vk, std::initializer_list<int> held = {}) {
    held_ = std::set<int>(held);
    // The focused control; the one focused last should the window have lost the activation.
    HWND target = ::GetFocus();
    if (target == nullptr) target = focused_ != nullptr ? focused_ : Console().m_hWnd;
    ::PostMessageW(target, WM_KEYDOWN, vk, 1);
    PumpThroughLoop();
    held_.clear();
  }

  // Focuses the control, then presses the key there.
  void PressOn(int id, UINT vk, std::initializer_list<int> held = {}) {
    Focus(id);
    Press(vk, held);
  }

  // Types text into an edit as the user would: its text replaced, then the key.
  void TypeInto(int id, const std::wstring& text) {
    Focus(id);
    ::SetWindowTextW(Item(id), text.c_str());
    PumpThroughLoop();
  }

  // A left press and release on a control, through the loop.
  void Click(int id) {
    HWND w = Item(id);
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PumpThroughLoop();
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PumpThroughLoop();
  }

  // Runs one transmit tick and returns what the amplifier received in it, the link's own
  // heartbeats left out (one that falls due at the tick goes behind its frames, or with the next
  // tick when they still hold the writer).
  std::vector<ConsoleFrame> Transmit() {
    ClearFrames(0);
    Tick(LinkTimer::Transmit);
    std::vector<ConsoleFrame> frames;
    for (const ConsoleFrame& f : Frames(0)) {
      if (f.command != CMD_HEARTBEAT) frames.push_back(f);
    }
    ClearFrames(0);
    return frames;
  }

  // The one frame of a tick, for tests that expect exactly one.
  ConsoleFrame TransmitOne() {
    const std::vector<ConsoleFrame> frames = Transmit();
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? ConsoleFrame{} : frames.back();
  }

  // A button click, a combo choice and a slider step, as the controls report them.
  void Clicked(int id) {
    ::SendMessageW(Console().m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    PumpThroughLoop();
  }
  void Choose(int comboId, int index) {
    ::SendMessageW(Item(comboId), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(Console().m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Item(comboId)));
    PumpThroughLoop();
  }
  // A drag step: the slider moves, then posts its notice.
  void Drag(CBitmapSlider& slider, int position) {
    slider.SetPosition(position);
    ::PostMessageW(Console().m_hWnd, WM_SKINSLIDER_MOVING, static_cast<WPARAM>(slider.GetDlgCtrlID()), position);
    PumpThroughLoop();
  }
  void ChooseDelayUnit(int unit) { Choose(IDC_DELAY_UNIT, unit); }

  // The link button, answering the direction dialog with the radio and the button given.
  void ClickLink(int radioId = IDC_COPY_LEFT_TO_RIGHT, int button = IDOK) {
    SetModalDialogHook([radioId, button](CDialog& d) {
      d.CheckRadioButton(IDC_COPY_LEFT_TO_RIGHT, IDC_COPY_RIGHT_TO_LEFT, radioId);
      ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    Clicked(IDC_LINK);
    SetModalDialogHook({});
  }

  std::set<int> held_;
  HWND focused_ = nullptr;
};

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

