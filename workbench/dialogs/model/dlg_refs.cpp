#include "workbench/dialogs/model/dlg_refs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/dirpath.h"

namespace {

// A folder from the top: a relative local one below the current folder
// (its "." and ".." are left for the resolving).
std::string FromTop(const std::string& dir) {
  if (DirUtil_IsAbsolute(dir.c_str())) return dir;
  char buf[PATH_MAX];
  std::string top = getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
  return dir.empty() ? top : top + "/" + dir;
}

// A resolved path taken apart: its place ("" locally, "host://" on a
// server) and its names.
struct PathParts {
  std::string place;
  std::vector<std::string> names;
};

PathParts Parts(const std::string& resolved) {
  PathParts p;
  const char* rest = DirUtil_SkipServerPrefix(resolved.c_str());
  p.place = rest ? resolved.substr(0, static_cast<size_t>(rest - resolved.c_str())) : std::string();
  p.names = DirUtil_Components(rest ? std::string(rest) : resolved);
  return p;
}

// A local absolute path as the system opens it: component by component, as
// long as the path so far exists, its links are followed (realpath) and a
// ".." takes the parent of where they led; past the first missing component
// the rest is resolved by name.
std::string Physical(const std::string& path) {
  std::string resolved = "/";
  bool exists = true;
  for (const std::string& part : DirUtil_Components(path)) {
    if (part == "..") {
      const size_t slash = resolved.rfind('/');
      resolved.erase(slash == 0 ? 1 : slash);
      continue;
    }
    std::string next = resolved == "/" ? "/" + part : resolved + "/" + part;
    if (exists) {
      struct stat st {};
      char real[PATH_MAX];
      if (lstat(next.c_str(), &st) == 0 && realpath(next.c_str(), real) != nullptr) {
        next = real;
      } else {
        exists = false;
      }
    }
    resolved = next;
  }
  return resolved;
}

}  // namespace

std::string DlgRef_Resolve(const std::string& dir, const std::string& name) {
  const std::string top = FromTop(dir);
  if (DirUtil_IsServerPath(top.c_str()) || DirUtil_IsServerPath(name.c_str())) return DirUtil_ResolveName(top, name);
  return Physical(DirUtil_IsAbsolute(name.c_str()) ? name : top + "/" + name);
}

bool DlgRef_SamePlace(const std::string& a, const std::string& b) {
  return Parts(FromTop(a)).place == Parts(FromTop(b)).place;
}

std::string DlgRef_NameFrom(const std::string& dir, const std::string& target) {
  const PathParts from = Parts(DlgRef_Resolve(dir, ".")), to = Parts(target);
  if (from.place != to.place || to.names.empty()) return target;
  size_t common = 0;
  while (common < from.names.size() && common + 1 < to.names.size() && from.names[common] == to.names[common]) ++common;
  std::string name;
  for (size_t i = common; i < from.names.size(); ++i) name += "../";
  for (size_t i = common; i < to.names.size(); ++i) {
    name += to.names[i];
    if (i + 1 < to.names.size()) name += '/';
  }
  return name;
}

std::string DlgRef_Quote(const std::string& name, DlgRefQuoting quoting) {
  if (quoting == DlgRefQuoting::literal) return name;
  std::string text;
  for (char c : name) {
    if (c == '\\')
      text += "\\134";
    else if (c == '"')
      text += "\\042";
    else
      text += c;
  }
  return text;
}

namespace {

// The quoted text of `line` that begins after the quote at `open`, read the
// way `quoting` says; `close` takes the offset of its closing quote (npos
// when the line ends first).
std::string ReadQuoted(const std::string& line, size_t open, DlgRefQuoting quoting, size_t* close) {
  std::string text;
  size_t i = open + 1;
  while (i < line.size() && line[i] != '"') {
    if (quoting == DlgRefQuoting::escaped && line[i] == '\\' && i + 3 < line.size() &&
        std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(line[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(line[i + 3]))) {
      text += static_cast<char>(((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0')) % 256);
      i += 4;
    } else if (quoting == DlgRefQuoting::escaped && line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      text += '"';
      i += 2;
    } else {
      text += line[i++];
    }
  }
  *close = i < line.size() ? i : std::string::npos;
  return text;
}

}  // namespace

bool DlgRef_Find(const std::string& line, const std::string& name, DlgRefQuoting quoting, size_t* at, size_t* length) {
  size_t open = line.find('"');
  while (open != std::string::npos) {
    size_t close = std::string::npos;
    const std::string text = ReadQuoted(line, open, quoting, &close);
    if (close == std::string::npos) return false;
    const size_t mark = !text.empty() && text[0] == '?' && line[open + 1] == '?' ? 1 : 0;
    if (text.compare(mark, std::string::npos, name) == 0) {
      *at = open + 1 + mark;
      *length = close - *at;
      return true;
    }
    open = line.find('"', close + 1);
  }
  return false;
}

std::string DlgRef_Unwritable(const std::string& name, const std::string& old_name, DlgRefQuoting quoting) {
  for (char c : name) {
    if (c == '"' && quoting == DlgRefQuoting::literal) return "a double quote would end the name";
    if (std::iscntrl(static_cast<unsigned char>(c))) return "a control character cannot stand in the name";
  }
  const auto dollars = [](const std::string& s) { return std::count(s.begin(), s.end(), '$'); };
  if (dollars(name) > dollars(old_name)) return "a \"$\" would be read as the start of an environment variable";
  return std::string();
}
