// Path helpers on strings alone.
#include "platform/dirpath.h"

#include <strings.h>

#include <cstring>
#include <vector>

namespace {

const char kServerMark[] = "://";
// sizeof counts the terminating NUL, so the length is 3.
constexpr size_t kServerMarkLength = sizeof kServerMark - 1;

// The narrowest display width that shortening serves; narrower ones keep the
// path as it is.
constexpr int kShortenMinWidth = 32;

bool ends_with_nocase(const char* text, const char* tail) {
  size_t n = std::strlen(text), m = std::strlen(tail);
  // The n >= m test keeps text + n - m from pointing before the text when the tail is longer.
  return n >= m && strcasecmp(text + n - m, tail) == 0;
}

}  // namespace

bool DirUtil_IsServerPath(const char* path) { return path != nullptr && std::strstr(path, kServerMark) != nullptr; }

const char* DirUtil_SkipServerPrefix(const char* path) {
  const char* mark = path ? std::strstr(path, kServerMark) : nullptr;
  return mark ? mark + kServerMarkLength : nullptr;
}

void DirUtil_NormalizePath(std::string& path) {
  size_t mark = path.find(kServerMark);
  if (mark != std::string::npos) {
    size_t rest = mark + kServerMarkLength;
    // Only the part after the mark is converted; a backslash in the host name stays.
    for (size_t i = rest; i < path.size(); ++i)
      if (path[i] == '\\') path[i] = '/';
    if (path.size() - rest >= 2 && path.back() == '/') path.pop_back();
    return;
  }
  std::string out;
  out.reserve(path.size());
  // A "/" is copied only when the last copied character is not one, so "//a//b/" becomes "/a/b/"
  // before the trailing "/" goes.
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  // The size > 1 test keeps the root "/".
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  path = std::move(out);
}

void DirUtil_ToBackslash(std::string& path) {
  for (char& c : path)
    if (c == '/') c = '\\';
}

bool DirUtil_IsAbsolute(const char* path) { return path != nullptr && (path[0] == '/' || DirUtil_IsServerPath(path)); }

void DirUtil_AppendPath(std::string& directory, const char* name) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  while (*name == '/') ++name;
  directory += name;
}

std::string DirUtil_GetDir(const std::string& path) {
  size_t mark = path.find(kServerMark);
  size_t slash = path.rfind('/');
  if (mark != std::string::npos) {
    size_t rest = mark + kServerMarkLength;
    if (rest == path.size()) return std::string();
    if (slash < rest) return path.substr(0, rest);
  }
  if (slash == std::string::npos) return std::string();
  // "/a" gives "/", while "/" itself gives "".
  if (slash == 0) return path.size() > 1 ? std::string("/") : std::string();
  return path.substr(0, slash);
}

std::string DirUtil_GetName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string DirUtil_StripExt(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // A "." before the last "/" belongs to a folder's name, so the path is kept whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool DirUtil_SplitFirst(std::string& path, std::string& first) {
  if (path.empty()) return false;
  size_t mark = path.find(kServerMark);
  if (mark != std::string::npos) {
    // The host is everything before the first "://", and the rest keeps whatever slashes follow
    // it.
    first = path.substr(0, mark);
    path.erase(0, mark + kServerMarkLength);
    return true;
  }
  size_t slash = path.find('/');
  if (slash == std::string::npos) {
    first = std::move(path);
    path.clear();
  } else {
    first = path.substr(0, slash);
    path.erase(0, slash + 1);
  }
  return true;
}

std::vector<std::string> DirUtil_Components(const std::string& text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // The `<=` lets the text after the last "/" be taken; an empty text or a trailing "/" only adds
  // an empty part, which is dropped.
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    pos = end + 1;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

std::string DirUtil_ResolveName(const std::string& folder, const std::string& name) {
  // An absolute name is returned without resolving its "." or ".." parts.
  if (DirUtil_IsAbsolute(name.c_str())) return name;
  // The root that ".." stops at, and the components below it.
  std::string root;
  std::string below;
  if (const char* on_server = DirUtil_SkipServerPrefix(folder.c_str())) {
    // For a server folder the root is the host with "://", so ".." never climbs past it.
    root = folder.substr(0, static_cast<size_t>(on_server - folder.c_str()));
    below = on_server;
  } else if (!folder.empty() && folder[0] == '/') {
    root = "/";
    below = folder.substr(1);
  } else {
    below = folder;
  }
  std::vector<std::string> parts;
  // ".." drops the last part kept and is ignored once nothing is left, which is how the walk stops
  // at the root.
  auto walk = [&parts](const std::string& text) {
    for (std::string& part : DirUtil_Components(text)) {
      if (part != "..")
        parts.push_back(std::move(part));
      else if (!parts.empty())
        parts.pop_back();
    }
  };
  walk(below);
  // Folder and name share one list, so a name's ".." climbs into the folder: ("/a/b", "../c")
  // gives "/a/c".
  walk(name);
  std::string path = root;
  for (const std::string& part : parts) {
    // No separator after a root that already ends in "/", nor before the first part of a relative
    // result.
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

bool DirUtil_SamePath(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

std::string DirUtil_ShortenPath(const std::string& path, int width,
                                const std::function<int(const std::string&)>& measure) {
  if (width < kShortenMinWidth || measure(path) <= width) return path;
  size_t start = 0;
  size_t mark = path.find(kServerMark);
  if (mark != std::string::npos) {
    start = mark + kServerMarkLength;
  } else {
    while (start < 2 && start < path.size() && path[start] == '/') ++start;
  }
  size_t first_end = path.find('/', start);
  if (first_end == std::string::npos) return path;
  size_t at = path.find('/', first_end + 1);
  if (at == std::string::npos) return path;  // nothing between first and last
  const std::string head = path.substr(0, first_end) + "...";
  std::string out;
  for (;;) {
    // For "/home/u/src/main.PROG" the first try is "/home.../src/main.PROG", dropping "/u".
    out = head + path.substr(at);
    size_t next = path.find('/', at + 1);
    // The loop ends at the last component even when that text is still wider than `width`.
    if (next == std::string::npos || measure(out) <= width) return out;
    at = next;
  }
}

bool DirUtil_IsProgFile(const char* path) { return path != nullptr && ends_with_nocase(path, ".PROG"); }

bool DirUtil_IsTextFile(const char* path) {
  if (path == nullptr) return false;
  for (const char* ext : {".ini", ".log", ".lst", ".txt", ".list"})
    if (ends_with_nocase(path, ext)) return true;
  return false;
}

const char* DirUtil_ProgExt() { return "PROG"; }

void DirUtil_AddProgExt(std::string& path) {
  if (DirUtil_IsProgFile(path.c_str())) return;
  // "a." becomes "a.PROG", and "a" becomes "a.PROG" too.
  if (path.empty() || path.back() != '.') path += '.';
  path += DirUtil_ProgExt();
}
