// A window class's table of message handlers. Each class that handles messages builds one
// static map whose entries bind a message, a command or a notification to a member function,
// and names the map of its base class; dispatch looks through the most derived map first and
// then down the chain. The entries themselves are made by the builders in message_entries.h.
#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <vector>

class CWnd;

// The message being dispatched, as the window procedure received it.
struct MessageArgs {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

enum class EntryKind {
  Message,           // a window message (or a range of them)
  Command,           // WM_COMMAND: notification code and control or command id (range)
  Notify,            // WM_NOTIFY: notification code and control id (range)
  ReflectedMessage,  // a message the parent offers back to the control that caused it
  ReflectedCommand,  // a WM_COMMAND notification offered back to the control that sent it
  ReflectedNotify,   // a WM_NOTIFY notification offered back to the control that sent it
};

// Calls the handler on the window object. Returns false when the handler declined the message
// (only reflected handlers do that), true with the message result otherwise.
using MessageThunk = std::function<bool(CWnd& self, const MessageArgs& msg, LRESULT& result)>;

struct MessageEntry {
  EntryKind kind;
  UINT messageFirst;  // Message and ReflectedMessage
  UINT messageLast;
  UINT code;  // Command, Notify and the reflected forms of both
  UINT idFirst;
  UINT idLast;
  MessageThunk call;
};

inline constexpr UINT kAnyId = UINT_MAX;

class MessageMap {
 public:
  MessageMap(const MessageMap* base, std::initializer_list<MessageEntry> entries)
      : m_base(base), m_entries(entries) {}

  const MessageMap* Base() const { return m_base; }

  // The entry of this map alone (not its bases) that takes the message, or null.
  const MessageEntry* FindOwn(EntryKind kind, UINT message, UINT code, UINT id) const {
    for (const MessageEntry& e : m_entries) {
      if (e.kind != kind) continue;
      switch (kind) {
        case EntryKind::Message:
        case EntryKind::ReflectedMessage:
          if (message >= e.messageFirst && message <= e.messageLast) return &e;
          break;
        case EntryKind::Command:
        case EntryKind::Notify:
          if (code == e.code && id >= e.idFirst && id <= e.idLast) return &e;
          break;
        case EntryKind::ReflectedCommand:
        case EntryKind::ReflectedNotify:
          if (code == e.code) return &e;
          break;
      }
    }
    return nullptr;
  }

  // The first entry along the chain from this map down to the root.
  const MessageEntry* Find(EntryKind kind, UINT message, UINT code, UINT id) const {
    for (const MessageMap* m = this; m != nullptr; m = m->m_base) {
      if (const MessageEntry* e = m->FindOwn(kind, message, code, id)) return e;
    }
    return nullptr;
  }

 private:
  const MessageMap* m_base;
  std::vector<MessageEntry> m_entries;
};
