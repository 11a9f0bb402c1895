// What an undo record asks of the text it replays onto (TextObj implements
// it): the stacks the records move between, the modified flag, and the
// changes of lines by index. Declared below the records, so that they know
// the text only through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextStack;
struct TextLineSnap;

class TextUndoHost {
 public:
  virtual ~TextUndoHost() = default;

  // The text's stacks: a record undone moves onto the redo stack, one redone
  // back onto the undo stack.
  virtual TextStack& UndoRecords() = 0;
  virtual TextStack& RedoRecords() = 0;
  // Marks the text modified, or back at the state its owner saved.
  virtual void SetModified(bool on) = 0;

  // The bytes from at offset of line `line` become to.
  virtual void SpliceLine(uint32_t line, uint32_t offset, std::string_view from, std::string_view to) = 0;
  // Makes line `line` again, with the identity and the bytes it had: in front
  // of the line at that index, or as the last line when there is none.
  virtual void RemakeLine(uint32_t line, uint32_t ident, const std::string& bytes) = 0;
  // Destroys line `line`.
  virtual void RemoveLine(uint32_t line) = 0;
  // Replaces count lines from index first with the snapshots.
  virtual void ReplaceLines(uint32_t first, uint32_t count, const std::vector<TextLineSnap>& snaps) = 0;
};
