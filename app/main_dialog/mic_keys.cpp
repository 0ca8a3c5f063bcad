// Keyboard control and selection: the dialog's key map (steps, the focus ring, the band walk,
// the level, delay and master keys, Space for the channels), the mouse presses that make a band
// or fader current, the commit of a delay edit when it loses the focus, and no caret in a
// read-only edit that has it.
#include <array>

#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "framework/key_state.h"
#include "res/resource.h"

// Takes key and mouse messages before the dialog dispatches them and turns them into value
// commits, focus moves and a new current channel, band or item. A step goes to the edit with the
// focus, found by its window handle, or, with a modifier held, to the current channel or the
// master level. The selection lives in g_curChannel, m_curBand, m_focusItem and m_markedBand,
// while g_navFocusId remembers the last place on the focus ring. Focus notices arrive through
// WindowProc.
int g_navFocusId = IDC_BAND_FREQ_0;

namespace {

constexpr int kRingSize = 3 * EQ_BAND_COUNT + 2 + CHANNEL_COUNT + FADER_COUNT;
// With ten bands, places 0 to 29 hold the band edits, 30 and 31 the crossovers, and the delays and
// levels follow. OnLeftRight derives the band from the place, so this must match the order
// FocusRing fills.
constexpr int kRingCrossoverAt = 3 * EQ_BAND_COUNT;

// The focus ring of Left/Right, in Right order.
const std::array<int, kRingSize>& FocusRing() {
  // Built once, on the first call. The writes through n are unchecked, so kRingSize has to equal
  // the summed lengths of the six tables.
  static const std::array<int, kRingSize> ring = [] {
    std::array<int, kRingSize> r{};
    int n = 0;
    for (int id : g_idFreq) r[n++] = id;
    for (int id : g_idQ) r[n++] = id;
    for (int id : g_idGain) r[n++] = id;
    for (int id : g_idXoverFreq) r[n++] = id;
    for (int id : g_idDelay) r[n++] = id;
    for (int id : g_idLevel) r[n++] = id;
    return r;
  }();
  return ring;
}


}  // namespace

// Focuses a value edit and selects its whole text, ready for the next key.
static void FocusAndSelectAll(CWnd* edit) {
  if (edit == nullptr) return;
  ::SetFocus(edit->m_hWnd);
  edit->SendMessage(EM_SETSEL, 0, -1);
}

// TRUE consumes the message, so the control never gets it; FALSE passes it on to the control but
// skips the base class's dialog handling.
BOOL CMic::PreTranslateMessage(MSG* msg) {
  HWND window = msg->hwnd;
  const int id = (window != nullptr && window != m_hWnd && ::IsChild(m_hWnd, window)) ? ::GetDlgCtrlID(window) : 0;

  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_RETURN: {
        if (const int d = IndexOf(g_idDelay, id); d >= 0) {
          CommitDelay(static_cast<std::uint8_t>(d), GetDlgItemText(id), COMMIT_FROM_TEXT);
        } else if (id == IDC_XOVER_HP_FREQ) {
          CommitCrossover(SLOT_HIGH_PASS, COMMIT_FROM_TEXT, CROSSOVER_FROM_TEXT);
        } else if (id == IDC_XOVER_LP_FREQ) {
          CommitCrossover(SLOT_LOW_PASS, COMMIT_FROM_TEXT, CROSSOVER_FROM_TEXT);
        } else if (const int q = IndexOf(g_idQ, id); q >= 0) {
          CommitBandQ(static_cast<std::uint8_t>(q), GetDlgItemText(id), COMMIT_FROM_TEXT);
        }
        // Consumed even when no edit matched: the base class would take Enter as the default
        // button, and Escape below as a cancel.
        return TRUE;
      }
      case VK_ESCAPE:
        return TRUE;
      case VK_SPACE:
        g_curChannel = g_curChannel >= CHANNEL_COUNT - 1 ? 0 : g_curChannel + 1;
        ShowChannelByButton(g_curChannel);
        return TRUE;
      case VK_PRIOR:
        OnPageUpDown(window, COMMIT_PAGE_UP);
        return TRUE;
      case VK_NEXT:
        OnPageUpDown(window, COMMIT_PAGE_DOWN);
        return TRUE;
      case VK_LEFT:
      case VK_RIGHT: {
        if (!AfxIsKeyHeld(VK_LCONTROL)) {
          OnLeftRight(window, static_cast<UINT>(msg->wParam));
          return TRUE;
        }
        // The walk covers the bands and then both crossovers, wrapping at the ends. The panel can
        // leave m_curBand at -1: Left then goes to the low-pass item, Right to band 0.
        if (msg->wParam == VK_LEFT) {
          m_curBand = m_curBand <= 0 ? ITEM_LOW_PASS : m_curBand - 1;
        } else {
          m_curBand = m_curBand >= ITEM_LOW_PASS ? 0 : m_curBand + 1;
        }
        if (m_curBand == ITEM_HIGH_PASS) FocusAndSelectAll(GetDlgItem(IDC_XOVER_HP_FREQ));
        if (m_curBand == ITEM_LOW_PASS) FocusAndSelectAll(GetDlgItem(IDC_XOVER_LP_FREQ));
        HighlightBandNumber(m_curBand);
        FocusBand(static_cast<std::uint8_t>(m_curBand));
        SelectByControl(g_idItemCtrl[m_curBand], SELECT_ITEM_ONLY);
        return TRUE;
      }
      case VK_UP:
      case VK_DOWN: {
        const int mode = msg->wParam == VK_UP ? COMMIT_STEP_UP : COMMIT_STEP_DOWN;
        // The order of the tests sets the priority: left Shift steps the current channel's level,
        // right Shift its delay, either Ctrl the master level. CHANNEL_COUNT is the master's edit
        // number because its level follows the channels'.
        if (AfxIsKeyHeld(VK_LSHIFT)) {
          CommitLevelEdit(mode, g_curChannel);
        } else if (AfxIsKeyHeld(VK_RSHIFT)) {
          CommitDelay(static_cast<std::uint8_t>(g_curChannel), std::wstring(), static_cast<std::uint8_t>(mode));
        } else if (AfxIsKeyHeld(VK_CONTROL)) {
          CommitLevelEdit(mode, CHANNEL_COUNT);
        } else {
          OnPageUpDown(window, mode);
        }
        return TRUE;
      }
      default:
        break;
    }
  }

  if (msg->message == WM_LBUTTONDOWN && id != 0) {
    // Handled on the press and consumed, so the button never sees a click. Channels 0 and 1 reset
    // as front, 2 and 3 as rear, the others as sub.
    if (id == IDC_EQ_RESET) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      const auto channel = static_cast<std::uint8_t>(g_curChannel);
      if (g_curChannel <= 1) {
        ResetEqFront(channel);
      } else if (g_curChannel <= 3) {
        ResetEqRear(channel);
      } else {
        ResetEqSub(channel);
      }
      RefreshChannelEq();
      return TRUE;
    }
    if (id == IDC_EQ_BYPASS) {
      OnBnClickedEqBypass();
      return TRUE;
    }
    bool found;
    // A gain edit is not in SelectByControl's tables, hence the second try. SelectChannelByFader
    // ignores ids that are no channel's fader, so it can follow any hit.
    if (SelectByControl(id, SELECT_ITEM_AND_BAND)) {
      SelectChannelByFader(id);
      found = true;
    } else {
      found = SelectBandByGainEdit(id);
    }
    // The control still gets the press; the dialog manager has nothing to add to a click.
    if (found) return FALSE;
  } else if (msg->message == WM_MOUSEMOVE) {
    for (CToolTipCtrl& tip : m_tipMix) {
      if (tip.m_hWnd != nullptr) tip.RelayEvent(msg);
    }
  } else if (msg->message == WM_LBUTTONUP && id != 0) {
    if (id >= IDC_EQ_SLIDER_0 && id <= IDC_EQ_SLIDER_9) {
      if (m_curBand < EQ_BAND_COUNT) FocusAndSelectAll(GetDlgItem(g_idGain[m_curBand]));
      return FALSE;
    }
    if (const int f = IndexOf(g_idFader, id); f >= 0) {
      FocusAndSelectAll(GetDlgItem(g_idLevel[f]));
      return FALSE;
    }
  }
  return CDialogEx::PreTranslateMessage(msg);
}

void CMic::OnPageUpDown(HWND window, int mode) {
  auto is = [&](int id) {
    CWnd* w = GetDlgItem(id);
    return w != nullptr && w->m_hWnd == window;
  };
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    const auto band = static_cast<std::uint8_t>(i);
    if (is(g_idFreq[i])) {
      // CommitBandFreq ignores this text and steps the stored frequency, whereas the gain, Q and
      // level commits hand the text to their stepping rule.
      CommitBandFreq(band, GetDlgItemText(g_idFreq[i]), mode);
      ShowBandFreq(band);
      return;
    }
    if (is(g_idGain[i])) {
      CommitBandGain(band, GetDlgItemText(g_idGain[i]), mode);
      ShowGainText(band);
      return;
    }
  }
  for (int i = 0; i < FADER_COUNT; ++i) {
    if (is(g_idLevel[i])) {
      CommitLevel(static_cast<std::uint8_t>(i + FIRST_FADER_ITEM), GetDlgItemText(g_idLevel[i]), mode);
      return;
    }
  }
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    if (is(g_idQ[i])) {
      CommitBandQ(static_cast<std::uint8_t>(i), GetDlgItemText(g_idQ[i]), mode);
      return;
    }
  }
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    if (is(g_idDelay[i])) {
      CommitDelay(static_cast<std::uint8_t>(i), GetDlgItemText(g_idDelay[i]), static_cast<std::uint8_t>(mode));
      return;
    }
  }
  if (is(IDC_XOVER_LP_FREQ)) {
    CommitCrossover(SLOT_LOW_PASS, mode, CROSSOVER_STEP);
  } else if (is(IDC_XOVER_HP_FREQ)) {
    CommitCrossover(SLOT_HIGH_PASS, mode, CROSSOVER_STEP);
  }
}

// Moves the focus one place along the ring from the edit that had it when the key came. If window
// is not on the ring, the loop finds nothing and the focus returns to g_navFocusId.
void CMic::OnLeftRight(HWND window, UINT key) {
  if (g_navFocusId == IDC_BAND_FREQ_0) {
    if (CWnd* first = GetDlgItem(IDC_BAND_FREQ_0)) ::SetFocus(first->m_hWnd);
  }
  const auto& ring = FocusRing();
  for (int i = 0; i < kRingSize; ++i) {
    CWnd* w = GetDlgItem(ring[i]);
    if (w == nullptr || w->m_hWnd != window) continue;
    // Adding kRingSize keeps the index from going negative: Left from place 0 gives kRingSize - 1,
    // the last level edit.
    const int next = key == VK_RIGHT ? (i + 1) % kRingSize : (i + kRingSize - 1) % kRingSize;
    g_navFocusId = ring[next];
    // Frequency, Q and gain take ten places each, so the remainder is the band: place 23 is the
    // gain edit of band 3. Place 30 becomes the high-pass item, 31 the low-pass one. On delays and
    // levels the band otherwise stays as it was.
    if (next < kRingCrossoverAt) {
      m_curBand = next % EQ_BAND_COUNT;
    } else if (next < kRingCrossoverAt + 2) {
      m_curBand = ITEM_HIGH_PASS + (next - kRingCrossoverAt);
    } else if (i == 0) {
      m_curBand = 0;  // leaving the first band backwards
    }
    break;
  }
  FocusAndSelectAll(GetDlgItem(g_navFocusId));
  SelectPanelSlot(m_curBand);
  HighlightBandNumber(m_curBand);
  if (m_curBand >= 0 && m_curBand <= ITEM_LOW_PASS) SelectByControl(g_idItemCtrl[m_curBand], SELECT_ITEM_ONLY);
}

// Records the item behind a control and answers whether there is one. The band follows only for
// SELECT_ITEM_AND_BAND on an item not already current, so pressing the same slider again does not
// restart the panel's fade-in.
bool CMic::SelectByControl(int id, ItemSelect select) {
  if (const int c = IndexOf(g_idItemCtrl, id); c >= 0) {
    if (c != m_focusItem && c < EQ_BAND_COUNT && select == SELECT_ITEM_AND_BAND) {
      m_curBand = c;
      HighlightBandNumber(c);
      FocusBand(static_cast<std::uint8_t>(c));
    }
    m_focusItem = c;
    return true;
  }
  if (const int d = IndexOf(g_idFader, id); d >= 0) {
    m_focusItem = ITEM_HIGH_PASS + d;
    return true;
  }
  return false;
}

void CMic::SelectChannelByFader(int id) {
  const int d = IndexOf(g_idFader, id);
  if (d < 0 || d >= CHANNEL_COUNT || d == g_curChannel) return;
  g_curChannel = d;
  // Posted, not sent, so the channel button's click is handled after the present mouse message is
  // done.
  PostMessage(WM_COMMAND, MAKEWPARAM(g_idChannel[d], BN_CLICKED), 0);
}

// Maps a control to the edit for its value: slider 3 leads to gain edit 3, a fader to its level
// edit, a crossover edit to itself. The result tells whether the id was recognised, not whether
// the focus moved.
bool CMic::FocusEditOfControl(int id) {
  if (id >= IDC_EQ_SLIDER_0 && id <= IDC_EQ_SLIDER_9) {
    const int band = id - IDC_EQ_SLIDER_0;
    HighlightBandNumber(band);
    if (CWnd* gain = GetDlgItem(g_idGain[band])) ::SetFocus(gain->m_hWnd);
    return true;
  }
  if (const int f = IndexOf(g_idFader, id); f >= 0) {
    if (CWnd* level = GetDlgItem(g_idLevel[f])) ::SetFocus(level->m_hWnd);
    return true;
  }
  if (id == IDC_XOVER_HP_FREQ || id == IDC_XOVER_LP_FREQ) {
    if (CWnd* edit = GetDlgItem(id)) ::SetFocus(edit->m_hWnd);
    return true;
  }
  return false;
}

BOOL CMic::HighlightBandNumber(int band) {
  if (band < 0 || band >= EQ_BAND_COUNT) return TRUE;
  // The mark counts from 1, so band 3 is stored as 4. OnCtlColor reads it, so it must be set
  // before the labels repaint below.
  m_bandNo[band] = band + 1;
  m_markedBand = band + 1;
  for (int i = 0; i < EQ_BAND_COUNT; ++i) {
    SetDlgItemText(g_idBandNo[i], std::to_wstring(i + 1));
    // Hidden and shown again so that the label repaints in its (new) colour.
    if (CWnd* label = GetDlgItem(g_idBandNo[i])) {
      label->ShowWindow(SW_HIDE);
      label->ShowWindow(SW_SHOW);
    }
  }
  UpdateData(FALSE);
  return TRUE;
}

bool CMic::SelectBandByGainEdit(int id) {
  const int band = IndexOf(g_idGain, id);
  if (band < 0) return false;
  HighlightBandNumber(band);
  if (CWnd* gain = GetDlgItem(id)) ::SetFocus(gain->m_hWnd);
  m_curBand = band;
  SelectByControl(IDC_EQ_SLIDER_0 + band, SELECT_ITEM_AND_BAND);
  return true;
}

LRESULT CMic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS) {
    // Nothing can be typed into a read-only edit, so its caret would only stand on the text:
    // after a step rewrites the text it sits before the first glyph, over the minus. The edit
    // makes a new caret each time it takes the focus, so it is hidden each time.
    if (CWnd* edit = GetDlgItem(LOWORD(wParam)); edit != nullptr && (edit->GetStyle() & ES_READONLY) != 0) {
      ::HideCaret(edit->m_hWnd);
    }
  }
  if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
    const int id = LOWORD(wParam);
    CWnd* edit = GetDlgItem(id);
    auto repaint = [](CWnd* w) {
      if (w == nullptr) return;
      w->Invalidate(FALSE);
      w->UpdateWindow();
    };
    if (IndexOf(g_idFreq, id) >= 0 || IndexOf(g_idQ, id) >= 0 || IndexOf(g_idGain, id) >= 0) {
      repaint(edit);
      for (int i = 0; i < EQ_BAND_COUNT; ++i) repaint(GetDlgItem(g_idBandNo[i]));
      return 1;
    }
    if (IndexOf(g_idLevel, id) >= 0 || IndexOf(g_idXoverFreq, id) >= 0) {
      repaint(edit);
      return 1;
    }
    if (const int d = IndexOf(g_idDelay, id); d >= 0) {
      repaint(edit);
      // Leaving a delay edit commits its text as Enter does; the other edits handled here are just
      // repainted.
      CommitDelay(static_cast<std::uint8_t>(d), GetDlgItemText(id), COMMIT_FROM_TEXT);
      return 1;
    }
  }
  return CDialogEx::WindowProc(message, wParam, lParam);
}
