// Undo and redo of text changes.
//
// Every change of a text object is a record on its undo stack; the records of
// one user action are closed by an ACTION record that counts them. Undo
// replays the newest group backwards onto the redo stack, redo the newest redo
// group forwards back onto the undo stack. The modified_before bits of the
// records tell, after any undo or redo, whether the text is back at the state
// its owner last saved.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "workbench/base/chain.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"
#include "workbench/editor/txtstack.h"
#include "workbench/editor/txtundo.h"
#include "workbench/editor/txtundohost.h"

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  // vsnprintf cuts the text at 255 characters and always ends it with a null, so a long trace line
  // is truncated, never overrun.
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

void TraceData(const char* name, const std::string& data) {
  const int n = static_cast<int>(data.size());
  // Data of up to 32 bytes is dumped whole. Longer data shows only its ends: for 100 bytes, the 16
  // bytes at offset 0 and the 16 at offset 84.
  if (n <= 32) {
    Diag_HexDump((std::string(name) + ":").c_str(), data.data(), n);
  } else {
    Diag_HexDump(Format("%s (%u bytes total, first 16 bytes):", name, static_cast<unsigned>(n)).c_str(), data.data(),
                 16);
    Diag_HexDump("last 16 bytes:", data.data() + n - 16, 16);
  }
}

}  // namespace

void Txt_Trace(int level, const std::string& text) {
  if (Diag_TraceEnabled('U', level)) Diag_TraceWrite('U', level, text.c_str());
}

void Txt_TraceRecord(const TextUndoRecord* rec, const char* reason) {
  // Level 2 traces each record's Dump line. Level 3 also dumps the bytes the record carries.
  if (!Diag_TraceEnabled('U', 2)) return;
  Diag_TraceWrite('U', 2, rec->Dump(reason).c_str());
  if (!Diag_TraceEnabled('U', 3)) return;
  if (auto* c = dynamic_cast<const TextChangeRecord*>(rec)) {
    // A Delete record carries the removed bytes, which undo needs. The other kinds carry inserted
    // bytes, which redo needs. ReplaceChar's two characters already appear in its Dump line.
    bool undo_data = c->kind == TextChangeKind::Delete;
    if (c->kind != TextChangeKind::ReplaceChar) TraceData(undo_data ? "UndoData" : "RedoData", c->bytes);
  } else if (auto* l = dynamic_cast<const TextLineLifeRecord*>(rec)) {
    if (l->destroy) TraceData("UndoData", l->bytes);
  } else if (auto* a = dynamic_cast<const TextAreaRecord*>(rec)) {
    // A paste traces the pasted text. Otherwise it traces the first snapshot of the lines as they
    // were before.
    if (a->paste)
      TraceData("RedoData", a->text);
    else if (!a->before.empty())
      TraceData("UndoData", a->before.front().data);
  }
}

// ---------------------------------------------------------------- stacks

void TextStack::Clear() {
  while (head) delete head;
  // Each delete unlinks the record from this stack through its destructor, so the loop above ends
  // with head and tail null.
  SYS_ASSERT(!head);
  SYS_ASSERT(!tail);
  // Only END_MODIFIED is left set, so an open action is dropped along with the records.
  flags = TextStack_END_MODIFIED;
  action_line = action_col = action_count = 0;
}

void TextStack::BeginAction(uint32_t line, uint32_t col) {
  flags |= TextStack_IN_ACTION;
  action_line = line;
  action_col = col;
  // A call while an action is already open starts the count again at zero.
  action_count = 0;
}

bool TextStack::EndAction() {
  if (!TestFlag(TextStack_IN_ACTION)) return false;
  flags &= ~TextStack_IN_ACTION;
  // An action that appended nothing leaves no ACTION record, so no empty group reaches the stack.
  if (!action_count) return false;
  auto* rec = new TextActionRecord(action_count, action_line, action_col);
  // IN_ACTION is already cleared at this point, so the ACTION record is not counted in its own
  // group.
  Append(rec);
  Txt_TraceRecord(rec, "EndAction");
  return true;
}

void TextStack::Append(TextUndoRecord* item) {
  // Inserting after the tail makes the tail the newest record; undo and redo both work from the
  // tail.
  chain_insert_after(head, tail, tail, item);
  item->tstack_link = this;
  // EndAction writes this count into the ACTION record that closes the group.
  if (TestFlag(TextStack_IN_ACTION)) action_count++;
}

void TextStack::MoveHere(TextUndoRecord* item) {
  TextStack* from = item->tstack_link;
  SYS_ASSERT(from);
  // The record leaves whichever stack holds it. Append then counts it if this stack has an action
  // open, which is how a replayed group is rebuilt on the other stack.
  chain_unlink(from->head, from->tail, item);
  Append(item);
}

std::unique_ptr<TextUndoRecord> TextStack::TakeTail() {
  TextUndoRecord* item = tail;
  if (!item) return nullptr;
  chain_unlink(head, tail, item);
  // The link is cleared so that the destructor does not unlink the record a second time; the
  // caller now owns it.
  item->tstack_link = nullptr;
  return std::unique_ptr<TextUndoRecord>(item);
}

uint32_t TextStack::Count() const {
  uint32_t n = 0;
  // Walks the whole chain, so the cost grows with the stack's length.
  for (TextUndoRecord* r = head; r; r = r->next) ++n;
  return n;
}

// ---------------------------------------------------------------- records

TextUndoRecord::~TextUndoRecord() {
  // A record destroyed while still on a stack unlinks itself first, so the stack never holds a
  // pointer to freed memory.
  if (tstack_link) chain_unlink(tstack_link->head, tstack_link->tail, this);
}

void TextUndoRecord::UndoAction(TextUndoHost* host, uint32_t*, uint32_t*) {
  // The oldest record of its group brings the text back to the state before
  // the group.
  if (!prev || prev->IsAction()) host->SetModified(ModifiedBefore());
  // The move also counts the record into the redo stack's action, opened by
  // TextActionRecord::UndoAction.
  host->RedoRecords().MoveHere(this);
}

void TextUndoRecord::RedoAction(TextUndoHost* host, uint32_t*, uint32_t*) {
  // On the redo stack a group's records lie newest first, below its ACTION record. So a record
  // with nothing below it, or an ACTION record below it, is the group's last to be redone and
  // settles the modified flag.
  if (!prev || prev->IsAction()) {
    if (prev) {
      // The first record to be redone next tells the state between the groups.
      SYS_ASSERT(prev->prev);
      host->SetModified(prev->prev->ModifiedBefore());
    } else {
      // With no group left to redo, the redo stack's END_MODIFIED flag gives the state.
      host->SetModified(host->RedoRecords().TestFlag(TextStack_END_MODIFIED));
    }
  }
  host->UndoRecords().MoveHere(this);
}

void TextActionRecord::UndoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  Txt_TraceRecord(this, "UndoAction");
  if (p_line) *p_line = line;
  if (p_col) *p_col = col;
  const uint32_t n = count;
  // The stack has handed this record to the caller already, which frees it
  // once the group is replayed.
  SYS_ASSERT(!tstack_link);
  TextStack& undo = host->UndoRecords();
  TextStack& redo = host->RedoRecords();
  // The open action makes each MoveHere count a record, so EndAction closes the replayed group on
  // the redo stack with an ACTION record of the same count.
  redo.BeginAction(line, col);
  for (uint32_t i = 0; i < n; ++i) {
    // Each UndoAction moves its record off the undo tail, so the next pass sees the record before
    // it. The loop takes exactly count records, newest first.
    TextUndoRecord* item = undo.tail;
    SYS_ASSERT(item);
    item->UndoAction(host, nullptr, nullptr);
  }
  redo.EndAction();
}

void TextActionRecord::RedoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  Txt_TraceRecord(this, "RedoAction");
  if (p_line) *p_line = line;
  if (p_col) *p_col = col;
  const uint32_t n = count;
  // The stack has handed this record to the caller already, which frees it
  // once the group is replayed.
  SYS_ASSERT(!tstack_link);
  TextStack& undo = host->UndoRecords();
  TextStack& redo = host->RedoRecords();
  // The mirror of UndoAction: records come off the redo tail oldest first and are regrouped on the
  // undo stack.
  undo.BeginAction(line, col);
  for (uint32_t i = 0; i < n; ++i) {
    TextUndoRecord* item = redo.tail;
    SYS_ASSERT(item);
    item->RedoAction(host, nullptr, nullptr);
  }
  undo.EndAction();
}

std::string TextActionRecord::Dump(const char* reason) const {
  return Format("%s: ACTION count=%lu, line=%lu, col=%u", reason, static_cast<unsigned long>(count),
                static_cast<unsigned long>(line), col);
}

void TextLineLifeRecord::UndoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "UndoAction");
  // Undoing a destroy makes the line again with its saved identity and bytes; undoing a create
  // removes the line. Redo does the opposite.
  if (destroy)
    host->RemakeLine(line, ident, bytes);
  else
    host->RemoveLine(line);
  // The base call runs after the host change and moves the record to the other stack.
  TextUndoRecord::UndoAction(host, p_line, p_col);
}

void TextLineLifeRecord::RedoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "RedoAction");
  if (destroy)
    host->RemoveLine(line);
  else
    host->RemakeLine(line, ident, bytes);
  TextUndoRecord::RedoAction(host, p_line, p_col);
}

std::string TextLineLifeRecord::Dump(const char* reason) const {
  if (destroy)
    return Format("%s: DESTROY line=%lu, ident=%lu, undo_size=%u", reason, static_cast<unsigned long>(line),
                  static_cast<unsigned long>(ident), static_cast<unsigned>(bytes.size()));
  return Format("%s: CREATE line=%lu", reason, static_cast<unsigned long>(line));
}

// Keeps only the span that differs. For before "abcXdef" and after "abcYYdef", the shared prefix
// is 3 and the shared suffix is 3, giving offset 3, old "X" and new "YY".
void TextChangeRecord::SetSplice(std::string_view before, std::string_view after) {
  size_t p = 0;
  const size_t lb = before.size(), la = after.size();
  while (p < lb && p < la && before[p] == after[p]) ++p;
  size_t s = 0;
  while (s < lb - p && s < la - p && before[lb - 1 - s] == after[la - 1 - s]) ++s;
  offset = static_cast<uint32_t>(p);
  old_bytes = std::string(before.substr(p, lb - p - s));
  new_bytes = std::string(after.substr(p, la - p - s));
}

void TextChangeRecord::UndoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "UndoAction");
  // Undo turns the new bytes at offset back into the old ones; redo runs the same splice the other
  // way.
  host->SpliceLine(line, offset, new_bytes, old_bytes);
  TextUndoRecord::UndoAction(host, p_line, p_col);
}

void TextChangeRecord::RedoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "RedoAction");
  host->SpliceLine(line, offset, old_bytes, new_bytes);
  TextUndoRecord::RedoAction(host, p_line, p_col);
}

std::string TextChangeRecord::Dump(const char* reason) const {
  const unsigned long l = line;
  const unsigned size = static_cast<unsigned>(bytes.size());
  switch (kind) {
    case TextChangeKind::Insert:
      return Format("%s: INSERT line=%lu, col=%u, columns=%u, redo_size=%u", reason, l, col, columns, size);
    case TextChangeKind::InsertNative:
      return Format("%s: INSERTNATIVE line=%lu, col=%u, redo_size=%u", reason, l, col, size);
    case TextChangeKind::ReplaceChar:
      return Format("%s: REPLACECHAR line=%lu, col=%u, undo_data='%c', redo_data='%c'", reason, l, col, old_char,
                    new_char);
    // Delete leaves the switch and uses the shared return below.
    case TextChangeKind::Delete: break;
  }
  return Format("%s: DELETE line=%lu, col=%u, columns=%u, undo_size=%u", reason, l, col, columns, size);
}

void TextAreaRecord::UndoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "UndoAction");
  // Undo replaces the lines the change produced with the before snapshots. For example, three
  // lines joined into one means undo replaces one line with three.
  host->ReplaceLines(first_line, static_cast<uint32_t>(after.size()), before);
  TextUndoRecord::UndoAction(host, p_line, p_col);
}

void TextAreaRecord::RedoAction(TextUndoHost* host, uint32_t* p_line, uint32_t* p_col) {
  SYS_ASSERT(!p_line);
  SYS_ASSERT(!p_col);
  Txt_TraceRecord(this, "RedoAction");
  host->ReplaceLines(first_line, static_cast<uint32_t>(before.size()), after);
  TextUndoRecord::RedoAction(host, p_line, p_col);
}

std::string TextAreaRecord::Dump(const char* reason) const {
  return Format("%s: %s start_line=%lu, end_line=%lu, start_col=%u, end_col=%u", reason,
                paste ? "AREAPASTE" : "AREADELETE", static_cast<unsigned long>(first_line),
                static_cast<unsigned long>(last_line), first_col, last_col);
}
