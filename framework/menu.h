// CMenu: an owned menu handle, destroyed with the object unless handed to a window
// (CWnd::SetMenu(std::move(menu))) or detached.
#pragma once

#include <windows.h>

class CMenu {
 public:
  CMenu() = default;
  // Takes a menu over.
  explicit CMenu(HMENU menu) : m_hMenu(menu) {}
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  CMenu(CMenu&& other) noexcept : m_hMenu(other.Detach()) {}
  CMenu& operator=(CMenu&& other) noexcept {
    if (this != &other) {
      DestroyMenu();
      m_hMenu = other.Detach();
    }
    return *this;
  }

  HMENU m_hMenu = nullptr;

  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  BOOL LoadMenu(UINT resourceId);
  BOOL DestroyMenu();
  HMENU Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
  }
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
};
