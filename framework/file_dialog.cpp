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
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) { HookSlot() = std::move(hook); }

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExt, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
    : open_(openFileDialog != FALSE),
      default_ext_(defaultExt != nullptr ? defaultExt : L""),
      initial_name_(fileName != nullptr ? fileName : L""),
      filter_text_(filter != nullptr ? filter : L"") {
  filter_ = filter_text_;
  std::replace(filter_.begin(), filter_.end(), L'|', L'\0');
  if (!filter_.empty()) filter_.push_back(L'\0');  // a double null ends the list
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.nMaxFile = static_cast<DWORD>(kDefaultMaxFile);
}

INT_PTR CFileDialog::DoModal() {
  path_.clear();
  const std::size_t capacity = std::max<std::size_t>(m_ofn.nMaxFile, 1);
  file_.assign(capacity, L'\0');
  std::copy_n(initial_name_.begin(), std::min(initial_name_.size(), capacity - 1), file_.begin());

  if (const FileDialogHook& hook = HookSlot()) {
    const std::optional<std::wstring> chosen = hook(*this);
    if (!chosen || chosen->empty() || chosen->size() + 1 > capacity) return IDCANCEL;
    path_ = *chosen;
    return IDOK;
  }

  m_ofn.lpstrFile = file_.data();
  m_ofn.nMaxFile = static_cast<DWORD>(capacity);
  m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  m_ofn.lpstrDefExt = default_ext_.empty() ? nullptr : default_ext_.c_str();
  const BOOL ok = open_ ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  m_ofn.lpstrFile = nullptr;
  m_ofn.lpstrFilter = nullptr;
  m_ofn.lpstrDefExt = nullptr;
  if (!ok) return IDCANCEL;
  path_.assign(file_.data());
  return IDOK;
}

std::wstring CFileDialog::GetPathName() const { return path_; }

std::wstring CFileDialog::GetFileName() const { return NameOf(path_); }

std::wstring CFileDialog::GetFileExt() const {
  const std::wstring name = NameOf(path_);
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring CFileDialog::GetFileTitle() const {
  const std::wstring name = NameOf(path_);
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}
