// What every dialog plug-in module has and does the same way: its one module
// object, which holds the descriptor the host is handed, the module's own
// path and name from the loader, and the class model, and which answers the
// host's GetPlugin and InitPlugin.
//
// A plug-in derives its own module object from PlugModule, keeps its own
// settings in it and makes exactly one, reached through its accessor (see
// dialogs/plugins/README.md): the module's exports and the callbacks of its
// descriptor carry no handle, so they find their module there.
#ifndef VARNICA_PLUGINS_PLUGMODULE_H
#define VARNICA_PLUGINS_PLUGMODULE_H

#include <string>
#include <vector>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "workbench/dialogs/dlgplugin.h"

// The visibility of a module's exports: everything else stays hidden.
#define PLUGMODULE_EXPORT extern "C" __attribute__((visibility("default")))

class PlugModule {
 public:
  // `desc` is the plug-in's descriptor as it is written (Ident and Module
  // empty, no file types) and `types` its file types, which the module
  // object keeps: the module's name from the loader becomes its Ident at
  // once. The class model is in use from here on.
  PlugModule(const PluginDesc& desc, std::vector<PluginFileType> types);
  virtual ~PlugModule();
  PlugModule(const PlugModule&) = delete;
  PlugModule& operator=(const PlugModule&) = delete;

  // GetPlugin: the descriptor with the module's Ident, Module and Date, and
  // the plug-in's callbacks as written (whatever the host did to them).
  PluginDesc* Describe();
  // InitPlugin: the class model read from the configuration beside the
  // module, then the plug-in's own start (Started). 0, or -1 after the
  // host's Failure.
  int Init();

  PluginDesc& desc() { return desc_; }

 protected:
  // The plug-in's own part of InitPlugin, once the class model is read.
  virtual void Started() {}

 private:
  // The module's path and name, from the loader.
  void FindModule();

  // The class model comes first, so that it goes last.
  VarModel model_;
  VarModelUse use_;
  std::string module_;
  std::string ident_;
  const char* const date_;
  const PluginCallbacks callbacks_;
  std::vector<PluginFileType> types_;
  PluginDesc desc_;
};

#endif
