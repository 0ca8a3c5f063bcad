/*
 * Reads, writes, seeks and replaces files through Win32 handles. Open translates the flag word
 * into CreateFile arguments and stores handle and path together; Close drops both, and the other
 * member operations first check that a handle is held. Write and Replace consult a process-wide
 * hook before touching the disk, so that tests can provoke failures.
 */
#include "framework/file.h"

namespace {

FileFaultHook& FaultHookSlot() {
  static FileFaultHook hook;
  return hook;
}

bool FaultAt(FileStep step, const std::wstring& path) {
  const FileFaultHook& hook = FaultHookSlot();
  // With no hook installed nothing is made to fail.
  return hook && hook(step, path);
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) { FaultHookSlot() = std::move(hook); }

BOOL CFile::Open(const std::wstring& path, UINT flags) {
  // The previous file is closed first, so a failed Open leaves the object closed rather than on
  // the old file.
  Close();
  DWORD access = 0;
  // The low four bits hold the access mode; a value such as 3 matches no mode and is refused.
  switch (flags & 0x000F) {
    case modeRead:
      access = GENERIC_READ;
      break;
    case modeWrite:
      access = GENERIC_WRITE;
      break;
    case modeReadWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return FALSE;
  }
  DWORD share = 0;
  // These flags name what is denied, the Win32 ones what is allowed, so denying writes means
  // sharing reads.
  switch (flags & 0x00F0) {
    case shareExclusive:
      share = 0;
      break;
    case shareDenyWrite:
      share = FILE_SHARE_READ;
      break;
    case shareDenyRead:
      share = FILE_SHARE_WRITE;
      break;
    case shareDenyNone:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    default:
      return FALSE;
  }
  DWORD disposition = OPEN_EXISTING;
  // For example 0x0111 is modeCreate, shareDenyWrite and modeWrite: write access, shared reading
  // and CREATE_ALWAYS. modeNoTruncate without modeCreate changes nothing.
  if ((flags & modeCreate) != 0) disposition = (flags & modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;

  UniqueHandle handle(::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.Valid()) return FALSE;
  m_handle = std::move(handle);
  m_path = path;
  return TRUE;
}

void CFile::Close() {
  m_handle.Reset();
  m_path.clear();
}

UINT CFile::Read(void* buffer, UINT count) {
  if (!IsOpen() || count == 0) return 0;
  DWORD got = 0;
  if (!::ReadFile(m_handle.Get(), buffer, count, &got, nullptr)) return 0;
  return got;
}

bool CFile::Write(const void* buffer, UINT count) {
  if (!IsOpen()) return false;
  const auto* bytes = static_cast<const BYTE*>(buffer);
  // Asked once per call, not per chunk. A simulated failure with 7 bytes puts down 3.
  if (FaultAt(FileStep::Write, m_path)) {
    DWORD written = 0;
    ::WriteFile(m_handle.Get(), bytes, count / 2, &written, nullptr);
    ::SetLastError(ERROR_DISK_FULL);
    return false;
  }
  while (count > 0) {
    DWORD written = 0;
    // A successful call that wrote nothing counts as failure, otherwise the loop would not end.
    // After 60 of 100 bytes, the next pass writes the remaining 40.
    if (!::WriteFile(m_handle.Get(), bytes, count, &written, nullptr) || written == 0) return false;
    bytes += written;
    count -= written;
  }
  return true;
}

std::uint64_t CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !::GetFileSizeEx(m_handle.Get(), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint64_t CFile::Seek(std::int64_t offset, UINT from) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  // The origin values equal the Win32 constants and pass through unchanged: -4 from the end of a
  // 10-byte file gives 6.
  if (!IsOpen() || !::SetFilePointerEx(m_handle.Get(), distance, &position, from)) return UINT64_MAX;
  return static_cast<std::uint64_t>(position.QuadPart);
}

// Close the source first: Open does not share delete access, so a file still held by a CFile
// cannot be moved.
bool CFile::Replace(const std::wstring& source, const std::wstring& target) {
  if (FaultAt(FileStep::Replace, source)) {
    ::SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  // Copying is not allowed as a fallback, so a target on another volume makes this fail.
  return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
