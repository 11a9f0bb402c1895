// Fuzzing target of the plug-ins' class-model configuration (".cfg")
// reader: the text is parsed, written back and parsed again (the written
// text must be a fixed point), then taken as a plug-in's configuration, and
// every class's default size and attribute definitions are walked.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/classmodel/tests/pluginhost.h"

namespace {

const char kPath[] = "/m/ide-fuzz.cfg";

void walk_classes() {
  for (classrec* cls = var_next_class(true); cls != nullptr; cls = var_next_class(false)) {
    int width = 0, height = 0;
    var_DefaultSize(cls->name, &width, &height);
    prop_def def{};
    for (void* at = var_FirstAttrDef(cls->name, &def); at != nullptr; at = var_NextAttrDef(cls->name, at, &def)) {
      // A definition that was read must format to text that reads back.
      std::string text = var_format_attr_def(def);
      prop_def again{};
      if (def.name != nullptr && var_parse_attr_def(&again, def.name, text.c_str()) != 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VarModel model;
  VarModelUse use(model);
  const std::string text(reinterpret_cast<const char*>(data), size);
  VarConfig cfg;
  std::string error;
  if (var_cfg_parse(text, kPath, cfg, error) == 0) {
    const std::string written = var_cfg_write(cfg);
    VarConfig again;
    if (var_cfg_parse(written, kPath, again, error) != 0 || var_cfg_write(again) != written) std::abort();
  }

  PluginDesc desc{};
  testhost::Host host(&desc);
  if (var_init_text(&desc, text, kPath) == 0) walk_classes();
  var_exit();
  return 0;
}
