// The ASCII dialog plug-in "ide-plugtext": its module object with the save
// settings and the template file list, its descriptor, its entries and the
// plug-in callbacks that are not part of the class model.
#include "dialogs/plugins/plugtext/plugtext.h"

#include <cstdlib>
#include <string>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/module/plugmodule.h"
#include "dialogs/plugins/setup/plugsetup.h"

namespace {

const char kTemplateSection[] = "TemplateFiles";
constexpr const char* kIndentKey = "Indent";
constexpr const char* kBlankLinesKey = "BlankLines";
constexpr int kDefaultSaveOption = 1;
// The largest root a text dialog shows: the terminal's columns and lines.
constexpr int kMaxRootWidth = 80;
constexpr int kMaxRootHeight = 24;
// The longest template file name read from the profile, with its NUL.
constexpr int kTemplateNameSize = 1024;

extern "C" int text_max_root_size(int* width, int* height) {
  if (width != nullptr) *width = kMaxRootWidth;
  if (height != nullptr) *height = kMaxRootHeight;
  return 1;
}

// Only the height and the visibility have a value without one being set.
extern "C" const char* text_value_text(obj_hndl /*obj*/, prop_def* def) {
  if (def != nullptr && def->kind == PROP_KIND_NATIVE &&
      (def->native == PROP_NATIVE_HEIGHT || def->native == PROP_NATIVE_VISIBLE))
    return "1";
  return nullptr;
}

std::vector<PluginFileType> text_types() {
  return {
      {"ASCII DLG File", ".dlg", PLUGIN_FT_SOURCE, PlugGuarded<text_load>::Call, PlugGuarded<text_begin_obj>::Call,
       PlugGuarded<text_end_obj>::Call, PlugGuarded<text_write_attr>::Call, PlugGuarded<text_write_line>::Call},
      {"QX Varnica FORM File", ".form", PLUGIN_FT_IMPORT, PlugGuarded<form_load>::Call, nullptr, nullptr, nullptr,
       nullptr},
  };
}

PluginDesc text_desc() {
  return PluginDesc{
      PLUGIN_VERSION,
      200,
      PLUGIN_CATEGORY_DLG,
      "",
      "ASCII DLG Plug-In",
      "3.0.5.1",
      "Jul  7 2001",
      "",
      "ASCII DLG Files",
      "ASCII DLG File",
      nullptr,
      0,
      {PlugGuarded<var_CheckPath>::Call, PlugGuarded<var_CheckIdentifier>::Call, PlugGuarded<text_SetAttrValue>::Call,
       PlugGuarded<text_value_text>::Call, PlugGuarded<text_max_root_size>::Call, PlugGuarded<var_DefaultSize>::Call,
       PlugGuarded<var_FirstAttrDef>::Call, PlugGuarded<var_NextAttrDef>::Call},
      {},
  };
}

// The natives that text dialog files use: geometry, attachments, name, text
// and visibility.
const uint32_t kNatives = (1u << PROP_NATIVE_XLEFT) | (1u << PROP_NATIVE_YTOP) | (1u << PROP_NATIVE_WIDTH) |
                          (1u << PROP_NATIVE_HEIGHT) | (1u << PROP_NATIVE_HATTACH) | (1u << PROP_NATIVE_VATTACH) |
                          (1u << PROP_NATIVE_NAME) | (1u << PROP_NATIVE_TEXT) | (1u << PROP_NATIVE_VISIBLE);

// The module object of "ide-plugtext": the save settings, read from the
// profile when the module starts and after its setup, and the template list
// kept in the profile section "TemplateFiles".
class TextModule : public PlugModule {
 public:
  TextModule() : PlugModule(text_desc(), text_types()) {}

  const TextSaveOptions& save_options() const { return options_; }

  // The pairs of the host's conversion, made again when the host's
  // conversion is another than they were made of.
  const TextCodes& Codes() {
    const auto convert = desc().Host.ConvertCharset;
    if (!codes_made_ || convert != codes_of_) {
      codes_ = text_make_codes(convert);
      codes_of_ = convert;
      codes_made_ = true;
    }
    return codes_;
  }

  void ReadSettings() {
    options_.indent = var_profile_int(kIndentKey, kDefaultSaveOption);
    options_.blank_lines = var_profile_int(kBlankLinesKey, kDefaultSaveOption);
  }

  int TemplateCount() {
    PluginDesc& d = desc();
    if (d.Host.GetProfileInt == nullptr) return 0;
    int n = d.Host.GetProfileInt(&d, kTemplateSection, "Total", 0);
    return n < 0 ? 0 : n;
  }

  std::string TemplateName(int i) {
    PluginDesc& d = desc();
    if (d.Host.GetProfileString == nullptr) return std::string();
    char buffer[kTemplateNameSize];
    buffer[0] = '\0';
    std::string item = std::to_string(i + 1);
    d.Host.GetProfileString(&d, kTemplateSection, item.c_str(), "", buffer, static_cast<int>(sizeof buffer));
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
  }

  void TemplateAppend(const char* name) {
    PluginDesc& d = desc();
    if (d.Host.WriteProfileString == nullptr || d.Host.WriteProfileInt == nullptr) return;
    int n = TemplateCount() + 1;
    std::string item = std::to_string(n);
    d.Host.WriteProfileString(&d, kTemplateSection, item.c_str(), name != nullptr ? name : "");
    d.Host.WriteProfileInt(&d, kTemplateSection, "Total", n);
  }

  void TemplateReplace(const std::vector<std::string>& names) {
    PluginDesc& d = desc();
    if (d.Host.WriteProfileString == nullptr || d.Host.WriteProfileInt == nullptr) return;
    const int old_count = TemplateCount();
    const int count = static_cast<int>(names.size());
    // The new entries and their count first, the stale entries after: a write
    // that fails on the way leaves a list that can still be read.
    for (int i = 0; i < count; ++i)
      d.Host.WriteProfileString(&d, kTemplateSection, std::to_string(i + 1).c_str(),
                                names[static_cast<size_t>(i)].c_str());
    d.Host.WriteProfileInt(&d, kTemplateSection, "Total", count);
    for (int i = count + 1; i <= old_count; ++i)
      d.Host.WriteProfileString(&d, kTemplateSection, std::to_string(i).c_str(), nullptr);
  }

  void TemplateClear() {
    PluginDesc& d = desc();
    if (d.Host.WriteProfileString == nullptr || d.Host.WriteProfileInt == nullptr) return;
    int n = TemplateCount();
    for (int i = 1; i <= n; ++i) d.Host.WriteProfileString(&d, kTemplateSection, std::to_string(i).c_str(), nullptr);
    d.Host.WriteProfileInt(&d, kTemplateSection, "Total", 0);
  }

  // Shows the setup dialog over the application's window (nothing in a host
  // without one); OK stores the template list, then Indent and BlankLines,
  // and the next save uses them.
  void Setup() {
    if (!PlugSetup_HasApplication()) return;
    TextSetupDlg dlg(PlugSetup_Parent());
    dlg.m_Indent = var_profile_int(kIndentKey, kDefaultSaveOption);
    dlg.m_BlankLines = var_profile_int(kBlankLinesKey, kDefaultSaveOption);
    const int count = TemplateCount();
    for (int i = 0; i < count; ++i) dlg.m_Templates.push_back(TemplateName(i));
    if (dlg.DoModal() != QDialog::Accepted) return;
    TemplateReplace(dlg.m_Templates);
    var_profile_write_int(kIndentKey, dlg.m_Indent);
    var_profile_write_int(kBlankLinesKey, dlg.m_BlankLines);
    ReadSettings();
  }

 protected:
  void Started() override {
    var_set_natives(kNatives);
    ReadSettings();
  }

 private:
  TextSaveOptions options_;
  TextCodes codes_;
  int (*codes_of_)(int, int, char*, int) = nullptr;
  bool codes_made_ = false;
};

// The one module object of this module image (see the README).
TextModule& text_module() {
  static TextModule the_module;
  return the_module;
}

}  // namespace

extern "C" int text_SetAttrValue(pload* ctx, obj_hndl obj, const char* path, prop_def* def, prop_val* val, int index) {
  if (val != nullptr && val->type == VAL_TEXT && val->data.text != nullptr && def != nullptr) {
    const std::string problem = text_unwritable(def->name != nullptr ? def->name : "", val->data.text);
    if (!problem.empty()) {
      ctx->Error(ctx, "%s", problem.c_str());
      return -1;
    }
  }
  return var_SetAttrValue(ctx, obj, path, def, val, index);
}

TextCodes text_make_codes(int (*convert)(int from, int to, char* buffer, int length)) {
  TextCodes codes;
  constexpr int kCodes = 256;
  for (int i = 0; i < kCodes; ++i) codes.to_model[i] = codes.to_file[i] = static_cast<unsigned char>(i);
  if (convert == nullptr) return codes;
  char forward[kCodes], back[kCodes];
  for (int i = 0; i < kCodes; ++i) forward[i] = back[i] = static_cast<char>(i);
  if (convert(0, 1, forward, kCodes) != 0 || convert(1, 0, back, kCodes) != 0) {
    codes.ok = false;
    return codes;
  }
  bool file_paired[kCodes] = {}, model_paired[kCodes] = {};
  auto pair = [&](int file, int model) {
    codes.to_model[file] = static_cast<unsigned char>(model);
    codes.to_file[model] = static_cast<unsigned char>(file);
    file_paired[file] = model_paired[model] = true;
  };
  // A code whose conversion converts back to it keeps its conversion.
  for (int b = 0; b < kCodes; ++b) {
    const int m = static_cast<unsigned char>(forward[b]);
    if (static_cast<unsigned char>(back[m]) == b && !model_paired[m]) pair(b, m);
  }
  // A code lost both ways stays itself; the others pair up in order.
  for (int b = 0; b < kCodes; ++b)
    if (!file_paired[b] && !model_paired[b]) pair(b, b);
  int m = 0;
  for (int b = 0; b < kCodes; ++b) {
    if (file_paired[b]) continue;
    while (model_paired[m]) ++m;
    pair(b, m);
  }
  return codes;
}

bool text_convert(std::string& text, bool to_file) {
  const TextCodes& codes = text_module().Codes();
  if (!codes.ok) return text.empty();
  const unsigned char* table = to_file ? codes.to_file : codes.to_model;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return true;
}

const TextSaveOptions& text_save_options() { return text_module().save_options(); }
void text_read_settings() { text_module().ReadSettings(); }
int text_template_count() { return text_module().TemplateCount(); }
std::string text_template_name(int i) { return text_module().TemplateName(i); }
void text_template_append(const char* name) { text_module().TemplateAppend(name); }
void text_template_replace(const std::vector<std::string>& names) { text_module().TemplateReplace(names); }
void text_template_clear() { text_module().TemplateClear(); }

PLUGMODULE_EXPORT PluginDesc* GetPlugin(void) {
  return PlugModule::Guard([] { return text_module().Describe(); }, static_cast<PluginDesc*>(nullptr));
}

PLUGMODULE_EXPORT int InitPlugin(void) {
  return PlugModule::Guard([] { return text_module().Init(); }, -1);
}

PLUGMODULE_EXPORT void SetupPlugin(void) {
  PlugModule::Guard(
      [] {
        text_module().Setup();
        return 0;
      },
      0);
}
