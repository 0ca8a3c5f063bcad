// CFileDialog: the common open and save dialogs, through a replaceable hook so that tests can
// pick a file (or cancel) without a modal box.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CWnd;

class CFileDialog {
 public:
  // The filter takes the form "Description|pattern|Description|pattern||" ('|' separates).
  explicit CFileDialog(BOOL openFileDialog, const wchar_t* defaultExt = nullptr, const wchar_t* fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                       CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK with a chosen path, IDCANCEL when cancelled or when the path does not fit
  // m_ofn.nMaxFile characters (its terminating null included).
  INT_PTR DoModal();

  std::wstring GetPathName() const;
  std::wstring GetFileName() const;   // name and extension
  std::wstring GetFileExt() const;    // extension without its dot
  std::wstring GetFileTitle() const;  // name without extension

  bool IsOpenDialog() const { return m_open; }
  const std::wstring& DefaultExt() const { return m_defaultExt; }
  const std::wstring& InitialName() const { return m_initialName; }
  // The filter as given to the constructor.
  const std::wstring& Filter() const { return m_filterText; }

  // Settings of the dialog; DoModal sets the buffer and string pointers itself, and
  // nMaxFile may be lowered (or raised) before DoModal.
  OPENFILENAMEW m_ofn{};

 private:
  bool m_open;
  std::wstring m_defaultExt;
  std::wstring m_initialName;
  std::wstring m_filterText;
  std::wstring m_filter;  // with nulls in place of '|'
  std::vector<wchar_t> m_file;
  std::wstring m_path;
};

// Answers a dialog in place of the user: a path, or nothing for Cancel. Process-wide; an empty
// function brings the real dialogs back.
using FileDialogHook = std::function<std::optional<std::wstring>(const CFileDialog&)>;
void SetFileDialogHook(FileDialogHook hook);
