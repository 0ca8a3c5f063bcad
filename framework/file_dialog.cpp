/*
 * Shows the common open or save dialog and splits the chosen path into name, extension and title.
 * The constructor prepares the settings, which callers may adjust until DoModal. DoModal then asks
 * the hook, if one is set, or else the system dialog, and stores the path that the getters read.
 */
#include "framework/file_dialog.h"

#include <algorithm>

#include "framework/wnd.h"

namespace {

FileDialogHook& HookSlot() {
  static FileDialogHook hook;
  return hook;
}

constexpr std::size_t kDefaultMaxFile = MAX_PATH;

std::wstring NameOf(const std::wstring& path) {
  // Accepts both separators; a path ending in one yields an empty name.
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) { HookSlot() = std::move(hook); }

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExt, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
    : m_open(openFileDialog != FALSE),
      m_defaultExt(defaultExt != nullptr ? defaultExt : L""),
      m_initialName(fileName != nullptr ? fileName : L""),
      m_filterText(filter != nullptr ? filter : L"") {
  m_filter = m_filterText;
  std::replace(m_filter.begin(), m_filter.end(), L'|', L'\0');
  // This null and the one c_str adds close the list even when the filter lacks its final bars.
  if (!m_filter.empty()) m_filter.push_back(L'\0');  // a double null ends the list
  m_ofn.lStructSize = sizeof(m_ofn);
  // Read once here, so the parent needs its window before this object is built.
  m_ofn.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.nMaxFile = static_cast<DWORD>(kDefaultMaxFile);
}

INT_PTR CFileDialog::DoModal() {
  // A cancelled run thus leaves no path from an earlier one.
  m_path.clear();
  // At least one character, so that capacity - 1 below cannot wrap around.
  const std::size_t capacity = std::max<std::size_t>(m_ofn.nMaxFile, 1);
  m_file.assign(capacity, L'\0');
  // A longer initial name is cut; the zero fill keeps the buffer terminated.
  std::copy_n(m_initialName.begin(), std::min(m_initialName.size(), capacity - 1), m_file.begin());

  if (const FileDialogHook& hook = HookSlot()) {
    const std::optional<std::wstring> chosen = hook(*this);
    // The hook's answer meets the same limit as the real buffer: at capacity 260 a path of 259
    // characters fits, and one of 260 counts as cancelled.
    if (!chosen || chosen->empty() || chosen->size() + 1 > capacity) return IDCANCEL;
    m_path = *chosen;
    return IDOK;
  }

  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = static_cast<DWORD>(capacity);
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
  const BOOL ok = m_open ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  // The pointers lead into this object's own buffers, so they are set for the call and cleared
  // after it.
  m_ofn.lpstrFile = nullptr;
  m_ofn.lpstrFilter = nullptr;
  m_ofn.lpstrDefExt = nullptr;
  // Cancelling and a dialog error look the same to the caller.
  if (!ok) return IDCANCEL;
  m_path.assign(m_file.data());
  return IDOK;
}

std::wstring CFileDialog::GetPathName() const { return m_path; }

std::wstring CFileDialog::GetFileName() const { return NameOf(m_path); }

std::wstring CFileDialog::GetFileExt() const {
  const std::wstring name = NameOf(m_path);
  // Searching the name alone ignores dots in folders: "v1.2\readme" has no extension, while
  // "a.tar.gz" gives "gz".
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring CFileDialog::GetFileTitle() const {
  const std::wstring name = NameOf(m_path);
  const std::size_t dot = name.find_last_of(L'.');
  // Only the last extension goes, so "a.tar.gz" gives "a.tar"; a name without a dot is returned
  // whole.
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}
