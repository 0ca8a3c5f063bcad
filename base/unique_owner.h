// UniqueOwner: the one way this project owns a handle. It holds one value and closes it with
// the object, on every path out of the scope; moving hands the value on and leaves the source
// empty. What the value is, which values mean "none" and how one is closed come from a traits
// type, so that each kind of handle gets a named owner of its own (base/unique_handle.h,
// base/unique_gdi.h, ...):
//
//   struct SomethingTraits {
//     using Type = ...;                 // the handle, copied freely; the owner is what is unique
//     static Type Invalid();            // what an empty owner holds
//     static bool IsValid(Type value);  // false for every value that means "none"
//     static bool Close(Type value);    // called once for each valid value; true on success
//   };
//
// Free of the platform's headers, so that it builds and is tested natively.
#pragma once

#include <utility>

template <typename Traits>
class UniqueOwner {
 public:
  using Type = typename Traits::Type;

  UniqueOwner() = default;
  explicit UniqueOwner(Type value) : m_value(value) {}
  ~UniqueOwner() { Reset(); }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& other) noexcept : m_value(other.Release()) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Type Get() const { return m_value; }
  bool Valid() const { return Traits::IsValid(m_value); }
  // Gives the value up unclosed; the owner is empty after.
  Type Release() { return std::exchange(m_value, Traits::Invalid()); }
  // Closes the value held, if any, and takes value over (which must not be the one held).
  void Reset(Type value = Traits::Invalid()) {
    const Type old = std::exchange(m_value, value);
    if (Traits::IsValid(old)) Traits::Close(old);
  }
  // Closes the value now, for a caller that must know whether that worked. False when the
  // close failed (its reason where the platform leaves it) and when there was nothing to close.
  bool Close() {
    const Type old = Release();
    return Traits::IsValid(old) && Traits::Close(old);
  }

 private:
  Type m_value = Traits::Invalid();
};

// The traits of the many kinds whose opening calls fail with null and whose closing function
// tells success by a non-zero result: UniqueOwner<NullIsNoneTraits<HMODULE, ::FreeLibrary>>.
template <typename Handle, auto CloseFunction>
struct NullIsNoneTraits {
  using Type = Handle;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
  static bool Close(Handle handle) { return CloseFunction(handle) != 0; }
};
