// The text object's undo and redo: the groups of records it keeps on its
// stacks (txtundo.cpp tells how they replay), and what the records ask of it
// as they replay (TextUndoHost).
#include <memory>
#include <string>

#include "workbench/base/sysassert.h"
#include "workbench/editor/txtobj.h"
#include "workbench/editor/txtundo.h"

void TextObj::SaveRecord(TextUndoRecord* rec, bool was_modified) {
  TextStack* tstack = &undo_;
  if (!tstack->TestFlag(TextStack_IN_ACTION)) {
    delete rec;
    SYS_ASSERT(tstack->TestFlag(TextStack_IN_ACTION));
  }
  redo_.Clear();
  if (was_modified) {
    rec->SetModifiedBefore(true);
  } else {
    // This change leaves the saved state: every older change now lies behind
    // a modification.
    rec->SetModifiedBefore(false);
    for (TextUndoRecord* r = undo_.head; r; r = r->next)
      if (!r->IsAction()) r->SetModifiedBefore(true);
  }
  undo_.Append(rec);
  Txt_TraceRecord(rec, "SaveAction");
}

bool TextObj::BeginAction(uint32_t line, uint32_t col) {
  if (!Recording() || undo_.TestFlag(TextStack_IN_ACTION)) return false;
  undo_.BeginAction(line, col);
  Txt_Trace(2, "BeginAction: ACTION line=" + std::to_string(line) + ", col=" + std::to_string(col));
  return true;
}

void TextObj::EndAction() {
  if (!Recording()) return;
  if (undo_.EndAction()) {
    DropOldGroups();
    undo_actions_++;
  }
}

void TextObj::DropOldGroups() {
  while (undo_actions_ >= TextObj_MAX_UNDO_GROUPS) {
    TextUndoRecord* item = undo_.head;
    SYS_ASSERT(item);
    if (item->IsAction()) undo_actions_--;
    delete item;
    SetFlag(TextObj_TRUNCATED);
  }
}

bool TextObj::CanUndo() const { return !TestFlag(TextObj_READ_ONLY) && undo_.head; }

bool TextObj::CanRedo() const { return !TestFlag(TextObj_READ_ONLY) && redo_.head; }

void TextObj::ClearUndo() {
  undo_actions_ = 0;
  undo_.Clear();
  redo_.Clear();
  ClearFlag(TextObj_TRUNCATED);
}

void TextObj::Undo(uint32_t* line, uint32_t* col) {
  if (TestFlag(TextObj_READ_ONLY)) return;
  EndAction();
  TextUndoRecord* item = undo_.tail;
  if (!item) return;
  SYS_ASSERT(undo_actions_);
  SYS_ASSERT(item->IsAction());
  const bool was_modified = IsModified();
  if (!was_modified) {
    undo_.flags |= TextStack_END_MODIFIED;
    for (TextUndoRecord* r = undo_.head; r; r = r->next)
      if (!r->IsAction()) r->SetModifiedBefore(true);
  }
  {
    TextSuspend suspend(this);
    // The ACTION record that closes the group leaves the stack before its
    // records are replayed.
    std::unique_ptr<TextUndoRecord> group = undo_.TakeTail();
    group->UndoAction(this, line, col);
  }
  undo_actions_--;
  if (!was_modified) {
    // The group just moved is the newest on the redo stack; once it is redone
    // the text is back at the saved state.
    bool beyond = false, found = false;
    for (TextUndoRecord* r = redo_.tail; r; r = r->prev) {
      if (r->IsAction()) {
        if (r != redo_.tail) beyond = true;
        continue;
      }
      if (beyond && !found) {
        r->SetModifiedBefore(false);
        found = true;
      } else {
        r->SetModifiedBefore(true);
      }
    }
    if (found)
      redo_.flags |= TextStack_END_MODIFIED;
    else
      redo_.flags &= ~TextStack_END_MODIFIED;
  }
}

void TextObj::Redo(uint32_t* line, uint32_t* col) {
  if (TestFlag(TextObj_READ_ONLY)) return;
  EndAction();
  TextUndoRecord* item = redo_.tail;
  if (!item) return;
  SYS_ASSERT(item->IsAction());
  const bool was_modified = IsModified();
  if (!was_modified) {
    redo_.flags |= TextStack_END_MODIFIED;
    for (TextUndoRecord* r = redo_.head; r; r = r->next)
      if (!r->IsAction()) r->SetModifiedBefore(true);
  }
  {
    TextSuspend suspend(this);
    // The ACTION record that closes the group leaves the stack before its
    // records are replayed.
    std::unique_ptr<TextUndoRecord> group = redo_.TakeTail();
    group->RedoAction(this, line, col);
  }
  DropOldGroups();
  undo_actions_++;
  if (!was_modified) {
    item = undo_.tail;
    SYS_ASSERT(item);
    SYS_ASSERT(item->IsAction());
    bool cleared = false;
    for (TextUndoRecord* r = item; r; r = r->prev) {
      if (r->IsAction()) continue;
      if (!cleared && (!r->prev || r->prev->IsAction())) {
        r->SetModifiedBefore(false);
        cleared = true;
      } else {
        r->SetModifiedBefore(true);
      }
    }
  }
}

void TextObj::SpliceLine(uint32_t line, uint32_t offset, std::string_view from, std::string_view to) {
  TextLine* tline = Line(line);
  SYS_ASSERT(tline);
  tline->Splice(offset, from, to);
}

void TextObj::RemakeLine(uint32_t line, uint32_t ident, const std::string& bytes) {
  TextLine* at = Line(line);
  TextLine* tline = at ? new TextLine(at, TextLine_BEFORE) : new TextLine(this);
  tline->Recreate(ident, bytes);
}

void TextObj::RemoveLine(uint32_t line) {
  TextLine* tline = Line(line);
  SYS_ASSERT(tline);
  delete tline;
}
