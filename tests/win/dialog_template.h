// A dialog template resource read as the dialog manager reads it (the extended layout that the
// resource compiler writes for DIALOGEX): each control's id, class and rectangle in dialog units,
// and a copy of the whole template with another font size.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class DialogTemplate {
 public:
  struct Item {
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    WORD classAtom = 0;                // 0x0080 button ... 0x0085 combo box; 0 for a class name
    std::wstring className;
    DWORD style = 0;
  };

  // The template id of the calling program's resources; empty when it is missing or is not an
  // extended template.
  explicit DialogTemplate(UINT id) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (found == nullptr) return;
    const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    if (data == nullptr) return;
    m_bytes.assign(data, data + ::SizeofResource(module, found));
    Parse();
  }

  bool Valid() const { return !m_items.empty() && m_pointSizeAt != 0; }
  const std::vector<Item>& Items() const { return m_items; }
  const Item* Find(int id) const {
    for (const Item& item : m_items) {
      if (item.id == id) return &item;
    }
    return nullptr;
  }
  WORD PointSize() const { return Word(m_pointSizeAt); }

  // The whole template with its font size replaced, ready for CreateDialogIndirect.
  std::vector<BYTE> WithPointSize(WORD points) const {
    std::vector<BYTE> copy = m_bytes;
    std::memcpy(&copy[m_pointSizeAt], &points, sizeof points);
    return copy;
  }

 private:
  WORD Word(std::size_t at) const {
    WORD w = 0;
    if (at + sizeof w <= m_bytes.size()) std::memcpy(&w, &m_bytes[at], sizeof w);
    return w;
  }
  DWORD Dword(std::size_t at) const { return Word(at) | static_cast<DWORD>(Word(at + 2)) << 16; }
  // A name or an ordinal: 0 for none, 0xFFFF and a 16-bit number, or a string of wide
  // characters ending in 0. Returns the position behind it.
  std::size_t NameOrOrdinal(std::size_t at, WORD* ordinal, std::wstring* name) const {
    const WORD first = Word(at);
    if (first == 0) return at + 2;
    if (first == 0xFFFF) {
      if (ordinal != nullptr) *ordinal = Word(at + 2);
      return at + 4;
    }
    for (; at + 2 <= m_bytes.size() && Word(at) != 0; at += 2) {
      if (name != nullptr) name->push_back(static_cast<wchar_t>(Word(at)));
    }
    return at + 2;
  }
  static std::size_t AlignToDword(std::size_t at) { return (at + 3) & ~static_cast<std::size_t>(3); }

  void Parse() {
    // dlgVer 1, signature 0xFFFF, help id, extended style, style, item count, x, y, cx, cy.
    if (m_bytes.size() < 26 || Word(0) != 1 || Word(2) != 0xFFFF) return;
    const DWORD style = Dword(12);
    const WORD count = Word(16);
    std::size_t at = 26;
    at = NameOrOrdinal(at, nullptr, nullptr);  // menu
    at = NameOrOrdinal(at, nullptr, nullptr);  // window class
    at = NameOrOrdinal(at, nullptr, nullptr);  // title
    if ((style & DS_SETFONT) == 0) return;
    m_pointSizeAt = at;
    at += 6;  // size, weight, italic, character set
    at = NameOrOrdinal(at, nullptr, nullptr);  // typeface
    for (WORD i = 0; i < count; ++i) {
      at = AlignToDword(at);
      // help id, extended style, style, x, y, cx, cy, id (32 bits).
      Item item;
      item.style = Dword(at + 8);
      item.x = static_cast<short>(Word(at + 12));
      item.y = static_cast<short>(Word(at + 14));
      item.cx = static_cast<short>(Word(at + 16));
      item.cy = static_cast<short>(Word(at + 18));
      item.id = static_cast<int>(Dword(at + 20));
      at = NameOrOrdinal(at + 24, &item.classAtom, &item.className);
      at = NameOrOrdinal(at, nullptr, nullptr);  // title
      at += 2 + Word(at);                        // creation data
      if (at > m_bytes.size()) {
        m_items.clear();
        return;
      }
      m_items.push_back(item);
    }
  }

  std::vector<BYTE> m_bytes;
  std::size_t m_pointSizeAt = 0;
  std::vector<Item> m_items;
};
