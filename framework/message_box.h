// Message boxes of the framework, through a replaceable hook so that tests can read the text
// and answer without a modal box.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Returns the button the box would have returned (IDOK, IDYES, ...).
using MessageBoxHook = std::function<int(const std::wstring& text, const std::wstring& caption, UINT type)>;
// Installs the hook for the whole process; an empty function brings the real boxes back.
void SetMessageBoxHook(MessageBoxHook hook);

// A box with the application's name as caption, owned by the main window's active pop-up.
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

// The box itself (or the hook): MessageBoxW with the given owner, which may be null.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
