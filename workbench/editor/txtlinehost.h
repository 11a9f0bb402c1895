// What a line asks of the text object it belongs to (TextObj implements it):
// whether its changes are recorded and where their records go, its index,
// the room its record takes, and its place in the chain of lines. Declared
// below the lines, so that a line knows its text only through it.
#pragma once

#include <cstdint>

#include "workbench/editor/txtattr.h"

class TextLine;
class TextStore;
class TextUndoRecord;

class TextLineHost : public TextCodes {
 public:
  virtual ~TextLineHost() = default;

  // Whether the lines' changes are recorded for undo now.
  virtual bool Recording() const = 0;
  // Whether the text differs from what its owner saved last (a record of a
  // change keeps what it was before the change).
  virtual bool IsModified() const = 0;
  // Takes the record of a change a line made while recording, with the
  // modified flag from before the change.
  virtual void SaveRecord(TextUndoRecord* rec, bool was_modified) = 0;
  // The index of a line of the text (the line's Index() from then on).
  virtual uint32_t IndexOf(TextLine* line) = 0;
  // A line's bytes changed: the text is modified, and the room a line may
  // take grows with the line.
  virtual void LineChanged(const TextLine* line) = 0;

  // Where the records of the lines are placed; a line's room goes back there.
  virtual TextStore& Store() = 0;
  // Links a line just made into the chain: behind the last line when at is
  // null, else in front of or behind at (mode, a TextLineInsertMode); gives
  // it its ident and records its making.
  virtual void Link(TextLine* line, TextLine* at, int mode) = 0;
  // Unlinks a line that goes, and records its going.
  virtual void Unlink(TextLine* line) = 0;
  // Makes the record of the first (or the last) line without one behind line
  // and returns it.
  virtual TextLine* MakeGapLine(TextLine* line, bool first) = 0;
};
