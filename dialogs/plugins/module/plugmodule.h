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

#include <cerrno>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "workbench/dialogs/dlgplugin.h"

// A failed allocation in an entry the host called, reported as "Out of
// memory": through the reader's or writer's context, or (without one)
// through the host's Failure, which fails the work in flight.
void plug_out_of_memory(pload* ctx);
void plug_out_of_memory(psave* ctx);
void plug_out_of_memory();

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

  // Runs an export's work: a failed allocation gives `failed`, with errno
  // ENOMEM (before the host has handed over its callbacks the only way to
  // tell it) and the host's Failure when the host is there to tell.
  template <typename Work, typename R>
  static R Guard(Work work, R failed) {
    try {
      return work();
    } catch (const std::bad_alloc&) {
      plug_out_of_memory();
      errno = ENOMEM;
      return failed;
    }
  }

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

// No exception crosses the plug-in interface. An entry the host calls (a
// file type's, a callback of the descriptor) goes to the host as
// PlugGuarded<entry>::Call: a failed allocation inside it is reported
// (plug_out_of_memory) and the host gets the entry's failure value (-1,
// null, nothing). The exports catch what they throw the same way
// (PlugModule::Guard).

template <typename R>
R plug_failure_value() {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_pointer_v<R>)
    return nullptr;
  else
    return R(-1);
}

template <auto Entry>
struct PlugGuarded;

template <typename R, typename First, typename... Rest, R (*Entry)(First, Rest...)>
struct PlugGuarded<Entry> {
  static R Call(First first, Rest... rest) {
    try {
      return Entry(first, rest...);
    } catch (const std::bad_alloc&) {
      if constexpr (std::is_same_v<First, pload*> || std::is_same_v<First, psave*>)
        plug_out_of_memory(first);
      else
        plug_out_of_memory();
      return plug_failure_value<R>();
    }
  }
};

#endif
