// Profile lists, recent files, breakpoints and explorer settings.
#include "workbench/base/settings/cfglists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "platform/dirpath.h"
#include "workbench/base/settings/cfgchain.h"
#include "workbench/base/settings/cfgfields.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"

namespace {

// Entries are stored under their 1-based number as decimal text, so list index 0 reads key "1" and
// index 4 reads key "5".
std::string number_key(int n) { return std::to_string(n); }

// The most digits an entry number may have (a positive int).
constexpr size_t kListNumberDigits = 9;

// An entry's own values live under section, a backslash and its name: "Server" and "alpha" give
// "Server\alpha", and Cfg_EntryName takes the name back out after the first backslash.
std::string sub_section(const char* section, const std::string& name) { return std::string(section) + "\\" + name; }

// A path in the normal form of the file access layer.
std::string internal_path(const char* path) {
  // A null path is normalised as the empty text.
  std::string text = path ? path : "";
  DirUtil_NormalizePath(text);
  return text;
}

// The directory part of a file path.
std::string directory_of(const char* path) { return DirUtil_GetDir(internal_path(path)); }

}  // namespace

// ------------------------------------------------------------ profile lists

int Cfg_ListTotal(const char* section) {
  // An absent Total reads as 0, and a zero or negative Total means an empty list.
  const int total = Cfg_GetInt(section, "Total");
  if (total <= 0) return 0;
  // The usual list holds its last entry: no need to look further.
  if (!Cfg_GetString(section, number_key(total).c_str()).empty()) return total;
  // A damaged Total ("dword:7fffffff") does not make the list longer than
  // its section: the list ends with the last numbered entry it holds.
  int last = 0;
  // Only canonical positive numbers count: at most 9 digits, so std::stoi cannot overflow an int,
  // and no leading zero, so "07" is never taken for entry 7. Example: Total 10 with values "1",
  // "2", "5" and "12" gives 5, because entry 10 is empty and 12 lies beyond Total.
  for (const std::string& name : Cfg_ValueNames(section)) {
    if (name.empty() || name.size() > kListNumberDigits || name[0] == '0' ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const int n = std::stoi(name);
    if (n <= total && n > last) last = n;
  }
  return last;
}

std::string Cfg_ListAppend(const char* section, const char* name) {
  SYS_ASSERT(name);
  CfgProfileBatch batch;
  // The new number follows the trimmed total, so the first append repairs a damaged Total.
  // Example: Total 0x7fffffff with entries 1 to 5 stores the name under "6" and writes Total 6.
  // The batch writes the entry and the new Total together.
  int n = Cfg_ListTotal(section) + 1;
  Cfg_PutString(section, number_key(n).c_str(), name);
  Cfg_PutInt(section, "Total", n);
  return sub_section(section, name);
}

std::string Cfg_ListAppendUnique(const char* section, const char* name) {
  SYS_ASSERT(name);
  CfgProfileBatch batch;
  // The search and the append share one batch. The nested batch in Cfg_ListAppend does not write
  // on its own, so the check and the new entry reach the profile together.
  if (!Cfg_ListFind(section, name).empty()) return std::string();
  return Cfg_ListAppend(section, name);
}

std::string Cfg_ListGet(const char* section, int i) {
  // The stored Total bounds the index: callers walk Cfg_ListTotal entries.
  if (i < 0 || i >= Cfg_GetInt(section, "Total")) return std::string();
  // The 0-based index reads the 1-based key. An empty or absent value gives an empty result rather
  // than a bare "section\".
  std::string name = Cfg_GetString(section, number_key(i + 1).c_str());
  return name.empty() ? std::string() : sub_section(section, name);
}

std::string Cfg_ListFind(const char* section, const char* name) {
  // A null name matches nothing. The result is built from the stored spelling, so asking for
  // "ALPHA" returns "Server\alpha".
  if (name == nullptr) return std::string();
  int total = Cfg_ListTotal(section);
  for (int n = 1; n <= total; ++n) {
    std::string entry = Cfg_GetString(section, number_key(n).c_str());
    if (strcasecmp(entry.c_str(), name) == 0) return sub_section(section, entry);
  }
  return std::string();
}

std::string Cfg_EntryName(const char* path) {
  // A null path or a path without a backslash gives empty. Only the first backslash splits, so
  // "A\b\c" gives "b\c".
  const char* slash = path ? strchr(path, '\\') : nullptr;
  return slash ? std::string(slash + 1) : std::string();
}

void Cfg_ListClear(const char* section) {
  CfgProfileBatch batch;
  int total = Cfg_ListTotal(section);
  for (int n = 1; n <= total; ++n) {
    std::string key = number_key(n);
    std::string entry = Cfg_GetString(section, key.c_str());
    // The sub-section is deleted first, while its name can still be read from the numbered value;
    // the value goes after it. One batch covers every delete and the final Total.
    if (!entry.empty()) Cfg_DeleteSection(sub_section(section, entry).c_str());
    Cfg_DeleteValue(section, key.c_str());
  }
  Cfg_PutInt(section, "Total", 0);
}

std::vector<std::string> Cfg_ListNames(const char* section) {
  std::vector<std::string> names;
  int total = Cfg_ListTotal(section);
  for (int i = 0; i < total; ++i) {
    // Each index goes through Cfg_ListGet and back through Cfg_EntryName. A numbered value that is
    // empty yields an empty path and is skipped, so the result can be shorter than the total.
    std::string name = Cfg_EntryName(Cfg_ListGet(section, i).c_str());
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// ------------------------------------------------------------ recent files

namespace {

const char* const kRecentFiles = "Recent File List";

// Fits a path into 40 characters for the menu. The first choice keeps the first component and the
// file name: a 42-character path that begins "/work/" and ends "/main.cpp" becomes
// "/work/.../main.cpp". When that is still too long, "..." is put before the last 37 characters.
std::string shorten_default(const std::string& path) {
  const size_t limit = 40;
  if (path.size() <= limit) return path;
  size_t last = path.rfind('/');
  std::string name = last == std::string::npos ? path : path.substr(last + 1);
  size_t second = path.find('/', 1);
  // second < last requires a directory between the first component and the name; without one there
  // is nothing to elide.
  if (second != std::string::npos && second < last) {
    std::string shortened = path.substr(0, second) + "/..." + "/" + name;
    if (shortened.size() <= limit) return shortened;
  }
  return "..." + path.substr(path.size() - (limit - 3));
}

}  // namespace

bool CfgMruFiles::AddFile(const char* file_name) {
  SYS_ASSERT(file_name);
  // Paths are normalised before they are compared or stored, so the same spelling after
  // normalising shares one entry.
  return files.Add(internal_path(file_name));
}

std::string CfgMruFiles::GetDisplayName(int idx) const { return shorten_default(files.At(idx)); }

void CfgMruFiles::Load() {
  CfgProfileBatch batch;
  // The stored FileCount replaces the maximum only when it is present and not negative, and it is
  // capped at MaximumLimit (8).
  Cfg_GetInt(kRecentFiles, "FileCount", &files.maximum);
  if (files.maximum > MaximumLimit) files.maximum = MaximumLimit;
  files.Clear();
  for (const std::string& name : Cfg_ListNames(kRecentFiles)) files.Add(internal_path(name.c_str()), true);
  // Loading adds entries, so the change flag is cleared last; otherwise loading alone would make
  // Save write.
  files.changed = 0;
}

void CfgMruFiles::Save() {
  // Only a change is written. The list and its FileCount go out in one batch.
  if (!files.changed) return;
  CfgProfileBatch batch;
  files.Save(kRecentFiles);
  Cfg_PutInt(kRecentFiles, "FileCount", files.maximum);
}

// ------------------------------------------------------------ breakpoints

namespace {

const char* const kBreakpoints = "Breakpoints";

// True when `a` sorts before `b`: by file name (byte-wise), segment, line.
bool sorts_before(const CfgBreakpoint* a, const CfgBreakpoint* b) {
  // This is the same order as the sort in Load. Breakpoints with equal keys are not before each
  // other, so a new breakpoint lands after its equals.
  int c = strcmp(a->FileName.c_str(), b->FileName.c_str());
  if (c != 0) return c < 0;
  if (a->Segment != b->Segment) return a->Segment < b->Segment;
  return a->Line < b->Line;
}

}  // namespace

CfgBreakpoint::CfgBreakpoint(CfgBreakpoints* link, const char* new_file_name, uint16_t segment, uint16_t line,
                             CfgBreakpoint* near)
    : Segment(segment), Line(line) {
  SYS_ASSERT(link);
  SYS_ASSERT(new_file_name);
  // The name is set before the walk because sorts_before reads it from this object.
  FileName = new_file_name;
  anchor_link = link;
  CfgBreakpoint* after = near ? near : link->tail;
  while (after && after->next && sorts_before(after->next, this)) after = after->next;
  while (after && !sorts_before(after, this)) after = after->prev;
  cfg_chain_insert_after(link, after, this);
}

CfgBreakpoint::~CfgBreakpoint() {
  // A null anchor_link means the breakpoint is in no list, so nothing is told or unlinked.
  // Watchers hear while it is still linked.
  if (!anchor_link) return;
  anchor_link->Going(this);
  cfg_chain_unlink(anchor_link, this);
  anchor_link = nullptr;
}

void CfgBreakpoint::SetTargetName(const char* text) {
  // A null text clears the flag and the text, while an empty text still counts as set.
  has_target = text != nullptr;
  TargetName = text ? text : "";
}

void CfgBreakpoint::SetText(const char* text) {
  // A null text clears the flag; any other text, even an empty one, sets it.
  has_text = text != nullptr;
  Text = text ? text : "";
  for (char& c : Text)
    if (c == ';') c = ',';
}

std::string CfgBreakpoint::EntryText() const {
  std::string entry = FileName;
  if (has_text || FileName.find(';') != std::string::npos) {
    entry += ";";
    entry += Text;
  }
  uint32_t numbers[2] = {Segment, Line};
  entry += ";";
  entry += Cfg_FormatHexList(numbers, 2);
  return entry;
}

// Each delete unlinks the head, which moves the loop forward. Watchers hear of every breakpoint.
CfgBreakpoints::~CfgBreakpoints() {
  while (head) delete head;
}

void CfgBreakpoints::Remove(CfgBreakpoint* breakpoint) {
  // The breakpoint must belong to this list. Destroying it unlinks it and tells the watchers.
  SYS_ASSERT(breakpoint && breakpoint->anchor_link == this);
  delete breakpoint;
}

void CfgBreakpoints::Watch(CfgBreakpointWatch* watch) {
  SYS_ASSERT(watch);
  // A watcher added twice is kept once, so it hears each breakpoint once.
  if (std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
}

// Unwatching a watcher that is not registered does nothing.
void CfgBreakpoints::Unwatch(CfgBreakpointWatch* watch) { std::erase(watches_, watch); }

void CfgBreakpoints::Going(const CfgBreakpoint* breakpoint) {
  // A watcher may stop watching as it hears.
  const std::vector<CfgBreakpointWatch*> watches = watches_;
  // The copy is walked, but each watcher is checked against the live list before its call. One
  // unwatched by an earlier handler is passed over, and one added during the call first hears the
  // next breakpoint.
  for (CfgBreakpointWatch* w : watches)
    if (std::find(watches_.begin(), watches_.end(), w) != watches_.end()) w->BreakpointGoing(breakpoint);
}

void CfgBreakpoints::SetModified(bool flag) {
  if (flag) {
    changed = 1;
    pending = 1;
  } else {
    // Clearing the mark resets only changed; pending stays as it was.
    changed = 0;
  }
}

void CfgBreakpoints::Clear() {
  while (head) delete head;
  SYS_ASSERT(num_items == 0);
  changed = 0;
}

void CfgBreakpoints::Load() {
  CfgProfileBatch batch;
  Clear();
  struct Entry {
    std::string file, text;
    uint16_t segment, line;
  };
  std::vector<Entry> loaded;
  for (const std::string& name : Cfg_ListNames(kBreakpoints)) {
    // The last ";" starts the numbers and the one before it, if any, starts the text. Entries
    // without a ";", with numbers that do not parse, or with a value over 0xFFFF (Segment and Line
    // are 16-bit) are skipped.
    size_t semi = name.rfind(';');
    if (semi == std::string::npos) continue;
    std::string left = name.substr(0, semi);
    std::string text;
    size_t split = left.rfind(';');
    if (split != std::string::npos) {
      text = left.substr(split + 1);
      left.erase(split);
    }
    uint32_t numbers[2];
    if (!Cfg_ParseHexList(name.c_str() + semi + 1, numbers, 2)) continue;
    if (numbers[0] > 0xFFFF || numbers[1] > 0xFFFF) continue;
    loaded.push_back(
        {std::move(left), std::move(text), static_cast<uint16_t>(numbers[0]), static_cast<uint16_t>(numbers[1])});
  }
  // Sorted first, each breakpoint finds its place at the tail at once,
  // whatever order the profile holds them in.
  std::stable_sort(loaded.begin(), loaded.end(), [](const Entry& a, const Entry& b) {
    int c = strcmp(a.file.c_str(), b.file.c_str());
    if (c != 0) return c < 0;
    if (a.segment != b.segment) return a.segment < b.segment;
    return a.line < b.line;
  });
  const Entry* previous = nullptr;
  for (const Entry& e : loaded) {
    // One breakpoint a line: a repeated entry is dropped.
    if (previous && previous->file == e.file && previous->segment == e.segment && previous->line == e.line) continue;
    previous = &e;
    // The list owns the breakpoint: the constructor links it, and Clear, Remove or the list's
    // destructor frees it.
    CfgBreakpoint* bp = new CfgBreakpoint(this, e.file.c_str(), e.segment, e.line);
    if (!e.text.empty()) bp->SetText(e.text.c_str());
  }
  changed = 0;
}

void CfgBreakpoints::Save() {
  if (!changed) return;
  CfgProfileBatch batch;
  Cfg_ListClear(kBreakpoints);
  // The whole list is rewritten in chain order. Temporary breakpoints are left out, and pending is
  // not touched.
  for (CfgBreakpoint* bp = head; bp; bp = bp->next)
    if (!bp->temporary) Cfg_ListAppend(kBreakpoints, bp->EntryText().c_str());
  changed = 0;
}

// ------------------------------------------------------------ explorer

namespace {

const char* const kExplore = "Explore";

}  // namespace

void CfgExplore::SetOpenDirectory(const char* path, bool path_is_file) {
  // With path_is_file the directory part is taken, and a null path gives empty. Only a real change
  // marks the settings modified.
  std::string dir = path_is_file ? directory_of(path) : std::string(path ? path : "");
  if (dir != OpenDirectory) {
    OpenDirectory = dir;
    modified = 1;
  }
}

std::string CfgExplore::GetSaveDirectory() const {
  if (!SaveDirectory.empty()) return SaveDirectory;
  char cwd[4096];
  // A failing getcwd, for example a directory longer than the 4096-byte buffer, gives empty.
  if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
  return internal_path(cwd);
}

void CfgExplore::SetSaveDirectory(const char* path, bool path_is_file) {
  std::string dir = path_is_file ? directory_of(path) : std::string(path ? path : "");
  // The comparison goes through GetSaveDirectory. While SaveDirectory is empty, setting the
  // current directory changes nothing and leaves it empty, so it keeps following the working
  // directory.
  if (dir != GetSaveDirectory()) {
    SaveDirectory = dir;
    modified = 1;
  }
}

// Like each setter here, this marks the settings modified only when the value differs, so Save
// writes nothing after a set that changes nothing.
void CfgExplore::SetTreeWidth(int32_t value) {
  if (value != TreeWidth) {
    TreeWidth = value;
    modified = 1;
  }
}

void CfgExplore::SetListStyle(uint32_t value) {
  if (value != ListStyle) {
    ListStyle = value;
    modified = 1;
  }
}

void CfgExplore::SetFileFilter(int32_t value) {
  if (value != FileFilter) {
    FileFilter = value;
    modified = 1;
  }
}

void CfgExplore::SetFileMode(int32_t value) {
  if (value != FileMode) {
    FileMode = value;
    modified = 1;
  }
}

namespace {

// One table drives both Load and Save, so the keys read and the keys written are the same list.
const CfgField<CfgExplore> kExploreFields[] = {
    cfg_path("OpenDirectory", &CfgExplore::OpenDirectory), cfg_path("SaveDirectory", &CfgExplore::SaveDirectory),
    cfg_int("TreeWidth", &CfgExplore::TreeWidth),          cfg_hex("ListStyle", &CfgExplore::ListStyle),
    cfg_int("FileFilter", &CfgExplore::FileFilter),        cfg_int("FileMode", &CfgExplore::FileMode),
};

}  // namespace

void CfgExplore::Load() {
  CfgProfileBatch batch;
  cfg_load_fields(kExplore, this, kExploreFields);
  // Cleared after loading so that loading alone never makes Save write.
  modified = 0;
}

void CfgExplore::Save() {
  // Writes nothing unless a setter changed a value since the last Load or Save.
  if (!modified) return;
  CfgProfileBatch batch;
  cfg_save_fields(kExplore, *this, kExploreFields);
  modified = 0;
}
