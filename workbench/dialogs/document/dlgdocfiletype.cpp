/*
 * Keeps a document's file type valid for its plug-in, chooses the writer a save goes through, and
 * derives the saved file name by swapping or adding extensions known to every loaded plug-in.
 */
#include "workbench/dialogs/document/dlgdocfiletype.h"

#include <strings.h>

#include <cstring>

#include "workbench/dialogs/document/pluginid.h"
#include "workbench/base/sysassert.h"

namespace {

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  // An empty tail always matches: `n` is 0 and both compared texts are empty.
  return n <= s.size() && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

}  // namespace

DlgDocFileType::DlgDocFileType(PluginID& plugin, PluginFileType* type) : plugin_(plugin), type_(type) { Set(type); }

// A type of another plug-in, or null, falls back to the plug-in's first type.
void DlgDocFileType::Set(PluginFileType* type) { type_ = plugin_.OwnsType(type) ? type : plugin_.FirstType(); }

PluginFileType* DlgDocFileType::Writer(bool take) {
  PluginFileType* type = type_;
  // An import type has no BeginObj, so writing goes through the first type instead.
  if (!type->BeginObj) {
    type = plugin_.FirstType();
    SYS_ASSERT(type->BeginObj);
  }
  if (take) type_ = type;
  return type;
}

std::string DlgDocFileType::SaveName(const std::string& path) const {
  const char* ext = type_->Ext ? type_->Ext : "";
  // A type without an extension matches every path, so the path is returned unchanged.
  if (EndsWithNoCase(path, ext)) return path;
  std::string name = path;
  bool cut = false;
  // At most one extension is cut; both loops stop at the first match. For example, with type
  // ".dlg" and another type ".vuz", "a.vuz" becomes "a", then "a.", then "a.dlg".
  for (PluginID* p = plugin_.List().GetHead(); p && !cut; p = p->next) {
    for (int32_t i = 0; i < p->Desc()->NumFileTypes && !cut; ++i) {
      const PluginFileType* t = &p->Desc()->FileTypes[i];
      if (t == type_ || !t->Ext || !*t->Ext) continue;
      if (EndsWithNoCase(name, t->Ext)) {
        name.erase(name.size() - std::strlen(t->Ext));
        cut = true;
      }
    }
  }
  if (name.empty() || name.back() != '.') name += '.';
  // A leading dot of the extension is skipped, so "dlg" and ".dlg" both give a single dot.
  name += ext[0] == '.' ? ext + 1 : ext;
  return name;
}
