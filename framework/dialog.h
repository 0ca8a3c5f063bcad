// Dialogs from dialog templates of the program's resources. DoModal runs the framework's own
// modal loop (so that PreTranslateMessage sees every message); Create makes a modeless one.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/data_exchange.h"
#include "framework/wnd.h"

class CDialog : public CWnd {
 public:
  CDialog() = default;
  // A null parent makes the application's main window the owner of a modal dialog.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
  ~CDialog() override;

  // Runs the dialog modally: the owner is disabled until it ends. Returns the EndDialog result,
  // or -1 when the template is missing or the dialog could not be created.
  virtual INT_PTR DoModal();
  // A modeless dialog, owned by this object (destroyed with it, or by DestroyWindow).
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // The same from a template in memory, laid out as a dialog template resource; the template
  // is read during the call only.
  BOOL CreateIndirect(const void* dialogTemplate, CWnd* parent = nullptr);

  // Called once the controls exist. The base exchanges the data toward the controls and
  // returns TRUE, which gives the first tab stop the focus.
  virtual BOOL OnInitDialog();
  // Ends a modal dialog with the result (after the handler that calls it returns); hides a
  // modeless one.
  void EndDialog(int result);
  // IDOK: UpdateData(TRUE), then EndDialog(IDOK) unless the exchange failed.
  virtual void OnOK();
  // IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnCancel();

  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* dx);

  // Keyboard and mouse messages of the dialog and its controls go to the dialog manager
  // (IsDialogMessage: Tab, Enter, Esc, mnemonics).
  BOOL PreTranslateMessage(MSG* msg) override;

  // The dialog that has run DoModal longest among those still running on this thread.
  static CDialog* OutermostModalDialog();

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  LRESULT HandleInitDialog(WPARAM, LPARAM);
  HWND CreateFromTemplate(UINT templateId, HWND owner);
  HWND CreateFromMemory(const void* dialogTemplate, HWND owner);

  UINT m_templateId = 0;
  CWnd* m_parent = nullptr;
  bool m_modal = false;
  bool m_endRequested = false;
  INT_PTR m_result = -1;
};

// Plain CDialog; the derived classes of the program name it as their base.
class CDialogEx : public CDialog {
 public:
  using CDialog::CDialog;
};

// Called inside DoModal once the dialog is initialised and shown, before the modal loop; a
// test can look at the dialog, send it commands and end it. Process-wide; empty removes it.
using ModalDialogHook = std::function<void(CDialog&)>;
void SetModalDialogHook(ModalDialogHook hook);
