// One line of a text object: its bytes, its identity and its place in the
// object's chain of lines. Every change goes through the object's undo
// recording (see txtobj.h); the line knows its object as a TextLineHost.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "workbench/base/chain.h"
#include "workbench/editor/txtattr.h"
#include "workbench/editor/txtbytes.h"
#include "workbench/editor/txtlinehost.h"
#include "workbench/editor/txtstore.h"

// What the undo stack needs to make a line again (txtarearecord.h).
struct TextLineSnap;

enum TextLineInsertMode : int { TextLine_BEFORE = 0, TextLine_AFTER = 1 };

// Line flag bits given by the users of a line.
constexpr uint32_t TextLine_EDITING = 1;
constexpr uint32_t TextLine_ERROR_MARK = 2;  // goes with any change of the line's text
constexpr uint32_t TextLine_MARK = 4;
constexpr uint32_t TextLine_BREAKPOINT = 8;
constexpr uint32_t TextLine_RUN_TO = 16;  // Run to Cursor's temporary breakpoint
constexpr uint32_t TextLine_IDENTITY = 4 | 8 | 16;

// A line's record is kept small (64 bytes): a text has as many lines as a
// file has line ends, and a loaded line's record is most of what it costs.
// The text object's loader places records side by side in its store; a
// line made with a plain new has a block of its own. Either goes with
// delete.
//
// The lines a loaded file leaves as they were have no records until they
// are reached (see TextObj's gaps): walk the lines with Next() and Prev(),
// which make the record of a line that has none yet.
class TextLine {
 public:
  explicit TextLine(TextLineHost* tobj);
  TextLine(TextLine* other, int mode);
  ~TextLine();
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  static void* operator new(size_t size) { return ::operator new(size); }
  // Room in the store of the text object the line is made for.
  static void* operator new(size_t size, TextStore& store);
  static void operator delete(void* room) { ::operator delete(room); }
  static void operator delete(void* room, TextStore& store);
  // Gives the room back to the store it came from, if any.
  static void operator delete(TextLine* line, std::destroying_delete_t);

  // The TextLine_ bits the line carries (the marks of its users). They are
  // set and cleared through the text object (TextObj::MarkLine, ClearMarks).
  uint32_t Flags() const { return line_flags_ & ~kGapAfter; }
  bool HasFlag(uint32_t bits) const { return (line_flags_ & bits) != 0; }

  // The text object the line belongs to.
  TextLineHost* Text() const { return tobj_link; }
  const char* Data() const { return data.c_str(); }
  // The line's bytes (the encoding of txtobj.h; never a NUL).
  const TextBytes& Bytes() const { return data; }
  uint32_t Size() const { return static_cast<uint32_t>(data.size()); }
  uint32_t Columns() const { return data_columns; }
  // The line's identity: unique in its text object, kept by undo and redo,
  // and handed to the line that takes its place when it is split or joined
  // at its start (SwapIdentity).
  uint32_t Ident() const { return ident; }
  // The index the line was last reached at (by TextObj::Line, IndexOf,
  // Next or Prev; a change of the lines in front of it makes it stale).
  uint32_t Index() const { return idx; }
  // The first row of the line as the last wrapped walk counted it
  // (TextObj::Line, LineAtRow and CountRows with a wrap width).
  uint32_t FirstRow() const { return first_row; }
  // Program documents: the number of the stored line the line stands for
  // (0: none), and its segment. They go with the line's identity.
  uint16_t Number() const { return line_number; }
  void SetNumber(uint16_t number) { line_number = number; }
  uint16_t Segment() const { return line_aux; }
  void SetSegment(uint16_t segment) { line_aux = segment; }
  // The line behind this one, or null at the end; its idx is set from
  // this line's. A line without a record yet gets one.
  TextLine* Next();
  // The line in front of this one, or null at the head; as Next().
  TextLine* Prev();
  // The next line that has a record, passing over those that have none yet:
  // for walks that look only at what lines are given after loading (flags,
  // numbers, idents), which those lines do not have.
  TextLine* NextRecord() const { return next; }

  void SwapIdentity(TextLine* other);
  const char* PointerAtColumn(uint32_t col, TextAttr* attr) const;
  uint32_t NextNonBlankColumn(uint32_t col) const;
  uint32_t TrimmedColumns() const;
  uint32_t Insert(uint32_t col, const char* text, const TextAttr& attr, uint32_t max_columns = 0);
  void InsertNative(uint32_t col, const char* new_data, uint32_t max_bytes = 0);
  void ReplaceChar(uint32_t col, char ch, const TextAttr& attr);
  void Delete(uint32_t col, uint32_t columns);
  void RemoveBytes(uint32_t col, uint32_t size);
  bool WordAt(uint32_t col, int32_t* first_line_offs, int32_t* last_line_offs, int32_t* first_col_offs,
              int32_t* last_col_offs) const;
  void RecountColumns();
  // The state in force at the character of column col (codes in front of it
  // applied); col may be the column behind the last character.
  TextAttr AttrAt(uint32_t col) const;

  // Used by the text object and its undo records.
  void Changed();
  TextLineSnap Snap() const;
  void Restore(const TextLineSnap& s);
  // Replay: a line made again takes the identity and the bytes it had.
  void Recreate(uint32_t old_ident, const std::string& bytes);
  // Replay: the bytes from at offset become to.
  void Splice(uint32_t offset, std::string_view from, std::string_view to);

 private:
  friend class TextObj;
  template <class Item>
  friend void chain_insert_after(Item*& head, Item*& tail, Item* after, Item* item);
  template <class Item>
  friend void chain_unlink(Item*& head, Item*& tail, Item* item);

  // A line bit of the text object's: lines without records follow this one.
  static constexpr uint32_t kGapAfter = 1u << 31;

  // A record for a loaded line taken as read, not yet linked: its ident
  // given, its columns counted, nothing marked or recorded.
  TextLine(TextLineHost* tobj, const char* text, uint32_t n, uint32_t new_ident);

  TextLineHost* tobj_link = nullptr;
  TextBytes data;  // line encoding, never holds a NUL
  uint32_t data_columns = 0;
  uint32_t ident = 0;
  uint32_t idx = 0;
  uint32_t first_row = 0;
  uint16_t line_number = 0;
  uint16_t line_aux = 0;
  // The TextLine_ bits, and the text object's own above them.
  uint32_t line_flags_ = 0;
  // Records only: the next and previous lines that have records.
  TextLine* prev = nullptr;
  TextLine* next = nullptr;

  uint32_t DoInsert(uint32_t col, const char* text, const TextAttr& attr, uint32_t max_columns);
  void DoDelete(uint32_t col, uint32_t columns);
};
