// The plug-in a dialog document belongs to and the file type it reads and
// writes through, and the names that gives its files. Part of CDlgEditDoc.
#pragma once

#include <string>

#include "workbench/dialogs/dlgplugin.h"

class PluginID;

class DlgDocFileType {
 public:
  // `type` when it is one of `plugin`'s file types, else the plug-in's
  // first.
  DlgDocFileType(PluginID& plugin, PluginFileType* type);

  PluginID& Plugin() const { return plugin_; }
  PluginFileType* Type() const { return type_; }
  // `type` when it is one of the plug-in's file types, else the first.
  void Set(PluginFileType* type);
  // The type a write goes through: the document's own, or the plug-in's
  // first when the own one only reads (an import). With `take` that type
  // becomes the document's. The first type not writing is a failed check.
  PluginFileType* Writer(bool take);
  // The name a save under `path` writes: `path` when it ends in the type's
  // extension (in any case), else with that extension in place of another
  // file type's of any loaded plug-in, or added.
  std::string SaveName(const std::string& path) const;

 private:
  PluginID& plugin_;
  PluginFileType* type_;
};
