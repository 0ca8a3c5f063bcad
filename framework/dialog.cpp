/*
 * Creates dialogs from resource or in-memory templates and runs them modeless or in a modal loop.
 * Both ways meet in CreateFromMemory, and the window's messages then reach the handlers through
 * the message map. WM_INITDIALOG leads to OnInitDialog, which fills the controls, while IDOK and
 * IDCANCEL lead to EndDialog. For a modal dialog EndDialog only stores the result and raises a
 * flag; DoModal sees the flag once the current message is done, then restores the owner and
 * destroys the window. A per-thread list records the running modal dialogs, and the test hook is
 * shared by the process.
 */
#include "framework/dialog.h"

#include <algorithm>
#include <vector>

#include "framework/message_entries.h"
#include "framework/win_app.h"

namespace {

ModalDialogHook& ModalHookSlot() {
  // Built on first use, so a hook can be set even during static initialisation elsewhere.
  static ModalDialogHook hook;
  return hook;
}

// The dialogs running DoModal on this thread, outermost first.
thread_local std::vector<CDialog*> t_modalDialogs;

// Every message of our dialogs goes through the window's subclass; the dialog procedure itself
// leaves everything to the dialog manager's default processing.
INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A dialog without a parent is owned by the main window's top-level window, if there is one.
HWND OwnerFor(CWnd* parent, const CWnd* self) {
  CWnd* candidate = parent != nullptr ? parent : AfxGetMainWnd();
  // A dialog that is itself the main window must not become its own owner.
  if (candidate == nullptr || candidate == self || !::IsWindow(candidate->m_hWnd)) return nullptr;
  // Owners are top-level windows: for a parent that is a button inside a frame, this yields the
  // frame.
  HWND root = ::GetAncestor(candidate->m_hWnd, GA_ROOT);
  return root != nullptr ? root : candidate->m_hWnd;
}

}  // namespace

void SetModalDialogHook(ModalDialogHook hook) { ModalHookSlot() = std::move(hook); }

CDialog::~CDialog() {
  // Destroys the window only while the handle still maps to this object. Overrides in derived
  // classes no longer run here, because the derived part is already gone.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
}

CDialog* CDialog::OutermostModalDialog() { return t_modalDialogs.empty() ? nullptr : t_modalDialogs.front(); }

HWND CDialog::CreateFromTemplate(UINT templateId, HWND owner) {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = ::LoadResource(instance, found);
  const void* dialogTemplate = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  return CreateFromMemory(dialogTemplate, owner);
}

HWND CDialog::CreateFromMemory(const void* dialogTemplate, HWND owner) {
  if (dialogTemplate == nullptr) return nullptr;
  // Modal dialogs are created this way too, since DoModal brings its own loop. WM_INITDIALOG is
  // sent during the call, so OnInitDialog has run before it returns.
  return CreateAttached([&] {
    return ::CreateDialogIndirectParamW(AfxGetResourceHandle(), static_cast<const DLGTEMPLATE*>(dialogTemplate),
                                        owner, &PassiveDialogProc, 0);
  });
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  // One object holds one window at a time; a second creation is refused while the first exists.
  if (m_hWnd != nullptr) return FALSE;
  m_templateId = templateId;
  m_parent = parent;
  m_modal = false;
  m_endRequested = false;
  return CreateFromTemplate(templateId, OwnerFor(parent, this)) != nullptr;
}

BOOL CDialog::CreateIndirect(const void* dialogTemplate, CWnd* parent) {
  if (m_hWnd != nullptr) return FALSE;
  // No resource id belongs to this dialog, so one left from an earlier Create is dropped.
  m_templateId = 0;
  m_parent = parent;
  m_modal = false;
  m_endRequested = false;
  return CreateFromMemory(dialogTemplate, OwnerFor(parent, this)) != nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  HWND owner = OwnerFor(m_parent, this);
  // Only an owner that was enabled is disabled and later enabled again. In a nested dialog whose
  // owner an outer DoModal had already disabled, the owner therefore stays disabled when the inner
  // one ends.
  const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);

  m_modal = true;
  m_endRequested = false;
  // Stays -1 if creation fails or the window is destroyed without EndDialog.
  m_result = -1;
  // Listed before creation, so OutermostModalDialog already counts this dialog during
  // OnInitDialog.
  t_modalDialogs.push_back(this);

  if (CreateFromTemplate(m_templateId, owner) != nullptr) {
    // Shows a dialog whose template lacks WS_VISIBLE, unless OnInitDialog has already ended it.
    if (!m_endRequested && m_hWnd != nullptr && (GetStyle() & WS_VISIBLE) == 0) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (!m_endRequested && m_hWnd != nullptr) {
      if (const ModalDialogHook& hook = ModalHookSlot()) hook(*this);
    }
    // Tested after each message, so the handler that called EndDialog finishes first. A window
    // destroyed by other means ends the loop too.
    while (!m_endRequested && m_hWnd != nullptr) {
      int quitCode = 0;
      const PumpResult pumped = PumpOneMessage(quitCode);
      if (pumped == PUMP_QUIT) {
        // Leave the quit request for the loop outside this one.
        ::PostQuitMessage(quitCode);
        m_result = -1;
        break;
      }
      if (pumped == PUMP_FAILED) {
        m_result = -1;
        break;
      }
    }
    if (m_hWnd != nullptr) {
      // Hidden before the owner comes back, so that activation goes to the owner.
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }

  // The owner must be enabled before the dialog is destroyed; a disabled window cannot take the
  // activation, which would then go to some other window.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  if (owner != nullptr && m_hWnd != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
  t_modalDialogs.erase(std::remove(t_modalDialogs.begin(), t_modalDialogs.end(), this), t_modalDialogs.end());
  m_modal = false;
  return m_result;
}

// The modal window survives this call, so the calling handler may still use its controls. A
// modeless window is only hidden and can be shown again.
void CDialog::EndDialog(int result) {
  m_result = result;
  if (m_modal) {
    m_endRequested = true;
    // Wakes the modal loop when this runs inside a message sent from another thread.
    if (m_hWnd != nullptr) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
  } else if (m_hWnd != nullptr) {
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open for the user to correct the input.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  // The exchange functions report through dx, so its failure flag is read only after the whole
  // list has run.
  DoDataExchange(&dx);
  return dx.Failed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (m_hWnd == nullptr) return FALSE;
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  // Input for windows outside this dialog is left alone; a key press in one of its edit controls
  // passes through IsChild.
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
  // TRUE means the dialog manager has dealt with the message, so it must not be dispatched again.
  return ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

const MessageMap& CDialog::GetThisMessageMap() {
  // OnInitDialog, OnOK and OnCancel are virtual, so an override in a derived class is reached
  // through these entries without one of its own.
  static const MessageMap map(&CWnd::GetThisMessageMap(), {
                                                              On::Message(WM_INITDIALOG, &CDialog::HandleInitDialog),
                                                              On::Command(IDOK, &CDialog::OnOK),
                                                              On::Command(IDCANCEL, &CDialog::OnCancel),
                                                          });
  return map;
}

const MessageMap& CDialog::GetMessageMap() const { return GetThisMessageMap(); }
