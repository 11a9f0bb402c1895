// The text object: the in-memory text of every text window.
//
// A TextObj is a doubly linked list of TextLine objects. A line's bytes hold
// characters together with the codes that colour and enhance them:
//   ESC n        colour switch (n = 1 no colour, 2..14 colour state n - 1,
//                n >= 15 ignored, n = 0 malformed: ends every walk there)
//   0x80..0x9F   attribute switches, only while use_enhancements is on
//                (0x80..0x8F enhancement bits inverse 1, blink 2,
//                underline 4, half-bright 8; 0x92/0x93 char mode 2/1, other
//                0x9x char mode 0)
// Every other byte is a character of one display column.
//
// Every change made through the operations here is recorded for undo and redo
// (txtobjundo.cpp, with the records of txtundo.h) unless the text is
// read-only or recording is suspended (TextSuspend, below). The
// records replay the exact bytes they changed, so an editable text that is
// changed while recording is suspended must drop its history (ClearUndo);
// replaying over such a change is a failed consistency check.
//
// Changes are recorded only inside a group (BeginAction ... EndAction); the
// area operations open one themselves when none is open.
//
// Lines a file was loaded with and that nothing has reached yet have no
// records: they stay in the file's buffer the text holds, each ended by a
// NUL (and a LF behind the NUL where the file had CR LF), a run of them (a
// gap) hanging after the record in front of them. LineCount() counts them,
// Line() and IndexOf count over them, and Line(), Next() and Prev() make
// the record of the line they reach; walks that need only what records
// hold (idents, line numbers) pass them by. The head and the tail are
// always records.
//
// The lines and the records know the text object only through what they ask
// of it: a line as a TextLineHost (txtlinehost.h), a record replaying onto it
// as a TextUndoHost (txtundohost.h). Both sit below the lines and the
// records, and TextObj implements them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbench/editor/txtattr.h"
#include "workbench/editor/txtline.h"
#include "workbench/editor/txtlinehost.h"
#include "workbench/editor/txtstack.h"
#include "workbench/editor/txtundohost.h"

class TextUndoRecord;

// Text object flags.
constexpr uint32_t TextObj_READ_ONLY = 1;
constexpr uint32_t TextObj_FOLLOW_END = 2;
constexpr uint32_t TextObj_EDIT_LINE = 4;
constexpr uint32_t TextObj_MODIFIED = 8;
constexpr uint32_t TextObj_VALID = 16;
constexpr uint32_t TextObj_SUSPENDED = 32;
constexpr uint32_t TextObj_TRUNCATED = 64;

constexpr uint32_t TextObj_MAX_UNDO_GROUPS = 100;

class TextObj final : public TextLineHost, public TextUndoHost {
 public:
  TextObj() = default;
  ~TextObj() override { Clear(); }
  TextObj(const TextObj&) = delete;
  TextObj& operator=(const TextObj&) = delete;

  // The lines of the text, those without records yet counted in.
  uint32_t LineCount() const { return num_lines_; }
  // The room a line's bytes may take in a window: the longest line met
  // and some to spare.
  uint32_t MaxLineSize() const { return max_line_size_; }
  // The line the editor edits (its views share it through the text).
  uint32_t EditLine() const { return edit_line_; }
  void SetEditLine(uint32_t line) { edit_line_ = line; }

  bool TestFlag(uint32_t f) const { return (flags_ & f) != 0; }
  void SetFlag(uint32_t f) { flags_ |= f; }
  void ClearFlag(uint32_t f) { flags_ &= ~f; }
  bool IsModified() const override { return TestFlag(TextObj_MODIFIED); }
  // The owner marks the text saved with SetModified(false).
  void SetModified(bool on) override { on ? SetFlag(TextObj_MODIFIED) : ClearFlag(TextObj_MODIFIED); }
  bool Recording() const override { return !(flags_ & (TextObj_READ_ONLY | TextObj_SUSPENDED)); }

  void Clear();
  // Whether bytes 0x80..0x9F are attribute switches (see above; read with
  // UseEnhancements()).
  void SetUseEnhancements(bool on);
  TextLine* Line(uint32_t idx, uint32_t wrap_width = 0);
  TextLine* FirstLine();
  TextLine* LastLine();
  TextLine* LineAtRow(uint32_t row, uint32_t* col, uint32_t wrap_width);
  uint32_t CountRows(uint32_t wrap_width);
  TextLine* LineByIdent(uint32_t ident) const;
  // The nth numbered line from the first line numbered number (program
  // documents: a number's first line and those after it).
  TextLine* LineByNumber(uint16_t number, uint32_t nth) const;
  // The first line of segment and number (program documents); null when
  // there is none.
  TextLine* LineBySegment(uint16_t segment, uint16_t number) const;
  // Hands every line that has a record to visit (a TextLine*), in order:
  // lines without records have nothing of what the users of a line give
  // it (marks, numbers, segments), and the walk makes none.
  template <class Visit>
  void ForEachRecord(Visit visit) const {
    for (TextLine* l = head_; l; l = l->next) visit(l);
  }
  // The first line with a record for which pred (of a TextLine*) holds, or
  // null: a find over what ForEachRecord walks.
  template <class Pred>
  TextLine* FindRecord(Pred pred) const {
    for (TextLine* l = head_; l; l = l->next)
      if (pred(l)) return l;
    return nullptr;
  }
  void RecountColumns();
  int Find(const char* text, uint32_t* line_idx, uint32_t* col_idx, bool forward, bool ignore_case, bool whole_word,
           bool* wrapped);
  uint32_t CopyArea(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                    uint32_t last_col);
  uint32_t CopyAreaPlain(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                         uint32_t last_col);
  std::string CopyAreaString(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col,
                             bool with_attributes = true);
  void PasteArea(const char* text, uint32_t first_line, uint32_t* last_line, uint32_t first_col, uint32_t* last_col);
  void DeleteArea(uint32_t first_line, uint32_t last_line, uint32_t first_col, uint32_t last_col);

  bool BeginAction(uint32_t line, uint32_t col);
  void EndAction();
  void Undo(uint32_t* line, uint32_t* col);
  void Redo(uint32_t* line, uint32_t* col);
  bool CanUndo() const;
  bool CanRedo() const;
  void ClearUndo();
  // The closed groups on the undo stack, and the stacks themselves, as the
  // tests and the traces look at them.
  uint32_t UndoGroups() const { return undo_actions_; }
  const TextStack& UndoStack() const { return undo_; }
  const TextStack& RedoStack() const { return redo_; }

  // The marks of a line of this text object (TextLine_ bits: the line
  // being edited, an error, a breakpoint, Run to Cursor's line): set or
  // cleared; true when that changed the line's marks.
  bool MarkLine(TextLine* line, uint32_t marks, bool on);
  // Clears `marks` on every line; true when any line had one.
  bool ClearMarks(uint32_t marks);
  // Whether any line carries one of `marks`.
  bool AnyMarked(uint32_t marks) const;

  // Index of a line of this text object.
  uint32_t IndexOf(TextLine* line) override;
  // The ident given last (idents are never given twice, not even after
  // Clear).
  uint32_t LastIdent() const { return next_ident_; }

  // Loading, with recording suspended: a new last line of the n bytes at
  // text. With `lend` a text longer than TextBytes::kInline stays where it
  // is (text[n] a NUL) in a block the loader gives to Hold before that
  // block goes; the line's record is placed in the store.
  TextLine* AppendLoaded(const char* text, uint32_t n, bool lend);
  // Keeps a block loaded lines lend their text from while any loaded line
  // is left (the store lets go of it with its last record).
  void Hold(std::unique_ptr<char[]> block) { store_.Hold(std::move(block)); }
  TextStore& Store() override { return store_; }
  // Loading: the buffer of `size` bytes that lines are appended from as
  // read (null when there is none); the loader gives it to Hold when any
  // line was, and calls this with null otherwise.
  void LoadingFrom(const char* buffer, uint32_t size);
  // Loading, with recording suspended: count new last lines as read in the
  // loading buffer, one after another from the line at first to the line at
  // last, each ended by a NUL (a LF may follow it), none longer than
  // longest bytes. They get no records (the first line of the text does).
  void AppendAsRead(const char* first, const char* last, uint32_t count, uint32_t longest);

  // Hands the bytes of every line in order to read (a std::string_view),
  // those of lines without records from the held buffer: a walk over the
  // whole text that makes no record. Stops where read returns false.
  template <class Read>
  void ReadLines(Read read) const {
    ReadLinesWithRecords([&read](std::string_view line, const TextLine*) { return read(line); });
  }
  // As ReadLines, handing read each line's record too (null for a line
  // that has none yet).
  template <class Read>
  void ReadLinesWithRecords(Read read) const {
    for (const TextLine* l = head_; l; l = l->next) {
      if (!read(std::string_view(l->data), l)) return;
      if (!(l->line_flags_ & TextLine::kGapAfter)) continue;
      const Gap& gap = gaps_.at(l);
      const char* p = held_ + gap.first;
      for (uint32_t i = 0; i < gap.count; ++i) {
        if (i) p = LineBehind(p);
        if (!read(std::string_view(p), static_cast<const TextLine*>(nullptr))) return;
      }
    }
  }

  // The lines that have records (a walk over them).
  uint32_t Records() const;
  // Checks the chain of lines: empty when it holds together, else what is
  // wrong with it.
  std::string CheckChain() const;

 private:
  // Room a line may take in a window beyond the longest line met.
  static constexpr uint32_t kSpareRoom = 20;

  // A run of loaded lines without records, behind the record that keys it:
  // the offsets of its first and last lines' starts in the held buffer.
  struct Gap {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t count = 0;
  };

  // Lines without records behind line (0 when none).
  uint32_t GapCount(const TextLine* line) const;
  // Makes a record of line k (from 0) of the gap behind line and returns it.
  TextLine* SplitGap(TextLine* line, uint32_t k);
  // The gap behind from now follows to (a line just linked behind from).
  void MoveGap(TextLine* from, TextLine* to);
  // The start of the line behind the line starting at p.
  const char* LineBehind(const char* p) const;
  // The start of the line in front of the line starting at p, which is not
  // in front of limit (the first line of its gap).
  const char* LineBefore(const char* p, const char* limit) const;
  uint32_t Offset(const char* p) const { return static_cast<uint32_t>(p - held_); }
  uint32_t NewIdent() { return ++next_ident_; }

  // What the lines ask of their text (TextLineHost).
  void SaveRecord(TextUndoRecord* rec, bool was_modified) override;
  void LineChanged(const TextLine* line) override;
  void Link(TextLine* line, TextLine* at, int mode) override;
  void Unlink(TextLine* line) override;
  TextLine* MakeGapLine(TextLine* line, bool first) override;

  // What the records ask of the text they replay onto (TextUndoHost).
  TextStack& UndoRecords() override { return undo_; }
  TextStack& RedoRecords() override { return redo_; }
  void SpliceLine(uint32_t line, uint32_t offset, std::string_view from, std::string_view to) override;
  void RemakeLine(uint32_t line, uint32_t ident, const std::string& bytes) override;
  void RemoveLine(uint32_t line) override;
  void ReplaceLines(uint32_t first, uint32_t count, const std::vector<TextLineSnap>& snaps) override;

  void DropOldGroups();
  uint32_t CopyAreaImpl(char* to, uint32_t to_size, uint32_t first_line, uint32_t last_line, uint32_t first_col,
                        uint32_t last_col, bool with_attributes);

  TextLine* head_ = nullptr;
  TextLine* tail_ = nullptr;
  uint32_t num_lines_ = 0;
  uint32_t max_line_size_ = 0;
  uint32_t flags_ = 0;
  uint32_t next_ident_ = 0;
  uint32_t undo_actions_ = 0;
  TextStack undo_;
  TextStack redo_;
  uint32_t edit_line_ = 0;
  TextStore store_{sizeof(TextLine)};
  // Last line reached by index, so that nearby lookups are short walks.
  TextLine* cursor_line_ = nullptr;
  uint32_t cursor_idx_ = 0;
  // The gaps, by the record in front of each (which has TextLine::kGapAfter).
  std::unordered_map<const TextLine*, Gap> gaps_;
  // The buffer the gaps' lines are in.
  const char* held_ = nullptr;
  uint32_t held_size_ = 0;
};

// Suspends a text object's undo recording for a scope and restores the
// previous state.
class TextSuspend {
 public:
  explicit TextSuspend(TextObj* t) : tobj_(t), was_(t->TestFlag(TextObj_SUSPENDED)) { t->SetFlag(TextObj_SUSPENDED); }
  ~TextSuspend() {
    if (!was_) tobj_->ClearFlag(TextObj_SUSPENDED);
  }
  TextSuspend(const TextSuspend&) = delete;
  TextSuspend& operator=(const TextSuspend&) = delete;

 private:
  TextObj* tobj_;
  bool was_;
};
