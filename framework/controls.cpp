/*
 * Gives the standard Windows controls typed methods, nearly all of which send one window message
 * to m_hWnd and cast the answer. The wrappers keep no copy of text, selection or position; the
 * control holds that state, so each getter asks it afresh. A window must therefore be attached or
 * created before the calls mean anything. Two parts do more: owner-drawn buttons receive their
 * painting through OnChildNotify, and tool tips identify each tool by a pair of window handles.
 */
#include "framework/controls.h"

#include <vector>

// Buttons.

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Push button, check box, radio button and owner-drawn button share this window class; the BS_
  // bits in style choose between them.
  return CWnd::Create(L"BUTTON", caption, style, rect, parent, id);
}

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK, 0, 0)); }

// Changes this button alone: checking a radio button this way does not clear the others in its
// group.
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0); }

// The check state shares this value with the pushed and focus bits, so mask it before comparing.
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE, 0, 0)); }

// Changes only the pressed look; no click is reported to the parent.
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight), 0); }

UINT CButton::GetButtonStyle() const {
  // The BS_ styles occupy the low word of the window style; the mask drops the WS_ bits above
  // them.
  return static_cast<UINT>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & 0xFFFF;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
  SendMessage(BM_SETSTYLE, style, MAKELPARAM(redraw, 0));
}

// Paints nothing by default, so an owner-drawn button needs a derived class that overrides this.
void CButton::DrawItem(DRAWITEMSTRUCT*) {}

// The parent's WM_DRAWITEM arrives here and is turned into the virtual DrawItem call; other
// messages go on to CWnd. The item structure is valid only while the message is handled, so
// DrawItem must not keep the pointer.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  if (result != nullptr) *result = TRUE;
  return TRUE;
}

// Edits.

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"EDIT", nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // EM_SETSEL leaves the scroll position alone, hence the separate message to bring the caret into
  // view.
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
  if (!noScroll) SendMessage(EM_SCROLLCARET, 0, 0);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0;
  DWORD e = 0;
  // The positions are fetched through pointers because the message's return value packs them into
  // 16 bits each, too few for text beyond 65535 characters.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

// With nothing selected, the text is inserted at the caret.
void CEdit::ReplaceSel(const std::wstring& text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text.c_str()));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
  return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0));
}

// Restricts what the user can type, not text set by the program. 0 selects the control's own
// maximum instead of forbidding input.
void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0); }

// Statics.

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"STATIC", text, style, rect, parent, id);
}

// Returns the bitmap shown before, or null. Neither bitmap is deleted here, so ownership remains
// the caller's concern.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(
      SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

// Combo boxes.

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"COMBOBOX", nullptr, style, rect, parent, id);
}

// In a sorted box the new item need not be last, so use the returned index for SetItemData.
int CComboBox::AddString(const std::wstring& text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Index -1 appends, and the list is not sorted even if the box has the sort style.
int CComboBox::InsertString(int index, const std::wstring& text) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}

// Returns the number of items left, or CB_ERR for a bad index. Later items move down by one.
int CComboBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }

int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0)); }

int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0)); }

// The parent gets no CBN_SELCHANGE for a selection made this way.
int CComboBox::SetCurSel(int index) {
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int CComboBox::GetLBTextLen(int index) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
}

// The reported length leaves out the terminator, hence the extra element: "Rock" needs a buffer of
// 5. The string is built from the count actually copied, because the length reported beforehand
// may be larger than the text.
std::wstring CComboBox::GetLBText(int index) const {
  const int length = GetLBTextLen(index);
  if (length == CB_ERR || length < 0) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = static_cast<int>(
      SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())));
  if (copied == CB_ERR || copied < 0) return std::wstring();
  return std::wstring(buffer.data(), static_cast<std::size_t>(copied));
}

// Matches whole items without regard to case. The search begins after startAfter and wraps round
// to the start; -1 searches from the first item.
int CComboBox::FindStringExact(int startAfter, const std::wstring& text) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter),
                                         reinterpret_cast<LPARAM>(text.c_str())));
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(
      SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

// An invalid index yields CB_ERR widened to all one bits, which cannot be told from an item that
// stores that value.
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Sliders (track bars).

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  // The first message suppresses redrawing, so the slider is repainted at most once, after both
  // ends are set.
  SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
  SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), maximum);
}

int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN, 0, 0)); }

int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX, 0, 0)); }

// Moves the thumb and redraws, but sends the parent no scroll message.
void CSliderCtrl::SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }

int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS, 0, 0)); }

int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }

// The rectangle is in the slider's own client coordinates.
void CSliderCtrl::GetThumbRect(RECT* rect) const {
  SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CSliderCtrl::GetChannelRect(RECT* rect) const {
  SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect));
}

// Progress bars.

void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }

// Takes full 32-bit bounds, whereas SetRange packs both into one parameter as 16-bit values; an
// upper bound of 100000 needs this one.
void CProgressCtrl::SetRange32(int lower, int upper) {
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range{};
  // The message's return value carries just one of the limits, so both are read from the
  // structure.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}

int CProgressCtrl::SetPos(int position) {
  return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0));
}

int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS, 0, 0)); }

// Returns the position before the move, as StepIt does.
int CProgressCtrl::OffsetPos(int delta) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta), 0));
}

int CProgressCtrl::SetStep(int step) {
  return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0));
}

// Advances by the SetStep amount and starts again from the lower end when it passes the upper one.
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT, 0, 0)); }

// Tool tips.

namespace {

// The record of a control tool as every version of the tip control reads it.
TTTOOLINFOW ToolFor(HWND owner, HWND tool) {
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip control see the tool's
  // mouse messages without RelayEvent. The V2 size leaves out the last member, as older tip
  // controls reject a larger structure.
  TTTOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // A tip is a popup, so parent is its owner and may be null. Position and size are left to the
  // control.
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent != nullptr ? parent->m_hWnd : nullptr, nullptr);
}

// The tool's parent becomes the owner, or the tool itself when it has none. Fails if the tool has
// no window yet.
BOOL CToolTipCtrl::AddTool(CWnd* tool, const std::wstring& text) {
  if (tool == nullptr || tool->m_hWnd == nullptr) return FALSE;
  HWND owner = ::GetParent(tool->m_hWnd);
  TTTOOLINFOW info = ToolFor(owner != nullptr ? owner : tool->m_hWnd, tool->m_hWnd);
  std::wstring copy = text;  // the control copies the text; it only wants a writable pointer
  info.lpszText = copy.data();
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(const std::wstring& text, CWnd* tool) {
  if (tool == nullptr || tool->m_hWnd == nullptr) return;
  HWND owner = ::GetParent(tool->m_hWnd);
  // Must produce the same owner and tool pair as AddTool, because the tip control looks the tool
  // up by it.
  TTTOOLINFOW info = ToolFor(owner != nullptr ? owner : tool->m_hWnd, tool->m_hWnd);
  std::wstring copy = text;
  info.lpszText = copy.data();
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetDelayTime(UINT delayMs) {
  // From one value of 500 ms follow an initial delay of 500, a reshow delay of 100 and a display
  // time of 5000.
  SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delayMs));
}

// which is a TTDT_ code; a delay of -1 restores that delay's default.
void CToolTipCtrl::SetDelayTime(DWORD which, int delayMs) {
  SendMessage(TTM_SETDELAYTIME, which, static_cast<LPARAM>(delayMs));
}

void CToolTipCtrl::SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color, 0); }

void CToolTipCtrl::SetTipBkColor(COLORREF color) { SendMessage(TTM_SETTIPBKCOLOR, color, 0); }

// Switching tips off keeps the registered tools, so they work again once it is switched on.
void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate), 0); }

void CToolTipCtrl::RelayEvent(MSG* msg) {
  // The check lets a message loop call this before the tip window exists.
  if (m_hWnd != nullptr) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT, 0, 0)); }
