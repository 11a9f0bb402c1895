// What a text file held, kept beside its document so that every write of
// the document's file gives back the bytes the user did not change.
//
// A document holds a file's lines otherwise than the file did: tabs
// expanded to blanks, ESCs left out, the blank lines after the last line
// with text dropped. A save would end its lines otherwise too: with the
// line end of the file's mode, where a line may have had a line end of its
// own, a NUL, or none at the end of the file. So each such line keeps what
// the file held, by the ident of its line (an ident survives edits, undo
// and redo), and the dropped blank lines are kept as they were read. A
// line read as it stands (no tab, ESC or blank at its end, the file's own
// line end) needs nothing: the document holds what the file held.
//
// Write is the one step that makes a text document's file, whatever made
// the text (typing, Replace All, undo, a recovered auto-save copy, a read
// again) and whichever path saves it (Save, Save As, Save All, the
// questions on closing and on Exit) or copies it (the auto-save copy, so
// that a document recovered from the copy still writes the bytes of the
// file it was read from).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbench/base/settings/config.h"
#include "workbench/files/dirutil.h"

class TextObj;
class TextLine;

// A line end the file access layer reads as one NUL (DIRSEP_NUL): a NUL
// with a LF behind it.
constexpr int TEXTEND_NUL_LF = DIRSEP_CRLF + 1;

class TextAsRead {
 public:
  void Clear();
  // Starts a file whose tabs are expanded by `tabs`.
  void Begin(const CfgEditItem& tabs);
  // The file mode of the line ends the file had.
  void SetMode(int mode) { read_->mode = mode; }
  // While the file is read: the line ident holds what was read as raw,
  // ended by line_end (a DIRSEP_ kind or TEXTEND_NUL_LF).
  void Add(uint32_t ident, std::string_view raw, int line_end);
  // While the file is read: a blank line read as raw, ended by line_end,
  // that may be one of those after the last line with text, which the
  // document does not show; a line with text, after which the blank lines
  // read so far are not.
  void AddBlank(std::string_view raw, int line_end);
  void AddText() { tail_.clear(); }

  // What the document holds of a line read as raw (tabs expanded to the
  // stops of `tabs`, ESCs left out), appended to out from its column
  // out->size().
  static void Expand(std::string_view raw, const CfgEditItem& tabs, std::string* out);
  // The bytes of a line end.
  static std::string_view EndBytes(int line_end);
  // A line's characters without its colour switches (an ESC and the code
  // behind it).
  static std::string Plain(std::string_view data);

  // Writes the text as a file in `mode` (a text file mode) to `file`:
  //  - the lines from the first to the last with text (blanks do not count;
  //    colour switches are left out), then the blank lines the file had
  //    after its last line with text; with no line of text, those blank
  //    lines alone, or every line when the file had none;
  //  - a line that holds what was read: the bytes read;
  //  - a line edited since: the bytes the file holds (the last save's) of
  //    the characters before and after what the user changed, the
  //    document's characters between them; a tab behind the change stays a
  //    tab while it still reaches the next stop within its blanks;
  //  - any other line: the document's characters without blanks at the end;
  //  - each line with the line end it had (the mode's when the mode changed
  //    since, unless it was a NUL; none only for the last line of the file),
  //    a new line with the mode's.
  // `step` hears the count of lines written after each. Gives what the file
  // holds once the write is committed (what was read stays what was read).
  TextAsRead Write(const TextObj& text, int mode, DirSaveFile& file,
                   const std::function<void(uint64_t)>& step = {}) const;

 private:
  struct Line {
    uint64_t offset = 0;
    uint32_t size = 0;
    int line_end = 0;
  };
  // The lines of one version of the file, by ident.
  struct Image {
    std::unordered_map<uint32_t, Line> lines;
    std::string bytes;
    int mode = 0;  // the file mode its line ends were written in
    void Add(uint32_t ident, std::string_view raw, int line_end);
    const Line* Find(uint32_t ident) const;
    std::string_view Raw(const Line& line) const { return std::string_view(bytes).substr(line.offset, line.size); }
  };
  // The bytes a line is written as in `mode`, and its line end: see Write.
  void Compose(const TextLine& record, std::string_view plain, int mode, std::string* out, int* line_end) const;
  // The bytes of the characters the user did not change in `raw`, around
  // the document's characters.
  void Merge(std::string_view raw, std::string_view plain, std::string* out) const;

  // The file as read, and as the last save wrote it (the same until then).
  std::shared_ptr<Image> read_ = std::make_shared<Image>();
  std::shared_ptr<Image> written_ = read_;
  // The blank lines after the last line with text, as runs of equal ones
  // (a file of nothing but line ends costs one run).
  struct Blanks {
    std::string raw;
    int line_end = 0;
    uint64_t count = 0;
  };
  std::vector<Blanks> tail_;
  std::optional<CfgEditItem> tabs_;
};
