// What the editor model and its parts share: the view flags (each kept by
// the part that owns it; EditorModel::Flag answers for all of them), the
// keys of the key table, the margin left of the text, and EditorHost, the
// window side of a model: beeps, status-bar texts, repaint requests, the
// search text and the caret shape.
#pragma once

#include <cstdint>
#include <string>

#include "workbench/framework/fwupdate.h"

// View flags. The model keeps INITIALIZED, PAINTED, LOCAL_REPAINT and
// MARKED_LINE; the row layout LINEWRAP, ROWS_VALID and the SCROLL_ ones; the
// caret and selection FOCUS, CARET_SHOWN and the SEL_ ones; the key table
// OVERWRITE and INSERT_DOWN; the search the SEARCH_ ones.
enum : uint32_t {
  EV_INITIALIZED = 0x1,
  EV_PAINTED = 0x2,
  EV_LINEWRAP = 0x4,
  EV_OVERWRITE = 0x8,
  EV_INSERT_DOWN = 0x10,
  EV_SCROLL_SETUP = 0x20,
  EV_SCROLL_REPAINT = 0x40,
  EV_SCROLL_MIRROR = 0x80,
  EV_FOCUS = 0x100,
  EV_CARET_SHOWN = 0x200,
  EV_LOCAL_REPAINT = 0x400,
  EV_SEL_ANCHOR = 0x800,
  EV_SEL_ACTIVE = 0x1000,
  EV_SEL_SHRUNK = 0x2000,
  EV_ROWS_VALID = 0x4000,
  EV_SPLITTER_KNOWN = 0x8000,
  EV_MARKED_LINE = 0x10000,
  EV_SEARCH_DOWN = 0x20000,
  EV_SEARCH_WORD = 0x40000,
  EV_SEARCH_CASE = 0x80000,
  EV_SEARCH_REPLACE = 0x100000,
};

enum class EditKey { Insert, Return, Back, Delete, Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Other };

// The margin left of the text, in pixels.
constexpr int EV_MARGIN = 16;

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual void Beep() {}
  // A status-bar text, in the window's bytes (ISO 8859-1) like the text it
  // may quote.
  virtual void Status(int kind, const std::string& text) {
    (void)kind;
    (void)text;
  }
  // A repaint of this view and, unless `local`, the document's other views
  // with the kind of change. TextRange: the model's last range.
  virtual void Repaint(FwUpdateKind kind, bool local) {
    (void)kind;
    (void)local;
  }
  // The text of the Find combo as the user gave it (the model takes it
  // through the file's code page), and adding a text (the window's bytes)
  // to its history.
  virtual std::u32string FindText() { return std::u32string(); }
  virtual void AddFindHistory(const std::string& text) { (void)text; }
  // The caret shape or position changed.
  virtual void CaretChanged() {}
  // The scroll position changed.
  virtual void Scrolled() {}
};
