#include "workbench/dialogs/model/dlg_refs.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <vector>

#include "platform/dirpath.h"

namespace {

// A folder as DirUtil_ResolveName takes it: a relative local one from the
// current folder.
std::string FromTop(const std::string& dir) {
  if (DirUtil_IsAbsolute(dir.c_str())) return dir;
  char buf[PATH_MAX];
  std::string top = getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
  return DirUtil_ResolveName(top, dir);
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
  const std::string text = rest ? std::string(rest) : resolved;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    if (slash > start) p.names.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  return p;
}

}  // namespace

std::string DlgRef_Resolve(const std::string& dir, const std::string& name) {
  return DirUtil_ResolveName(FromTop(dir), name);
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

std::string DlgRef_Unwritable(const std::string& name) {
  for (char c : name) {
    if (c == '"') return "a double quote would end the name";
    if (std::iscntrl(static_cast<unsigned char>(c))) return "a control character cannot stand in the name";
  }
  return std::string();
}
