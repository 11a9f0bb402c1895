/*
 * Builds the explore window's model. It reads mountinfo text into volumes and grows a tree of
 * places, server entries and folders whose children are listed on first expansion through a
 * placeholder flag. It maps tree nodes to paths and back, turns directory entries into formatted,
 * sorted list rows, and decides what OK in the file-name field asks for. `Build` must run before
 * path lookups can find any place or server, because the constructor's root has no children.
 * `Explore_DocAction` resolves names against the current folder, asks `file_seen` at most once per
 * path, and adds no step after a look reports the server unreachable.
 */
#include "workbench/explorer/exploremodel.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>

#include "platform/dirpath.h"

namespace {

// Widths beyond this come from a damaged profile.
constexpr long long max_column_width = 4096;
constexpr int default_tree_width = 192;
// The list styles: large icons, details, small icons, list.
constexpr long long max_list_style = 3;
// An index into the styles above, used when the stored style is missing or outside 0 to 3.
constexpr uint32_t default_list_style = 1;

// File systems of remote volumes.
constexpr std::string_view remote_types[] = {"nfs", "nfs4", "cifs", "fuse.sshfs"};
// File systems of optical media.
constexpr std::string_view optical_types[] = {"iso9660", "udf"};

// An exact, case-sensitive match of `value` against the entries of a fixed array, such as the file
// system type lists.
bool OneOf(std::string_view value, const auto& list) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Splits a line on blanks.
std::vector<std::string_view> Fields(std::string_view line) {
  // Runs of blanks collapse, and leading or trailing blanks give no empty field: "  a  b " gives
  // {"a","b"}. Tabs are not separators. The views point into `line`, so they live only as long as
  // that text.
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = pos;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

// Undoes mountinfo's octal escapes ("\040" for a blank).
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The escape needs three characters after the backslash. A backslash near the end, or one not
    // followed by three octal digits, is copied as it is.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const char a = text[i + 1], b = text[i + 2], c = text[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // A first digit limited to 0 to 3 keeps the value within a byte (3*64+7*8+7 = 255). "\040"
        // gives 0*64+4*8+0 = 32, a blank.
        out.push_back(static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Compares byte by byte after `tolower` in the current C locale and returns -1, 0 or 1. When one
// string is a prefix of the other, the shorter sorts first: "ab" against "ABC" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::unique_ptr<ExploreNode> MakeNode(ExploreNodeKind kind, std::string text, std::string path, int image) {
  auto node = std::make_unique<ExploreNode>();
  node->kind = kind;
  node->text = std::move(text);
  node->path = std::move(path);
  node->image = image;
  return node;
}

// Sets the back pointer, then moves ownership into `parent.children`. The returned reference stays
// valid when the vector grows, because each node lives on the heap.
ExploreNode& Adopt(ExploreNode& parent, std::unique_ptr<ExploreNode> child) {
  child->parent = &parent;
  parent.children.push_back(std::move(child));
  return *parent.children.back();
}

// True when `path` is `prefix` or lies below it.
bool Holds(const std::string& prefix, const std::string& path) {
  // The root holds every absolute path. Without this case the boundary test below would look at
  // `path[1]`, so "/usr" would fail.
  if (prefix == "/") return !path.empty() && path[0] == '/';
  // The prefix must end at a component boundary: "/media/a" holds "/media/a/x" but not
  // "/media/ab".
  return path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

// ------------------------------------------------------------ places

std::vector<ExploreVolume> Explore_ParseMountInfo(std::string_view text,
                                                  const std::function<bool(std::string_view)>& is_removable) {
  std::vector<ExploreVolume> volumes;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    // A last line without a newline is still read, and `text` becomes empty so the loop ends.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);

    // id parent major:minor root mount-point options [optional...] - type source super-options
    const std::vector<std::string_view> f = Fields(line);
    const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    // At least six fields must come before the separator, so that `f[2]` and `f[4]` exist, and two
    // must come after it (type and source). Otherwise the line is skipped.
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    const std::string_view type = dash[1], source = dash[2];
    const bool remote = OneOf(type, remote_types);
    // Local file systems must be backed by a "/dev/" source, so sources such as proc or tmpfs drop
    // out here.
    if (!remote && source.substr(0, 5) != "/dev/") continue;

    ExploreVolume volume;
    volume.mount_point = Unescape(f[4]);
    // Only absolute mount points other than "/" are kept, because `Build` adds "/" itself.
    if (volume.mount_point.empty() || volume.mount_point[0] != '/' || volume.mount_point == "/") continue;
    // The first line for a mount point wins, and later mounts over it are ignored.
    const bool seen = std::any_of(volumes.begin(), volumes.end(),
                                  [&](const ExploreVolume& v) { return v.mount_point == volume.mount_point; });
    if (seen) continue;
    // The image is chosen in this order: remote, optical, then removable. `is_removable` is only
    // asked about local, non-optical volumes, and any other volume keeps the fixed image.
    if (remote)
      volume.image = EXPLORE_IMAGE_REMOTE;
    else if (OneOf(type, optical_types))
      volume.image = EXPLORE_IMAGE_OPTICAL;
    else if (is_removable && is_removable(f[2]))
      volume.image = EXPLORE_IMAGE_REMOVABLE;
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

bool Explore_IsRemovableDevice(std::string_view major_minor) {
  // An empty value is refused, and so is a '/', which would let the path leave the device's own
  // directory under /sys/dev/block.
  if (major_minor.empty() || major_minor.find('/') != std::string_view::npos) return false;
  std::ifstream in("/sys/dev/block/" + std::string(major_minor) + "/removable");
  char c = 0;
  // Only a first character of '1' counts. A file that is missing or unreadable gives false.
  return in.get(c) && c == '1';
}

// ------------------------------------------------------------ tree

ExploreTree::ExploreTree(ExploreLister lister)
    : lister_(std::move(lister)),
      root_(MakeNode(ExploreNodeKind::computer, "My Computer", "", EXPLORE_IMAGE_COMPUTER)) {}

void ExploreTree::Build(const std::string& home, const std::vector<ExploreVolume>& volumes,
                        const std::vector<ExploreServer>& servers) {
  // Replacing the root destroys the old tree, so any node pointers or references kept from before
  // dangle.
  root_ = MakeNode(ExploreNodeKind::computer, "My Computer", "", EXPLORE_IMAGE_COMPUTER);
  auto add_place = [this](const std::string& mount_point, int image) {
    ExploreNode& node = Adopt(*root_, MakeNode(ExploreNodeKind::place, mount_point, mount_point, image));
    // A place starts collapsed with a placeholder, so `AddChildren` lists it on first expansion.
    node.has_dummy_folder = true;
  };
  add_place("/", EXPLORE_IMAGE_FIXED);
  if (!home.empty() && home != "/") add_place(home, EXPLORE_IMAGE_FIXED);
  for (const ExploreVolume& volume : volumes)
    if (volume.mount_point != home) add_place(volume.mount_point, volume.image);
  for (const ExploreServer& server : servers) {
    ExploreNode& node =
        Adopt(*root_, MakeNode(ExploreNodeKind::server_entry, server.name, server.name + "://", EXPLORE_IMAGE_REMOTE));
    node.second_text = server.title;
    node.has_dummy_folder = true;
  }
}

void ExploreTree::AddChildren(ExploreNode& node) {
  if (!node.has_dummy_folder) return;
  // The flag is cleared before listing. A listing that fails leaves the node with neither children
  // nor placeholder until `RemoveChildren` restores the placeholder.
  node.has_dummy_folder = false;
  std::vector<std::unique_ptr<ExploreNode>> folders;
  auto add = [&folders](const std::string& name, uint32_t mode) {
    // Only folders become nodes, whether they come from list rows or from the lister.
    if ((mode & DIRENTRY_FOLDER) == 0) return;
    // A folder node stores no path. `GetPathFromNode` rebuilds it from the parent chain.
    auto child = MakeNode(ExploreNodeKind::folder, name, "", EXPLORE_IMAGE_FOLDER);
    child->has_dummy_folder = (mode & DIRENTRY_HAS_SUBFOLDERS) != 0;
    folders.push_back(std::move(child));
  };
  const std::string path = GetPathFromNode(node);
  // When the file list already shows this folder, its rows are reused instead of listing the
  // folder a second time.
  if (const std::vector<ExploreRow>* rows = shown_ ? shown_(path) : nullptr) {
    for (const ExploreRow& row : *rows) add(row.name, row.mode);
  } else {
    if (!lister_) return;
    std::unique_ptr<DirList> list = lister_(path, DIRLIST_FOLDERS);
    if (!list) return;
    while (std::unique_ptr<DirEntry> entry = list->Next()) add(entry->name, entry->mode);
  }
  // Sorted without regard to case. The sort is stable, so names that differ only in case keep the
  // listing's order.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return CompareNoCase(a->text, b->text) < 0; });
  // Appended after any children already present.
  for (auto& folder : folders) Adopt(node, std::move(folder));
}

void ExploreTree::RemoveChildren(ExploreNode& node) {
  // The computer root is never collapsed, because its children are the places made by `Build`.
  if (node.kind == ExploreNodeKind::computer) return;
  node.children.clear();
  node.has_dummy_folder = true;
}

std::string ExploreTree::GetPathFromNode(const ExploreNode& node, std::string* error) {
  switch (node.kind) {
    // The empty path, which `GetNodeFromPath` maps back to the root.
    case ExploreNodeKind::computer: return {};
    case ExploreNodeKind::place:
    case ExploreNodeKind::server_entry: return node.path;
    case ExploreNodeKind::folder:
      // Recurses up to the place or server entry and appends this folder's name. For example,
      // folder "b" under folder "a" under place "/media/x" gives "/media/x/a/b". A folder without
      // a parent, or directly under the computer (an empty path), falls through to the error.
      if (node.parent != nullptr) {
        std::string path = GetPathFromNode(*node.parent, error);
        if (!path.empty()) {
          DirUtil_AppendPath(path, node.text.c_str());
          return path;
        }
      }
      break;
  }
  if (error != nullptr) *error = EXPLORE_NODE_NOT_HANDLED;
  return {};
}

ExploreNode* ExploreTree::GetNodeFromPath(const std::string& path, std::string* error) {
  // The empty path is the root, the inverse of the computer case above.
  if (path.empty()) return root_.get();
  ExploreNode* base = nullptr;
  std::string rest;
  if (const char* on_server = DirUtil_SkipServerPrefix(path.c_str())) {
    const std::string name = path.substr(0, path.find("://"));
    for (auto& child : root_->children)
      if (child->kind == ExploreNodeKind::server_entry && child->text == name) base = child.get();
    if (base == nullptr) {
      if (error != nullptr) *error = std::string(EXPLORE_PREFIX_NOT_HANDLED) + path;
      return nullptr;
    }
    rest = on_server;
  } else if (path[0] == '/') {
    // The deepest place that holds the path wins. For "/media/x/a" with the places "/" and
    // "/media/x", the base is "/media/x" and the rest is "/a".
    for (auto& child : root_->children)
      if (child->kind == ExploreNodeKind::place && Holds(child->path, path) &&
          (base == nullptr || child->path.size() > base->path.size()))
        base = child.get();
    if (base == nullptr) {
      if (error != nullptr) *error = std::string(EXPLORE_DRIVE_NOT_HANDLED) + path;
      return nullptr;
    }
    // For "/" the leading slash is dropped. For any other place the rest starts with '/' or is
    // empty, and empty components are skipped below.
    rest = base->path == "/" ? path.substr(1) : path.substr(base->path.size());
  } else {
    if (error != nullptr) *error = std::string(EXPLORE_PREFIX_NOT_HANDLED) + path;
    return nullptr;
  }

  ExploreNode* node = base;
  size_t pos = 0;
  // Walks one component at a time. Repeated or trailing slashes give empty components, which are
  // skipped.
  while (pos < rest.size()) {
    size_t end = rest.find('/', pos);
    if (end == std::string::npos) end = rest.size();
    const std::string component = rest.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    // Lists the node if it still holds a placeholder, and does nothing once it has been expanded.
    AddChildren(*node);
    ExploreNode* next = nullptr;
    for (auto& child : node->children)
      if (child->text == component) next = child.get();
    // A missing folder returns null without setting `error`, so callers can tell a missing folder
    // from a path form that is not handled.
    if (next == nullptr) return nullptr;
    node = next;
  }
  return node;
}

// ------------------------------------------------------------ file list

const ExploreColumn explore_columns[EXPLORE_COLUMN_COUNT] = {
    {"File Name", 192}, {"Size", 64}, {"Last Modified", 96}, {"Mode", 48}, {"Owner", 64}, {"Group", 64},
};

int Explore_ColumnWidth(int column, std::optional<long long> stored) {
  // An unknown column index gives width 0.
  if (column < 0 || column >= EXPLORE_COLUMN_COUNT) return 0;
  const int fallback = explore_columns[column].default_width;
  // Any stored value outside 1 to 4096 gives the default: 0 or 5000 for the name column gives 192.
  if (!stored || *stored <= 0 || *stored > max_column_width) return fallback;
  return static_cast<int>(*stored);
}

int Explore_TreeWidth(std::optional<long long> stored) {
  if (!stored || *stored <= 0 || *stored > max_column_width) return default_tree_width;
  return static_cast<int>(*stored);
}

uint32_t Explore_ListStyle(std::optional<long long> stored) {
  // A stored 4 or -1 gives style 1.
  if (!stored || *stored < 0 || *stored > max_list_style) return default_list_style;
  return static_cast<uint32_t>(*stored);
}

ExploreRow Explore_RowFromEntry(const DirEntry& entry) {
  ExploreRow row;
  row.name = entry.name;
  row.owner = entry.owner;
  row.group = entry.group;
  row.size = entry.size;
  row.time = entry.time;
  row.mode = entry.mode;
  return row;
}

int Explore_RowImage(const ExploreRow& row) {
  // The image is chosen in this order: folder, program name, text name, executable bit, plain
  // file.
  if (row.IsFolder()) return EXPLORE_IMAGE_FOLDER;
  if (DirUtil_IsProgFile(row.name.c_str())) return EXPLORE_IMAGE_PROGRAM;
  if (DirUtil_IsTextFile(row.name.c_str())) return EXPLORE_IMAGE_TEXT;
  return (row.mode & DIRENTRY_EXECUTABLE) != 0 ? EXPLORE_IMAGE_EXECUTABLE : EXPLORE_IMAGE_FILE;
}

std::string Explore_ModeText(uint32_t mode) {
  std::string text;
  // Each character shows one bit: a readable, executable folder gives "dr-x".
  text += (mode & DIRENTRY_FOLDER) != 0 ? 'd' : '-';
  text += (mode & DIRENTRY_READABLE) != 0 ? 'r' : '-';
  text += (mode & DIRENTRY_WRITABLE) != 0 ? 'w' : '-';
  text += (mode & DIRENTRY_EXECUTABLE) != 0 ? 'x' : '-';
  return text;
}

std::string Explore_CellText(const ExploreRow& row, int column) {
  switch (column) {
    case EXPLORE_COLUMN_NAME: return row.name;
    case EXPLORE_COLUMN_SIZE:
      // The size cell is empty for folders. Files show the size as an unsigned number.
      return row.IsFolder() ? std::string() : std::to_string(static_cast<unsigned long>(row.size));
    case EXPLORE_COLUMN_TIME: {
      // A time of 0 means unknown and gives an empty cell.
      if (row.time == 0) return {};
      const std::time_t t = static_cast<std::time_t>(row.time);
      std::tm local{};
      if (localtime_r(&t, &local) == nullptr) return {};
      char text[64];
      // "%x" is the locale's short date. When the text does not fit in 64 bytes, `strftime`
      // returns 0 and the cell is empty.
      const size_t n = std::strftime(text, sizeof text, "%x %H:%M", &local);
      return std::string(text, n);
    }
    case EXPLORE_COLUMN_MODE: return Explore_ModeText(row.mode);
    case EXPLORE_COLUMN_OWNER: return row.owner;
    case EXPLORE_COLUMN_GROUP: return row.group;
    default: return {};
  }
}

std::vector<ExploreRow> Explore_FillRows(DirList& list, const std::function<bool(const std::string&)>& matches,
                                         int column) {
  std::vector<ExploreRow> rows;
  while (std::unique_ptr<DirEntry> entry = list.Next()) {
    ExploreRow row = Explore_RowFromEntry(*entry);
    // Folders always pass the filter, and an empty `matches` accepts every file.
    if (row.IsFolder() || !matches || matches(row.name)) rows.push_back(std::move(row));
  }
  Explore_SortRows(rows, column);
  return rows;
}

void Explore_SortRows(std::vector<ExploreRow>& rows, int column) {
  auto key = [column](const ExploreRow& a, const ExploreRow& b) -> int {
    switch (column) {
      // The numeric columns compare as unsigned values. The name column and unknown columns give
      // 0, so those rows fall through to the name order.
      case EXPLORE_COLUMN_SIZE: return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
      case EXPLORE_COLUMN_TIME: return a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
      case EXPLORE_COLUMN_MODE: return a.mode < b.mode ? -1 : (a.mode > b.mode ? 1 : 0);
      case EXPLORE_COLUMN_OWNER: return CompareNoCase(a.owner, b.owner);
      case EXPLORE_COLUMN_GROUP: return CompareNoCase(a.group, b.group);
      default: return 0;
    }
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const ExploreRow& a, const ExploreRow& b) {
    // Folders come before files whatever the column.
    if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
    if (const int k = key(a, b); k != 0) return k < 0;
    if (const int n = CompareNoCase(a.name, b.name); n != 0) return n < 0;
    // The last tie-break is byte order, so "A" and "a" still get a fixed order ("A" first).
    return a.name < b.name;
  });
}

// ------------------------------------------------------------ file-name field

std::vector<std::string> Explore_SplitNames(std::string_view field) {
  std::vector<std::string> names;
  std::string name;
  bool quoted = false;
  for (const char c : field) {
    // A quote toggles quoting and is dropped. `a "b c"d` gives {"a","b cd"}, and a quote left open
    // keeps the rest of the field in one name.
    if (c == '"') {
      quoted = !quoted;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else {
      name.push_back(c);
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

std::string Explore_ResolveName(const std::string& folder, const std::string& name) {
  return DirUtil_ResolveName(folder, name);
}

namespace {

// Whether the last part of a path has a "." of its own.
bool HasExtension(const std::string& path) {
  const size_t last = path.rfind('/');
  // Looks for a '.' after the last '/'. "dir.v/name" has no extension, while "/a/.profile" has
  // one, because a leading dot counts.
  return path.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
}

}  // namespace

namespace {

// The names of the field. A field without quotes is one name when it names
// a folder there as a whole, and in Open a file there too; else blanks
// separate names (Save As then refuses them: a file is saved under one
// name). `split_at_blank`: a name the user may have meant whole was cut at
// its blanks.
std::vector<std::string> FieldNames(const ExploreActionInput& input,
                                    const std::function<DirFileSeen(const std::string&)>& seen, bool* split_at_blank) {
  *split_at_blank = false;
  // Names from the list's selection are used as given, without splitting.
  if (!input.names.empty()) return input.names;
  const std::string_view field = input.field;
  const size_t first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Blanks and tabs are trimmed from both ends, and an all-blank field gives no names.
  const std::string whole(field.substr(first, field.find_last_not_of(" \t") - first + 1));
  // A field with quotes, or one without inner blanks, is split the ordinary way.
  if (whole.find('"') != std::string::npos || whole.find_first_of(" \t") == std::string::npos)
    return Explore_SplitNames(whole);
  const std::string path = Explore_ResolveName(input.folder, whole);
  const bool file = input.mode == ExploreMode::open && seen(path) == DirFileSeen::present;
  // The whole field stays one name when it is a folder path or a subfolder item, or in Open an
  // existing file. For example, an existing "my notes" in Open gives {"my notes"}. The look made
  // here is cached, and it can set `unreachable`.
  if (file || (input.is_folder && input.is_folder(path)) || (input.is_subfolder && input.is_subfolder(whole)))
    return {whole};
  *split_at_blank = true;
  return Explore_SplitNames(whole);
}

}  // namespace

std::vector<ExploreAction> Explore_DocAction(const ExploreActionInput& input) {
  // Each path is looked at once (a look at a server's file asks the
  // server); once the link has failed, nothing more is asked or done.
  std::map<std::string, DirFileSeen> looked;
  bool unreachable = false;
  auto seen = [&](const std::string& path) {
    // Without `file_seen`, every path counts as absent.
    if (!input.file_seen) return DirFileSeen::absent;
    auto at = looked.find(path);
    // Only the first look at a path calls `file_seen`, and later looks reuse the cached answer.
    if (at == looked.end()) at = looked.emplace(path, input.file_seen(path)).first;
    if (at->second == DirFileSeen::unreachable) unreachable = true;
    return at->second;
  };
  bool split_at_blank = false;
  const std::vector<std::string> names = FieldNames(input, seen, &split_at_blank);
  // A failed look while splitting the field ends the whole action.
  if (names.empty() || unreachable) return {};
  const char* ask_create = split_at_blank ? EXPLORE_ASK_CREATE_SPLIT : EXPLORE_ASK_CREATE;
  if (names.size() == 1) {
    const std::string& name = names[0];
    if (name == ".") return {};
    if (name == "..") return {{ExploreStep::up, {}, {}}};
    // A name ending in "/" names a folder, there or not: the tree goes to
    // it or says that it cannot. It is never a file to open, create or
    // save ("dir/" completed to "dir/.PROG").
    if (name.back() == '/') return {{ExploreStep::navigate, Explore_ResolveName(input.folder, name), {}}};
    // A bare name of a subfolder item navigates into it.
    if (name.find('/') == std::string::npos && input.is_subfolder && input.is_subfolder(name))
      return {{ExploreStep::navigate, Explore_ResolveName(input.folder, name), {}}};
    // A name containing '/' navigates only when `is_folder` says the resolved path is a folder.
    if (name.find('/') != std::string::npos && input.is_folder) {
      const std::string path = Explore_ResolveName(input.folder, name);
      if (input.is_folder(path)) return {{ExploreStep::navigate, path, {}}};
    }
  }
  // Only an answer of present counts as existing.
  auto exists = [&seen](const std::string& path) { return seen(path) == DirFileSeen::present; };

  if (input.mode == ExploreMode::save_as) {
    // Save As takes exactly one name.
    if (names.size() > 1)
      return {{ExploreStep::refuse, {}, split_at_blank ? EXPLORE_SEVERAL_NAMES_SPLIT : EXPLORE_SEVERAL_NAMES}};
    std::string path = Explore_ResolveName(input.folder, names[0]);
    // A program saved under a name without an extension is given ".PROG":
    // the Open window and the tools know a program file by it.
    if (input.binary_program && !HasExtension(path)) DirUtil_AddProgExt(path);
    // The replace question is asked about the name actually written, after `save_name` has changed
    // it.
    if (input.save_name) path = input.save_name(path);
    const bool replace = exists(path);
    // Checked after `exists`, because that look may have just failed.
    if (unreachable) return {};
    return {{ExploreStep::save, path, replace ? path + EXPLORE_ASK_REPLACE : std::string()}};
  }

  std::vector<ExploreAction> steps;
  for (const std::string& name : names) {
    // A folder among several names gives no step.
    if (name.back() == '/') continue;  // a folder among several names opens nothing
    std::string path = Explore_ResolveName(input.folder, name);
    // A name that exists as typed is opened without completion.
    if (exists(path)) {
      steps.push_back({ExploreStep::open, path, {}});
      continue;
    }
    // The look just failed, so the loop stops and keeps the steps already made.
    if (unreachable) break;
    const bool dialog = !input.default_extension.empty() || (input.plugin_type && input.plugin_type(path));
    if (!input.default_extension.empty()) {
      const std::string ext =
          input.default_extension[0] == '.' ? input.default_extension : "." + input.default_extension;
      // The extension is added only when the path does not already end in it, compared without
      // regard to case. With "frm", "form" becomes "form.frm", while "FORM.FRM" is unchanged.
      const bool has = path.size() >= ext.size() && CompareNoCase(path.substr(path.size() - ext.size()), ext) == 0;
      if (!has) path += ext;
    } else if (input.binary_program && !dialog && !HasExtension(path)) {
      // As in Save As: a name with an extension of its own ("notes.txt")
      // is the file the user named, not "notes.txt.PROG".
      DirUtil_AddProgExt(path);
    }
    // When the completed path is already open, its document is brought forward instead.
    if (input.is_open && input.is_open(path)) {
      steps.push_back({ExploreStep::activate, path, {}, dialog});
      continue;
    }
    // A second look, made at the completed path.
    const DirFileSeen there = seen(path);
    if (there == DirFileSeen::unreachable) break;
    // An absent file is offered for creation with a question. Any other answer opens the path, and
    // that open reports any failure.
    if (there == DirFileSeen::absent)
      steps.push_back({ExploreStep::create, path, path + ask_create, dialog});
    else
      steps.push_back({ExploreStep::open, path, {}, dialog});
  }
  return steps;
}
