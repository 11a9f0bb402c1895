#include "workbench/programs/textasread.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "workbench/editor/txtobj.h"

namespace {

constexpr char kEsc = 27;

int separator_of(int mode) {
  return mode == CfgFileMode_Text_LF ? DIRSEP_LF : mode == CfgFileMode_Text_CR ? DIRSEP_CR : DIRSEP_CRLF;
}

bool is_newline(int line_end) { return line_end == DIRSEP_CR || line_end == DIRSEP_LF || line_end == DIRSEP_CRLF; }

std::string_view trimmed(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void put(DirSaveFile& file, std::string_view bytes) {
  if (bytes.empty()) return;
  // No room makes the commit fail; nothing is written here then.
  if (uint8_t* at = file.WriteBlock(static_cast<uint32_t>(bytes.size()))) std::memcpy(at, bytes.data(), bytes.size());
}

}  // namespace

void TextAsRead::Clear() {
  read_ = std::make_shared<Image>();
  written_ = read_;
  tail_.clear();
  tabs_.reset();
}

void TextAsRead::Begin(const CfgEditItem& tabs) {
  Clear();
  tabs_.emplace(tabs);
}

void TextAsRead::Add(uint32_t ident, std::string_view raw, int line_end) { read_->Add(ident, raw, line_end); }

void TextAsRead::AddBlank(std::string_view raw, int line_end) {
  if (tail_.empty() || tail_.back().raw != raw || tail_.back().line_end != line_end)
    tail_.push_back({std::string(raw), line_end, 0});
  ++tail_.back().count;
}

void TextAsRead::Image::Add(uint32_t ident, std::string_view raw, int line_end) {
  lines[ident] = {bytes.size(), static_cast<uint32_t>(raw.size()), line_end};
  bytes.append(raw);
}

const TextAsRead::Line* TextAsRead::Image::Find(uint32_t ident) const {
  auto at = lines.find(ident);
  return at == lines.end() ? nullptr : &at->second;
}

void TextAsRead::Expand(std::string_view raw, const CfgEditItem& tabs, std::string* out) {
  for (char c : raw) {
    if (c == '\t') {
      uint32_t fill = 0;
      const char* blank = tabs.GetIndentBlanks(static_cast<uint32_t>(out->size()), &fill);
      out->append(blank, fill);
      if (fill == 0) out->push_back(' ');
    } else if (c != kEsc) {
      out->push_back(c);
    }
  }
}

std::string TextAsRead::Plain(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == kEsc) {
      ++i;
      continue;
    }
    out.push_back(data[i]);
  }
  return out;
}

std::string_view TextAsRead::EndBytes(int line_end) {
  switch (line_end) {
    case DIRSEP_NUL: return std::string_view("\0", 1);
    case TEXTEND_NUL_LF: return std::string_view("\0\n", 2);
    case DIRSEP_CR: return "\r";
    case DIRSEP_LF: return "\n";
    case DIRSEP_CRLF: return "\r\n";
    default: return std::string_view();
  }
}

void TextAsRead::Compose(const TextLine& record, std::string_view plain, int mode, std::string* out,
                         int* line_end) const {
  // A line end of its own follows a change of the mode since it was written
  // (a NUL stays).
  auto end_of = [mode](const Image& image, const Line& line) {
    return image.mode != mode && is_newline(line.line_end) ? separator_of(mode) : line.line_end;
  };
  std::string read;
  if (const Line* as_read = read_->Find(record.Ident())) {
    Expand(read_->Raw(*as_read), *tabs_, &read);
    if (read == plain) {
      out->assign(read_->Raw(*as_read));
      *line_end = end_of(*read_, *as_read);
      return;
    }
  }
  const Image& last = written_->Find(record.Ident()) ? *written_ : *read_;
  const Line& line = *last.Find(record.Ident());
  Merge(last.Raw(line), plain, out);
  *line_end = end_of(last, line);
}

// The characters the user did not change are those of the longest common
// beginning and end of what was read and what the line holds now. The
// bytes read stand for them: those of the beginning where they expand to
// exactly its characters (a tab cut by the change gives its blanks), those
// of the end as they are, but that a tab there, which the change moved,
// still ends where its blanks end: it reaches the next stop from where it
// stands now, and blanks make up the rest (it gives its blanks when the
// next stop lies beyond them).
void TextAsRead::Merge(std::string_view raw, std::string_view plain, std::string* out) const {
  std::string read;
  Expand(raw, *tabs_, &read);
  out->clear();
  if (read == plain) {
    out->assign(raw);
    return;
  }
  // reach[i]: the characters the first i bytes read expand to.
  std::vector<size_t> reach(raw.size() + 1, 0);
  {
    std::string upto;
    for (size_t i = 0; i < raw.size(); ++i) {
      Expand(raw.substr(i, 1), *tabs_, &upto);
      reach[i + 1] = upto.size();
    }
  }
  const size_t limit = std::min(read.size(), plain.size());
  size_t prefix = 0;
  while (prefix < limit && read[prefix] == plain[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < limit - prefix && read[read.size() - 1 - suffix] == plain[plain.size() - 1 - suffix]) ++suffix;
  // The bytes before the change: all that expand within the beginning.
  const size_t head = static_cast<size_t>(std::upper_bound(reach.begin(), reach.end(), prefix) - reach.begin()) - 1;
  // The bytes after it: from the first that starts within the end.
  const size_t tail = std::max(
      head, static_cast<size_t>(std::lower_bound(reach.begin(), reach.end(), read.size() - suffix) - reach.begin()));
  size_t column = plain.size() - (read.size() - reach[tail]);
  std::string_view middle = plain.substr(reach[head], column - reach[head]);
  // Blanks the user left at the end of the line are not written.
  if (tail == raw.size()) middle = trimmed(middle);
  out->append(raw.substr(0, head));
  out->append(middle);
  for (size_t i = tail; i < raw.size(); ++i) {
    if (raw[i] != '\t') {
      out->push_back(raw[i]);
      column += reach[i + 1] - reach[i];
      continue;
    }
    // The tab and the blanks behind it end where they ended.
    size_t end = i + 1;
    while (end < raw.size() && raw[end] == ' ') ++end;
    const size_t width = reach[end] - reach[i];
    uint32_t fill = 0;
    tabs_->GetIndentBlanks(static_cast<uint32_t>(column), &fill);
    const size_t reaches = fill == 0 ? 1 : fill;
    if (reaches <= width) out->push_back('\t');
    out->append(reaches <= width ? width - reaches : width, ' ');
    column += width;
    i = end - 1;
  }
}

TextAsRead TextAsRead::Write(const TextObj& text, int mode, DirSaveFile& file,
                             const std::function<void(uint64_t)>& step) const {
  const int separator = separator_of(mode);
  uint64_t count = 0, last = 0;
  bool any_text = false;
  text.ReadLines([&](std::string_view line) {
    if (!trimmed(Plain(line)).empty()) {
      last = count;
      any_text = true;
    }
    ++count;
    return true;
  });
  TextAsRead next;
  next.read_ = read_;
  next.written_ = std::make_shared<Image>();
  next.written_->mode = mode;
  next.tabs_ = tabs_;
  next.tail_ = tail_;
  // The blank lines the file ended with, as read (their line ends follow a
  // change of the mode too).
  auto put_tail = [&] {
    for (const Blanks& blanks : tail_) {
      const int end = read_->mode != mode && is_newline(blanks.line_end) ? separator : blanks.line_end;
      for (uint64_t i = 0; i < blanks.count; ++i) {
        put(file, blanks.raw);
        put(file, EndBytes(end));
      }
    }
  };
  if (!any_text) {
    // An emptied file keeps the blank lines it ended with; one that had
    // none is written line by line.
    if (!tail_.empty() || count == 0) {
      put_tail();
      return next;
    }
    last = count - 1;
  }
  uint64_t written = 0;
  std::string bytes;
  text.ReadLinesWithRecords([&](std::string_view data, const TextLine* record) {
    const std::string plain = Plain(data);
    int end = separator;
    const bool kept = record != nullptr && tabs_ &&
                      (read_->Find(record->Ident()) != nullptr || written_->Find(record->Ident()) != nullptr);
    if (kept) {
      Compose(*record, plain, mode, &bytes, &end);
    } else {
      bytes.assign(trimmed(plain));
    }
    // Only the file's last line goes without a line end.
    if (end == DIRSEP_NONE && (written != last || !tail_.empty())) end = separator;
    put(file, bytes);
    put(file, EndBytes(end));
    if (kept) next.written_->Add(record->Ident(), bytes, end);
    ++written;
    if (step) step(written);
    return written <= last;
  });
  put_tail();
  return next;
}
