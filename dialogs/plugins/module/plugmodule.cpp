/*
 * Builds and serves the one module object of a dialog plug-in. The constructor points the
 * descriptor at the file types the object keeps and takes Ident and Date from the loader's module
 * names. Describe refreshes those, then restores Module and the written callbacks. Init reads the
 * class model before Started. Out-of-memory reports go through a context's Error or the host's
 * Failure.
 */
#include "dialogs/plugins/module/plugmodule.h"

#include <utility>

PlugModule::PlugModule(const PluginDesc& desc, std::vector<PluginFileType> types)
    : use_(model_), date_(desc.Date), callbacks_(desc.Plugin), types_(std::move(types)), desc_(desc) {
  desc_.FileTypes = types_.data();
  desc_.NumFileTypes = static_cast<int32_t>(types_.size());
  FindModule();
}

PlugModule::~PlugModule() = default;

void PlugModule::FindModule() {
  var_module_names(module_, ident_);
  desc_.Ident = ident_.c_str();
  desc_.Date = date_;
}

PluginDesc* PlugModule::Describe() {
  FindModule();
  desc_.Module = module_.c_str();
  desc_.Plugin = callbacks_;
  return &desc_;
}

int PlugModule::Init() {
  if (var_init(&desc_) != 0) return -1;
  Started();
  return 0;
}

namespace {

const char kOutOfMemory[] = "Out of memory";

}  // namespace

void plug_out_of_memory(pload* ctx) {
  if (ctx != nullptr && ctx->Error != nullptr) ctx->Error(ctx, "%s", kOutOfMemory);
}

void plug_out_of_memory(psave* ctx) {
  if (ctx != nullptr && ctx->Error != nullptr) ctx->Error(ctx, "%s", kOutOfMemory);
}

void plug_out_of_memory() {
  const PluginDesc* desc = var_desc();
  if (desc != nullptr && desc->Host.Failure != nullptr) desc->Host.Failure("%s", kOutOfMemory);
}
