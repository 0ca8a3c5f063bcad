// Each owner of the system's handles against the system: what its opening call gives on failure
// makes an empty owner, and handles opened and dropped again and again leave the process holding
// what it held before, which a wrong closing function, or one never called, would not.
#include <gtest/gtest.h>
#include <windows.h>

#include <setupapi.h>

#include <functional>

#include "base/unique_device_info_set.h"
#include "base/unique_gdi.h"
#include "base/unique_handle.h"
#include "tests/win/process_counts.h"

namespace {

constexpr wchar_t kMissing[] = L"C:\\no such folder\\no such file";
constexpr int kCycles = 40;

struct Kind {
  const char* name;
  // The owner of the opening call's failure value is empty.
  std::function<bool()> failureIsEmpty;
  // Opens one handle of the kind into its owner and drops it; false when the opening failed.
  std::function<bool()> openAndDrop;
  // What the process holds of the kind.
  std::function<int()> held;
};

TEST(HandleOwners, FailuresAreEmptyAndEveryOpenedHandleIsGivenBack) {
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const Kind kinds[] = {
      {"kernel handle",
       [] {
         const UniqueHandle file(::CreateFileW(kMissing, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
         return !file.Valid() && !UniqueHandle(nullptr).Valid();
       },
       [] { return UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)).Valid(); },
       counts::KernelHandles},
      {"find handle",
       [] {
         WIN32_FIND_DATAW found;
         return !UniqueFindHandle(::FindFirstFileW(kMissing, &found)).Valid();
       },
       [] {
         WIN32_FIND_DATAW found;
         return UniqueFindHandle(::FindFirstFileW(L"C:\\windows\\*", &found)).Valid();
       },
       counts::KernelHandles},
      {"registry key",
       [] {
         HKEY key = nullptr;
         ::RegOpenKeyExW(HKEY_CURRENT_USER, L"no such key\\below", 0, KEY_READ, &key);
         return !UniqueRegistryKey(key).Valid();
       },
       [] {
         HKEY key = nullptr;
         ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
         return UniqueRegistryKey(key).Valid();
       },
       counts::KernelHandles},
      {"device information set",
       [] {
         // No class and not all classes: refused.
         return !UniqueDeviceInfoSet(::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, 0)).Valid();
       },
       [] {
         return UniqueDeviceInfoSet(::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES)).Valid();
       },
       counts::KernelHandles},
      {"memory DC",
       [] { return !UniqueMemoryDc(::CreateCompatibleDC(reinterpret_cast<HDC>(1))).Valid(); },
       [] { return UniqueMemoryDc(::CreateCompatibleDC(nullptr)).Valid(); },
       counts::GdiObjects},
      {"bitmap",
       [] { return !UniqueBitmap(::CreateBitmap(1 << 30, 1 << 30, 1, 32, nullptr)).Valid(); },
       [] { return UniqueBitmap(::CreateBitmap(8, 8, 1, 32, nullptr)).Valid(); },
       counts::GdiObjects},
      {"window DC",
       [] { return !AcquireWindowDc(reinterpret_cast<HWND>(1)).Valid(); },
       [window] { return AcquireWindowDc(window).Valid(); },
       counts::GdiObjects},
      {"screen DC",
       [] { return !UniqueWindowDc().Valid(); },
       [] { return AcquireWindowDc(nullptr).Valid(); },
       counts::GdiObjects},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(kind.failureIsEmpty());
    ASSERT_TRUE(kind.openAndDrop()) << "the first opening may set up what later ones share";
    const int before = kind.held();
    ASSERT_GT(before, 0);
    for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(kind.openAndDrop());
    EXPECT_EQ(kind.held(), before);
  }
  ::DestroyWindow(window);
}

// A library is given back to the system once its owner goes.
TEST(HandleOwners, ALoadedLibraryIsFreed) {
  constexpr wchar_t kLibrary[] = L"msimg32.dll";
  ASSERT_EQ(::GetModuleHandleW(kLibrary), nullptr) << "the test needs a library nobody else loaded";
  EXPECT_FALSE(UniqueModule(::LoadLibraryW(kMissing)).Valid());
  {
    const UniqueModule library(::LoadLibraryW(kLibrary));
    ASSERT_TRUE(library.Valid());
    EXPECT_EQ(::GetModuleHandleW(kLibrary), library.Get());
  }
  EXPECT_EQ(::GetModuleHandleW(kLibrary), nullptr);
}

}  // namespace
