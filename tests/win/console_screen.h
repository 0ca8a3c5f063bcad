// What the console's window shows, read back from the screen and held against what the console
// holds: every value control's text against the view's own formatting of g_params, every switch
// against the model, the band mark, and every control's pixels against the same control painted
// again from scratch, so that pixels left over from an earlier state show as a difference.
// The window must be shown: hidden windows paint nothing.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/control_ids.h"
#include "app/main_dialog/mic.h"
#include "app/rules/view_text.h"
#include "res/resource.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/wnd.h"
#include "tests/win/controls_test_support.h"

namespace screen {

// A part of a window's client area as it is on screen, one COLORREF per pixel, addressed in
// client coordinates.
class Picture {
 public:
  // The whole client area, or the given part of it.
  static Picture Of(HWND window, const RECT* part = nullptr) {
    Picture p;
    RECT area{};
    ::GetClientRect(window, &area);
    if (part != nullptr) ::IntersectRect(&area, &area, part);
    p.m_area = area;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return p;
    CClientDC source(CWnd::FromHandle(window));
    CDC memory;
    std::uint32_t* pixels = nullptr;
    CBitmap target;
    target.Attach(ctest::MakeDib(width, height, &pixels));
    if (!memory.CreateCompatibleDC(&source) || target.GetHandle() == nullptr) return p;
    SelectionScope selected(memory, target);
    memory.BitBlt(0, 0, width, height, &source, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    p.m_pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    return p;
  }

  // As COLORREF (0x00BBGGRR); black outside the picture.
  COLORREF At(int x, int y) const {
    if (x < m_area.left || y < m_area.top || x >= m_area.right || y >= m_area.bottom || m_pixels.empty()) return 0;
    const int width = m_area.right - m_area.left;
    const std::uint32_t v = m_pixels[static_cast<std::size_t>(y - m_area.top) * width + (x - m_area.left)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  bool Empty() const { return m_pixels.empty(); }

 private:
  RECT m_area{};
  std::vector<std::uint32_t> m_pixels;
};

// A control's window rectangle in its dialog's client coordinates.
inline RECT RectIn(HWND dialog, int id) {
  RECT r{};
  HWND control = ::GetDlgItem(dialog, id);
  if (control == nullptr) return r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

inline std::wstring TextOf(HWND dialog, int id) {
  wchar_t text[128] = {};
  ::GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

inline int Selection(HWND dialog, int id) {
  return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// A part of a window to hold against a fresh repaint, and its name in the report.
struct Place {
  RECT rect;
  std::string name;
};

// The places of the window (client coordinates) whose pixels on screen differ from those the
// window and its children paint when the whole of it is painted again from scratch: what an
// earlier state left behind. The picture as it was shown goes to *shown when asked for.
inline std::vector<std::string> Leftovers(HWND window, const std::vector<Place>& places, Picture* shownOut = nullptr) {
  std::vector<std::string> out;
  // Only the places are read and painted again: the rest of the window may be costly to paint.
  RECT bounds{};
  CRgn placesRegion;
  placesRegion.CreateRectRgn(0, 0, 0, 0);
  for (const Place& place : places) {
    ::UnionRect(&bounds, &bounds, &place.rect);
    CRgn one;
    one.CreateRectRgnIndirect(&place.rect);
    placesRegion.CombineRgn(&placesRegion, &one, RGN_OR);
  }
  // A blinking caret is no leftover: it is kept off while both pictures are taken.
  const BOOL caretHidden = ::HideCaret(nullptr);
  Picture shown = Picture::Of(window, &bounds);
  ::RedrawWindow(window, nullptr, placesRegion, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const Picture fresh = Picture::Of(window, &bounds);
  if (caretHidden) ::ShowCaret(nullptr);
  if (shown.Empty() || fresh.Empty()) {
    out.push_back("the window could not be read");
    return out;
  }
  for (const Place& place : places) {
    const RECT& r = place.rect;
    int differing = 0;
    std::ostringstream first;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (shown.At(x, y) == fresh.At(x, y)) continue;
        if (differing++ == 0) {
          first << " (first at " << x - r.left << "," << y - r.top << ": " << std::hex << shown.At(x, y) << " on screen, "
                << fresh.At(x, y) << " repainted)";
        }
      }
    }
    if (differing > 0) out.push_back(place.name + ": " + std::to_string(differing) + " pixels differ from a fresh repaint" + first.str());
  }
  if (shownOut != nullptr) *shownOut = std::move(shown);
  return out;
}

// The pixels of the band-number label that are drawn in the mark's blue, and not in the
// label's own dark text or its light plate.
inline int BluePixels(const Picture& picture, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = picture.At(x, y);
      if (GetBValue(c) > GetRValue(c) + 100 && GetBValue(c) > GetGValue(c) + 100) ++n;
    }
  }
  return n;
}

// The controls whose pixels are held against a fresh repaint: everything that shows a value or
// a state, not the EQ panel (it animates on its own timer).
inline std::vector<int> ShownControls() {
  std::vector<int> ids;
  for (int b = 0; b < EQ_BAND_COUNT; ++b) {
    for (int id : {g_idBandNo[b], g_idFreq[b], g_idQ[b], g_idGain[b], g_idItemCtrl[b]}) ids.push_back(id);
  }
  for (int id : g_idXoverFreq) ids.push_back(id);
  for (int id : {IDC_XOVER_HP_FAMILY, IDC_XOVER_HP_SLOPE, IDC_XOVER_LP_FAMILY, IDC_XOVER_LP_SLOPE, IDC_DELAY_UNIT}) {
    ids.push_back(id);
  }
  for (int i = 0; i < FADER_COUNT; ++i) {
    ids.push_back(g_idFader[i]);
    ids.push_back(g_idLevel[i]);
    ids.push_back(g_idOutput[i]);
  }
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ids.push_back(g_idDelay[c]);
    ids.push_back(g_idChannel[c]);
    ids.push_back(g_idPhase[c]);
  }
  for (int id : {IDC_LINK, IDC_EQ_BYPASS, IDC_EQ_RESET, IDC_CHECK_LINK, IDC_STATUS}) ids.push_back(id);
  return ids;
}

// Everything the screen shows that differs from what the console holds, a line each.
inline std::vector<std::string> Differences(CMic& console) {
  std::vector<std::string> out;
  const HWND dialog = console.m_hWnd;
  auto say = [&out](const std::string& what) { out.push_back(what); };

  // --- Texts, slider positions and combo selections, from g_params ------------------------
  const ChannelRecord& ch = g_params.ch[g_curChannel];
  auto text = [&](int id, const std::wstring& expected, const char* what) {
    const std::wstring shown = TextOf(dialog, id);
    if (shown != expected) say(std::string(what) + " " + std::to_string(id) + " shows \"" + Narrow(shown) + "\", holds \"" + Narrow(expected) + "\"");
  };
  auto position = [&](int index, int shown, int expected, const char* what) {
    if (shown != expected) say(std::string(what) + " " + std::to_string(index) + " at " + std::to_string(shown) + ", holds " + std::to_string(expected));
  };
  for (int b = 0; b < EQ_BAND_COUNT; ++b) {
    const FilterRecord& f = ch.filter[b];
    text(g_idFreq[b], BandFreqText(f.freq), "frequency");
    text(g_idQ[b], BandQText(f.q), "Q");
    text(g_idGain[b], BandGainText(f.gain), "gain");
    text(g_idBandNo[b], std::to_wstring(b + 1), "band label");
    position(b, console.m_eqSlider[b].GetPos(), BandSliderPos(f.gain), "EQ slider");
  }
  text(IDC_XOVER_HP_FREQ, HighPassText(ch.filter[SLOT_HIGH_PASS].freq), "high-pass");
  text(IDC_XOVER_LP_FREQ, LowPassText(ch.filter[SLOT_LOW_PASS].freq), "low-pass");
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    text(g_idLevel[c], ChannelLevelText(g_params.ch[c].level), "level");
    position(c, console.m_fader[c].GetPos(), FaderPos(g_params.ch[c].level), "fader");
    text(g_idDelay[c], DelayText(g_params.ch[c].delay, g_delayUnit), "delay");
  }
  text(IDC_LEVEL_MASTER, MasterLevelText(g_params.masterLevel), "master");
  position(CHANNEL_COUNT, console.m_fader[CHANNEL_COUNT].GetPos(), FaderPos(g_params.masterLevel), "fader");
  if (Selection(dialog, IDC_DELAY_UNIT) != g_delayUnit) say("delay unit selection " + std::to_string(Selection(dialog, IDC_DELAY_UNIT)));
  const bool threeSlopes = g_threeSlope != 0;
  struct Combos {
    int slot, family, slope;
  };
  for (const Combos& k : {Combos{SLOT_HIGH_PASS, IDC_XOVER_HP_FAMILY, IDC_XOVER_HP_SLOPE},
                          Combos{SLOT_LOW_PASS, IDC_XOVER_LP_FAMILY, IDC_XOVER_LP_SLOPE}}) {
    const SlopeSelection s = SlopeSelectionFor(ch.filter[k.slot].q, threeSlopes);
    if (s.family != KEEP_SELECTION && Selection(dialog, k.family) != s.family) say("family combo " + std::to_string(k.family));
    if (s.slope != KEEP_SELECTION && Selection(dialog, k.slope) != s.slope) say("slope combo " + std::to_string(k.slope));
  }

  // --- Switches, from the model -------------------------------------------------------------
  auto state = [&](const CImageButton& button, bool expected, const char* what, int index) {
    if ((button.m_checked != 0) != expected) {
      say(std::string(what) + " " + std::to_string(index) + (expected ? " shows off, holds on" : " shows on, holds off"));
    }
  };
  const bool linked = console.m_linkLR != 0;
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    state(console.m_phaseButton[c], g_params.ch[c].phase == 1, "phase", c);
    state(console.m_outButton[c], g_params.ch[c].outputOn != 0, "output", c);
    const bool shownChannel = c == g_curChannel || (linked && c == (g_curChannel ^ 1));
    state(console.m_chButton[c], shownChannel, "channel button", c);
    if ((console.m_tabState[c] == 2) != shownChannel) say("channel tab " + std::to_string(c) + " state " + std::to_string(console.m_tabState[c]));
  }
  state(console.m_outButton[CHANNEL_COUNT], g_params.masterOn != 0, "master output", 0);
  state(console.m_eqBypassButton, ch.eqBypass == 0, "EQ bypass", g_curChannel);
  state(console.m_linkButton, linked, "link", 0);

  // --- Pixels: as shown now, then as painted from scratch ------------------------------------
  std::vector<Place> places;
  for (int id : ShownControls()) places.push_back({RectIn(dialog, id), "control " + std::to_string(id)});
  for (int c = 0; c < CHANNEL_COUNT; ++c) places.push_back({console.m_tabRect[c], "channel tab " + std::to_string(c)});
  Picture shown;
  for (std::string& d : Leftovers(dialog, places, &shown)) say(d);
  if (shown.Empty()) return out;

  // --- The band mark: blue on the marked label and on no other ------------------------------
  const int marked = console.m_markedBand;
  for (int b = 0; b < EQ_BAND_COUNT; ++b) {
    const int blue = BluePixels(shown, RectIn(dialog, g_idBandNo[b]));
    if (b + 1 == marked && blue == 0) say("band label " + std::to_string(b + 1) + " is marked but not blue");
    if (b + 1 != marked && blue > 0) say("band label " + std::to_string(b + 1) + " is blue, the mark is on " + std::to_string(marked));
  }
  return out;
}

// --- A text as its box shows it ----------------------------------------------------------------

// The colours the dialog gives a box when the box asks for them (WM_CTLCOLORSTATIC for the
// read-only boxes, WM_CTLCOLOREDIT for the typed ones).
struct TextColours {
  COLORREF text;
  COLORREF back;
};
inline TextColours ColoursFor(HWND dialog, int id, UINT message) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  ::SendMessageW(dialog, message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  return TextColours{::GetTextColor(dc.GetSafeHdc()), ::GetBkColor(dc.GetSafeHdc())};
}

// A text drawn on its own, cut to the bounds of its ink: its pixels, and which of them read as
// ink (nearer the text colour than the ground).
struct Ink {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  std::vector<bool> lit;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && lit[static_cast<std::size_t>(y) * width + x]; }
  COLORREF Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline int ColourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) + std::abs(GetBValue(a) - GetBValue(b));
}

// The text drawn as the box draws it (its font, on an opaque ground of the box's colours): the
// reference that the box's pixels must hold whole.
inline Ink InkOf(HWND box, const std::wstring& text, const TextColours& colours) {
  Ink ink;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  SelectionScope font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &extent);
  constexpr int pad = 4;
  const int width = extent.cx + 2 * pad;
  const int height = extent.cy + 2 * pad;
  std::uint32_t* bits = nullptr;
  CBitmap target;
  target.Attach(ctest::MakeDib(width, height, &bits));
  if (target.GetHandle() == nullptr) return ink;
  SelectionScope selected(dc, target);
  ::SetBkMode(dc.GetSafeHdc(), OPAQUE);
  ::SetBkColor(dc.GetSafeHdc(), colours.back);
  ::SetTextColor(dc.GetSafeHdc(), colours.text);
  RECT all{0, 0, width, height};
  ::ExtTextOutW(dc.GetSafeHdc(), pad, pad, ETO_OPAQUE, &all, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  ::GdiFlush();
  auto pixel = [&](int x, int y) {
    const std::uint32_t v = bits[static_cast<std::size_t>(y) * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixel(x, y) == colours.back) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const COLORREF c = pixel(x, y);
      ink.pixels.push_back(c);
      ink.lit.push_back(ColourDistance(c, colours.text) < ColourDistance(c, colours.back));
    }
  }
  return ink;
}

// A pixel that reads as the text's ink: near the text colour. The ground beside a glyph must
// differ from it plainly, or the glyph's edge stroke melts into it.
inline bool LooksLikeInk(COLORREF pixel, COLORREF text) {
  constexpr int kPlainDifference = 0x40;
  return std::abs(GetRValue(pixel) - GetRValue(text)) < kPlainDifference &&
         std::abs(GetGValue(pixel) - GetGValue(text)) < kPlainDifference &&
         std::abs(GetBValue(pixel) - GetBValue(text)) < kPlainDifference;
}

// Where the box (a rectangle of the shown picture) shows the text whole: every pixel within
// the ink's bounds as drawn on its own, and one column more on either side plainly not the
// text colour, all inside the box. The ink's top-left corner, or nothing.
inline std::optional<POINT> FindWhole(const Picture& shown, const RECT& box, const Ink& ink, COLORREF text) {
  if (ink.width == 0) return std::nullopt;
  for (int top = box.top; top + ink.height <= box.bottom; ++top) {
    for (int left = box.left + 1; left + ink.width + 1 <= box.right; ++left) {
      bool whole = true;
      for (int y = 0; y < ink.height && whole; ++y) {
        for (int x = -1; x <= ink.width && whole; ++x) {
          const COLORREF pixel = shown.At(left + x, top + y);
          whole = x >= 0 && x < ink.width ? pixel == ink.Pixel(x, y) : !LooksLikeInk(pixel, text);
        }
      }
      if (whole) return POINT{left, top};
    }
  }
  return std::nullopt;
}

// The box's pixels as text art for a failure's message: '#' the text colour, '+' near it.
inline std::string Art(const Picture& shown, const RECT& box, COLORREF text) {
  std::string art;
  for (int y = box.top; y < box.bottom; ++y) {
    art += "\n    ";
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF pixel = shown.At(x, y);
      art += pixel == text ? '#' : LooksLikeInk(pixel, text) ? '+' : '.';
    }
  }
  return art;
}

// How a minus sign shows: the ink joined to the text's first lit pixel (its leftmost column,
// topmost there), its rows and its longest run of lit pixels in one row.
struct Sign {
  int rows = 0;
  int longestRun = 0;
};
inline Sign LeadingSign(const Ink& ink) {
  Sign sign;
  POINT start{-1, -1};
  for (int x = 0; x < ink.width && start.x < 0; ++x) {
    for (int y = 0; y < ink.height && start.x < 0; ++y) {
      if (ink.At(x, y)) start = {x, y};
    }
  }
  if (start.x < 0) return sign;
  std::vector<bool> joined(ink.lit.size(), false);
  std::vector<POINT> todo{start};
  joined[static_cast<std::size_t>(start.y) * ink.width + start.x] = true;
  while (!todo.empty()) {
    const POINT p = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (!ink.At(x, y) || joined[static_cast<std::size_t>(y) * ink.width + x]) continue;
        joined[static_cast<std::size_t>(y) * ink.width + x] = true;
        todo.push_back({x, y});
      }
    }
  }
  for (int y = 0; y < ink.height; ++y) {
    int run = 0;
    bool any = false;
    for (int x = 0; x < ink.width; ++x) {
      const bool in = joined[static_cast<std::size_t>(y) * ink.width + x];
      any = any || in;
      run = in ? run + 1 : 0;
      sign.longestRun = std::max(sign.longestRun, run);
    }
    sign.rows += any ? 1 : 0;
  }
  return sign;
}

// For gtest: the differences as one message.
inline std::string Report(const std::vector<std::string>& differences) {
  std::string s;
  for (const std::string& d : differences) s += "\n  " + d;
  return s;
}

}  // namespace screen
