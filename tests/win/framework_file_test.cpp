/*
 * Checks CFile against real files in the temporary directory, and CFileDialog through a hook that
 * answers in place of the user. A CFile is closed by leaving its block before the same path is
 * opened again, since sharing is exclusive unless asked otherwise, and the fixture deletes its
 * file after the test body. The fault hook and the dialog hook are installed through free
 * functions and capture locals by reference, so they are cleared before they could be called with
 * those locals gone.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/file.h"
#include "framework/file_dialog.h"

namespace {

// GetTempPathW ends the directory with a backslash, so the name can follow directly.
std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// A file of this test's own, named for the test and the process, so that tests run side by side
// (ctest -j, repeated runs) never share one. The Chinese part keeps the wide paths honest.
std::wstring OwnTempPath() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name = L"framework_file_test_场景_";
  // A test name is a C++ identifier, in plain ASCII here, so widening it character by character
  // loses nothing.
  for (const char* c = test->name(); *c != '\0'; ++c) name.push_back(static_cast<wchar_t>(*c));
  name += L"_" + std::to_wstring(::GetCurrentProcessId()) + L".bin";
  return TempPath(name.c_str());
}

class FileTest : public ::testing::Test {
 protected:
  // By now the locals of the test body have closed their files; an exclusive handle still open
  // would keep the file from being deleted.
  void TearDown() override { ::DeleteFileW(path.c_str()); }
  const std::wstring path = OwnTempPath();
};

TEST_F(FileTest, WrittenBytesReadBackWhole) {
  std::vector<std::uint8_t> data(704);
  // Multiples of 7 kept to 8 bits: byte 37 is 259 - 256 = 3. Bytes that are shifted or swapped
  // with a neighbour show up in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(file.Write(data.data(), static_cast<UINT>(data.size())));
    EXPECT_EQ(file.GetLength(), data.size());
  }
  CFile file;
  ASSERT_TRUE(file.Open(path, CFile::modeRead));
  EXPECT_EQ(file.GetLength(), 704u);
  std::vector<std::uint8_t> back(800, 0xEE);
  EXPECT_EQ(file.Read(back.data(), 800), 704u) << "a short read at the end";
  back.resize(704);
  EXPECT_EQ(back, data);
  EXPECT_EQ(file.Read(back.data(), 10), 0u);
  file.SeekToBegin();
  EXPECT_EQ(file.Read(back.data(), 10), 10u);
  // Seek counts from the end and returns the new position from the start: 704 - 4 = 700.
  EXPECT_EQ(file.Seek(-4, CFile::end), 700u);
}

TEST_F(FileTest, CreationEmptiesUnlessToldToKeep) {
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(file.Write(bytes, 8));
  }
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 8u);
  }
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 0u);
  }
}

TEST_F(FileTest, FailuresAreReportedNotThrown) {
  CFile file;
  EXPECT_FALSE(file.Open(TempPath(L"framework_no_such_file.bin"), CFile::modeRead));
  EXPECT_FALSE(file.IsOpen());
  std::uint8_t byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_FALSE(file.Write(&byte, 1));
  EXPECT_EQ(file.GetLength(), 0u);

  ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
  CFile second;
  EXPECT_FALSE(second.Open(path, CFile::modeRead)) << "the default sharing is exclusive";
  EXPECT_EQ(file.Read(&byte, 1), 0u) << "not opened for reading";
  file.Close();
  EXPECT_TRUE(second.Open(path, CFile::modeRead | CFile::shareDenyNone));
}

// Gives an empty vector for a file that cannot be opened or read whole, and also for a file of
// length 0, so callers cannot tell these apart.
std::vector<std::uint8_t> ReadWhole(const std::wstring& path) {
  CFile file;
  std::vector<std::uint8_t> bytes;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return bytes;
  bytes.resize(static_cast<std::size_t>(file.GetLength()));
  if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) bytes.clear();
  return bytes;
}

bool WriteWhole(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  CFile file;
  return file.Open(path, CFile::modeCreate | CFile::modeWrite) && file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

TEST_F(FileTest, ReplaceMovesAFileOverAnother) {
  // TearDown deletes path alone; the second file goes because Replace moves it.
  const std::wstring source = path + L".new";
  ASSERT_TRUE(WriteWhole(path, {1, 2, 3}));
  ASSERT_TRUE(WriteWhole(source, {4, 5, 6, 7}));
  EXPECT_TRUE(CFile::Replace(source, path));
  EXPECT_EQ(ReadWhole(path), (std::vector<std::uint8_t>{4, 5, 6, 7}));
  EXPECT_EQ(::GetFileAttributesW(source.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(CFile::Replace(source, path)) << "nothing left to move";
  EXPECT_EQ(ReadWhole(path), (std::vector<std::uint8_t>{4, 5, 6, 7}));
}

TEST_F(FileTest, TheFaultHookFailsWritesHalfwayAndReplacementsBeforeTheyMove) {
  const std::wstring source = path + L".new";
  std::vector<std::pair<FileStep, std::wstring>> asked;
  // True asks for the step to fail. Opening and reading do not ask, which leaves three entries in
  // asked: the write to source, the write to path and the replacement.
  SetFileFaultHook([&](FileStep step, const std::wstring& p) {
    asked.emplace_back(step, p);
    return true;
  });
  {
    CFile file;
    ASSERT_TRUE(file.Open(source, CFile::modeCreate | CFile::modeWrite));
    const std::vector<std::uint8_t> data = {10, 11, 12, 13, 14, 15};
    EXPECT_FALSE(file.Write(data.data(), static_cast<UINT>(data.size())));
  }
  EXPECT_EQ(ReadWhole(source), (std::vector<std::uint8_t>{10, 11, 12})) << "half the bytes, then the fault";
  // Half of two bytes is one, so path holds {1} although the call fails.
  EXPECT_FALSE(WriteWhole(path, {1, 2}));
  EXPECT_FALSE(CFile::Replace(source, path));
  // Cleared within the test, as the hook refers to the local vector asked.
  SetFileFaultHook(nullptr);
  EXPECT_EQ(ReadWhole(source), (std::vector<std::uint8_t>{10, 11, 12}));
  EXPECT_EQ(ReadWhole(path), (std::vector<std::uint8_t>{1})) << "the replacement moved nothing";
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].first, FileStep::Write);
  EXPECT_EQ(asked[0].second, source);
  EXPECT_EQ(asked[2].first, FileStep::Replace);
  EXPECT_EQ(asked[2].second, source);
  ::DeleteFileW(source.c_str());
}

// File dialogs answered by the hook.
class FileDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFileDialogHook(nullptr); }
};

TEST_F(FileDialogTest, ThePathSplitsIntoNameTitleAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* title;
    const wchar_t* ext;
  };
  // The title and the extension part at the last dot of the name: archive.tar.gz gives archive.tar
  // and gz. The dot in the directory a.b does not count, so noext has no extension.
  const Case cases[] = {
      {L"C:\\scenes\\live.qx", L"live.qx", L"live", L"qx"},
      {L"C:\\fw\\QX902_v2.bin", L"QX902_v2.bin", L"QX902_v2", L"bin"},
      {L"C:\\a.b\\noext", L"noext", L"noext", L""},
      {L"D:\\x\\archive.tar.gz", L"archive.tar.gz", L"archive.tar", L"gz"},
  };
  for (const Case& c : cases) {
    SetFileDialogHook([&](const CFileDialog&) { return std::optional<std::wstring>(c.path); });
    CFileDialog dialog(TRUE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), c.path);
    EXPECT_EQ(dialog.GetFileName(), c.name);
    EXPECT_EQ(dialog.GetFileTitle(), c.title);
    EXPECT_EQ(dialog.GetFileExt(), c.ext);
  }
}

TEST_F(FileDialogTest, CancelAndPathsLongerThanTheBufferGiveNothing) {
  std::wstring answer;
  bool cancel = false;
  SetFileDialogHook([&](const CFileDialog&) -> std::optional<std::wstring> {
    if (cancel) return std::nullopt;
    return answer;
  });
  struct Case {
    bool cancel;
    std::size_t length;  // of the answered path
    INT_PTR result;
  };
  const Case cases[] = {{true, 10, IDCANCEL}, {false, 99, IDOK}, {false, 100, IDCANCEL}};
  for (const Case& c : cases) {
    cancel = c.cancel;
    // The drive, colon and backslash count as three characters of the length. The buffer of 100
    // has to hold the terminating null too, so 99 characters fit and 100 end as a cancelled dialog
    // with an empty path.
    answer = L"C:\\" + std::wstring(c.length - 3, L'x');
    CFileDialog dialog(FALSE, nullptr, nullptr, 6);
    dialog.m_ofn.nMaxFile = 100;
    EXPECT_EQ(dialog.DoModal(), c.result) << c.length;
    EXPECT_EQ(dialog.GetPathName(), c.result == IDOK ? answer : L"");
  }
}

TEST_F(FileDialogTest, TheHookSeesHowTheDialogWasAskedFor) {
  bool open = false;
  std::wstring ext;
  std::wstring name;
  std::wstring filter;
  DWORD flags = 0;
  SetFileDialogHook([&](const CFileDialog& d) {
    open = d.IsOpenDialog();
    ext = d.DefaultExt();
    name = d.InitialName();
    filter = d.Filter();
    flags = d.m_ofn.Flags;
    return std::optional<std::wstring>();
  });
  CFileDialog dialog(TRUE, L"BIN", L"*.bin", 6, L"Bin Files (*.bin) |*.bin ||");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_EQ(ext, L"BIN");
  EXPECT_EQ(name, L"*.bin");
  EXPECT_EQ(filter, L"Bin Files (*.bin) |*.bin ||");
  // Masked, as the dialog may set further flags of its own.
  EXPECT_EQ(flags & 6u, 6u);
}

}  // namespace
