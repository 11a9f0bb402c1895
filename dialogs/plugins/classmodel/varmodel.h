// The state behind a VarModel, private to the class model's own files.
#ifndef VARNICA_PLUGINS_VARMODEL_H
#define VARNICA_PLUGINS_VARMODEL_H

#include <set>
#include <string>
#include <vector>

#include "dialogs/plugins/classmodel/classmodel.h"

// Natives 1 to 18: every native a plug-in's files may use unless it says
// otherwise.
constexpr uint32_t kVarAllNatives = 0x7fffe;

struct VarModelState {
  PluginDesc* desc = nullptr;
  VarConfig cfg;
  std::vector<classrec> classes;
  size_t class_pos = 0;
  const VarEntryList* iter_list = nullptr;
  size_t iter_pos = 0;
  std::string value_text;
  // Texts of parsed definitions: they live until var_exit.
  std::set<std::string> texts;
  uint32_t natives = kVarAllNatives;
};

// The state of the model in use.
VarModelState& var_state();

#endif
