// CFile: a file opened through the wide API, closed with the object. Errors are results, not
// exceptions: Open and Write report failure, Read the bytes it got.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/unique_handle.h"

class CFile {
 public:
  // Open flags: one access mode, optionally one sharing mode and the creation flags.
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareExclusive = 0x0000,  // the default: nobody else may open the file meanwhile
    shareDenyWrite = 0x0010,
    shareDenyRead = 0x0020,
    shareDenyNone = 0x0030,
    modeCreate = 0x0100,      // create the file, emptying one that exists
    modeNoTruncate = 0x0200,  // with modeCreate: keep an existing file's contents
    typeBinary = 0x0000,      // files are always binary
  };
  enum SeekPosition : UINT { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  BOOL Open(const std::wstring& path, UINT flags);
  void Close();
  bool IsOpen() const { return m_handle.Valid(); }
  const std::wstring& GetFilePath() const { return m_path; }

  // Bytes read: fewer than count at the end of the file, 0 at its end or on an error.
  UINT Read(void* buffer, UINT count);
  // Writes all count bytes, or returns false.
  bool Write(const void* buffer, UINT count);
  // Moves the file source over target, replacing a file there, once its data is on the disk;
  // false, and nothing moved, when that cannot be done.
  static bool Replace(const std::wstring& source, const std::wstring& target);
  // The file's size in bytes (0 when not open).
  std::uint64_t GetLength() const;
  // The new position, or UINT64_MAX when the seek failed.
  std::uint64_t Seek(std::int64_t offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  std::uint64_t SeekToEnd() { return Seek(0, end); }

 private:
  UniqueHandle m_handle;
  std::wstring m_path;
};

// Test hook: file operations failing as a full disk or a file held open elsewhere make them
// fail. Asked before each write and each replacement with the file's path (the replacement's
// source); true makes the operation fail: a write after putting down half of its bytes, a
// replacement before it moves anything. Process-wide; an empty function removes it.
enum class FileStep { Write, Replace };
using FileFaultHook = std::function<bool(FileStep step, const std::wstring& path)>;
void SetFileFaultHook(FileFaultHook hook);
