// The VUZ dialog plug-in "ide-plugpane": its module object with the settings
// the reader uses, its descriptor, its entries and the plug-in callbacks that
// are not part of the class model.
#include "dialogs/plugins/plugpane/plugpane.h"

#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/module/plugmodule.h"
#include "dialogs/plugins/setup/plugsetup.h"

namespace {

constexpr const char* kFontVariantKey = "FontVariant";
constexpr const char* kColorVariantKey = "ColorVariant";
constexpr int kDefaultVariant = 1;

extern "C" int pane_max_root_size(int* /*width*/, int* /*height*/) { return 0; }

int pane_load(pload* ctx, const char* filename);

std::vector<PluginFileType> pane_types() {
  return {{"VUZ Dialog File", ".idm", PLUGIN_FT_SOURCE, PlugGuarded<pane_load>::Call, PlugGuarded<pane_begin_obj>::Call,
           PlugGuarded<pane_end_obj>::Call, PlugGuarded<pane_write_attr>::Call, PlugGuarded<pane_write_line>::Call}};
}

PluginDesc pane_desc() {
  return PluginDesc{
      PLUGIN_VERSION,
      100,
      PLUGIN_CATEGORY_DLG,
      "",
      "VUZ Dialog Plug-In",
      "3.0.5.1",
      "Jul  7 2001",
      "",
      "VUZ Dialog Files",
      "VUZ Dialog File",
      nullptr,
      0,
      {PlugGuarded<var_CheckPath>::Call, PlugGuarded<var_CheckIdentifier>::Call, PlugGuarded<var_SetAttrValue>::Call,
       PlugGuarded<var_ValueText>::Call, PlugGuarded<pane_max_root_size>::Call, PlugGuarded<var_DefaultSize>::Call,
       PlugGuarded<var_FirstAttrDef>::Call, PlugGuarded<var_NextAttrDef>::Call},
      {},
  };
}

// The module object of "ide-plugpane" with the variants from the profile
// (FontVariant and ColorVariant; negative or absent: 1).
class PaneModule : public PlugModule {
 public:
  PaneModule() : PlugModule(pane_desc(), pane_types()) {}

  int font_variant() const { return font_variant_; }
  int color_variant() const { return color_variant_; }

  // Shows the setup dialog over the application's window (nothing in a host
  // without one); OK stores both variants and the next load uses them.
  void Setup() {
    if (!PlugSetup_HasApplication()) return;
    PaneSetupDlg dlg(PlugSetup_Parent());
    dlg.m_FontVariant = var_profile_int(kFontVariantKey, kDefaultVariant);
    dlg.m_ColorVariant = var_profile_int(kColorVariantKey, kDefaultVariant);
    if (dlg.DoModal() != QDialog::Accepted) return;
    var_profile_write_int(kFontVariantKey, dlg.m_FontVariant);
    var_profile_write_int(kColorVariantKey, dlg.m_ColorVariant);
    font_variant_ = dlg.m_FontVariant;
    color_variant_ = dlg.m_ColorVariant;
  }

 protected:
  void Started() override {
    var_cfg_find("SecondaryRootObjects", nullptr);
    font_variant_ = var_profile_int(kFontVariantKey, kDefaultVariant);
    color_variant_ = var_profile_int(kColorVariantKey, kDefaultVariant);
  }

 private:
  int font_variant_ = kDefaultVariant;
  int color_variant_ = kDefaultVariant;  // kept for colour variants
};

// The one module object of this module image (see the README).
PaneModule& pane_module() {
  static PaneModule the_module;
  return the_module;
}

int pane_load(pload* ctx, const char* filename) { return pane_read(ctx, filename, pane_module().font_variant()); }

}  // namespace

PLUGMODULE_EXPORT PluginDesc* GetPlugin(void) {
  return PlugModule::Guard([] { return pane_module().Describe(); }, static_cast<PluginDesc*>(nullptr));
}

PLUGMODULE_EXPORT int InitPlugin(void) {
  return PlugModule::Guard([] { return pane_module().Init(); }, -1);
}

PLUGMODULE_EXPORT void SetupPlugin(void) {
  PlugModule::Guard(
      [] {
        pane_module().Setup();
        return 0;
      },
      0);
}
