// Module state of the class model: the configuration, the class table, the
// host's questions about classes and attributes, and the GUI modifiers.
#include "dialogs/plugins/classmodel/classmodel.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <dlfcn.h>
#include <strings.h>

#include "dialogs/plugins/classmodel/varmodel.h"
#include "workbench/dialogs/model/expr.h"
#include "platform/readfile.h"

namespace {

// The model the functions serve (see VarModelUse).
VarModel* g_model_in_use = nullptr;

using State = VarModelState;

// Every function below that calls this needs a model in use (a live VarModelUse), because
// var_state dereferences the pointer to that model without a test.
State& st() { return var_state(); }

// Class records keep their sections as untyped pointers; a null section gives a null list, which
// var_cfg_find_entry in turn answers with a null entry.
const VarEntryList* list_of(const void* section) {
  return section != nullptr ? &static_cast<const VarSection*>(section)->entries : nullptr;
}

// A missing entry reads as 0, and so does text that atol cannot read; "12abc" reads as 12. The
// long is then cut to 32 bits.
int32_t plain_int(const VarEntry* e) { return e != nullptr ? static_cast<int32_t>(atol(e->value.c_str())) : 0; }

// The text is passed as the argument of "%s" so that a "%" in a path or key is not taken as a
// format. Without a descriptor or a Failure callback the message is dropped.
void failure(const std::string& text) {
  PluginDesc* d = st().desc;
  if (d != nullptr && d->Host.Failure != nullptr) d->Host.Failure("%s", text.c_str());
}

std::string inconsistent(const std::string& path, const std::string& section) {
  return "Configuration file is inconsistent:\n" + path + "\nSection [" + section + "] does not exist or is empty.";
}

// Each entry of [classes] has the form "Name=ClassSection:AttrSection", and both named sections
// must exist and hold entries. The table is filled in file order, and the first bad entry stops
// the build with -1. Records already filled are left for the caller, var_init_text, to clear
// through var_exit.
int build_table(State& s) {
  const std::string& path = s.cfg.path;
  const VarSection* classes = s.cfg.find("classes");
  if (classes == nullptr || classes->entries.empty()) {
    failure(inconsistent(path, "classes"));
    return -1;
  }
  // The table is sized to the entry count before it is filled, so each record starts from the
  // classrec{} value and CLASS_F_AMPERSAND is the only flag this code can add.
  s.classes.assign(classes->entries.size(), classrec{});
  for (size_t i = 0; i < classes->entries.size(); ++i) {
    const VarEntry& e = classes->entries[i];
    size_t colon = e.value.find(':');
    // The text before the colon may be 1 to 79 characters long, and something must follow the
    // colon. "Button=btn:btnattr" splits at 3 into "btn" and "btnattr"; ":x", "btn:" and "btn" are
    // all refused.
    if (colon == std::string::npos || colon == 0 || colon > 79 || colon + 1 >= e.value.size()) {
      failure("Configuration file is inconsistent:\n" + path + "\nEntry \"" + e.key +
              "=\" in section [classes] has illegal format.");
      return -1;
    }
    std::string csec = e.value.substr(0, colon);
    std::string asec = e.value.substr(colon + 1);
    const VarSection* cs = s.cfg.find(csec);
    if (cs == nullptr || cs->entries.empty()) {
      failure(inconsistent(path, csec));
      return -1;
    }
    classrec& r = s.classes[i];
    // The name borrows the key's characters from the configuration, so the record is valid only
    // while the configuration holds its sections. This is why var_exit clears the table before the
    // configuration.
    r.name = e.key.c_str();
    r.class_section = cs;
    if (plain_int(var_cfg_find_entry(&cs->entries, "f_ampersand")) != 0) r.flags |= CLASS_F_AMPERSAND;
    r.w_char_offset = plain_int(var_cfg_find_entry(&cs->entries, "w_char_offset"));
    r.w_edge_offset = plain_int(var_cfg_find_entry(&cs->entries, "w_edge_offset"));
    const VarSection* as = s.cfg.find(asec);
    if (as == nullptr || as->entries.empty()) {
      failure(inconsistent(path, asec));
      return -1;
    }
    r.attr_section = as;
  }
  // [attributes] must hold entries even though the table does not use it. It is checked only after
  // every class has passed.
  const VarSection* attrs = s.cfg.find("attributes");
  if (attrs == nullptr || attrs->entries.empty()) {
    failure(inconsistent(path, "attributes"));
    return -1;
  }
  return 0;
}

}  // namespace

VarModel::VarModel() : state_(std::make_unique<VarModelState>()) {}
VarModel::~VarModel() = default;

// Valid only while some VarModelUse is alive; with no model in use this dereferences a null
// pointer.
VarModelState& var_state() { return *g_model_in_use->state_; }

// Saves the model in use and restores it on destruction. Nested uses therefore behave like a stack
// and must end in the reverse order of their start.
VarModelUse::VarModelUse(VarModel& model) : before_(g_model_in_use) { g_model_in_use = &model; }
VarModelUse::~VarModelUse() { g_model_in_use = before_; }

// The only accessor here that tolerates having no model in use; it answers null instead.
PluginDesc* var_desc() { return g_model_in_use != nullptr ? st().desc : nullptr; }
const VarConfig& var_config() { return st().cfg; }

// The old state is cleared first, so a failed load never leaves an earlier configuration behind.
// After a failure the descriptor is set again, because var_exit does not touch it but the state is
// reset, so later messages still reach the host. A parse error is reported here, while build_table
// reports its own errors.
int var_init_text(PluginDesc* desc, const std::string& text, const std::string& path) {
  var_exit();
  State& s = st();
  s.desc = desc;
  std::string error;
  if (var_cfg_parse(text, path, s.cfg, error) != 0) {
    failure(error);
    var_exit();
    s.desc = desc;
    return -1;
  }
  if (build_table(s) != 0) {
    var_exit();
    s.desc = desc;
    return -1;
  }
  return 0;
}

// The descriptor is stored before anything can fail, so that failure() can reach the host. A null
// descriptor or module name yields the path built from an empty module name.
int var_init(PluginDesc* desc) {
  st().desc = desc;
  std::string path = var_cfg_path(desc != nullptr && desc->Module != nullptr ? desc->Module : "");
  // Read with the C library, not a stream: a stream takes a failed
  // allocation for the end of the file, and a configuration read in part
  // would be reported as a wrong one.
  FILE* in = open_for_reading(path.c_str(), "rb");
  // An open that fails with ENOMEM is raised as std::bad_alloc rather than reported as a missing
  // file.
  if (in == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (in == nullptr) {
    failure("Plug-In configuration file not found:\n" + path);
    return -1;
  }
  // Closes the file on every return, and also when text.append throws.
  std::unique_ptr<FILE, decltype(&std::fclose)> closer(in, &std::fclose);
  std::string text;
  char piece[4096];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) text.append(piece, got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, so
  // a read that fails partway is not handed on as a short configuration.
  if (std::ferror(in)) {
    failure("Plug-In configuration file could not be read:\n" + path);
    return -1;
  }
  return var_init_text(desc, text, path);
}

// The class table goes before the configuration because records point into it. The entry iteration
// is dropped because iter_list points into the configuration. The descriptor is kept.
void var_exit() {
  State& s = st();
  s.classes.clear();
  s.cfg.sections.clear();
  s.cfg.path.clear();
  s.class_pos = 0;
  s.iter_list = nullptr;
  s.iter_pos = 0;
  s.texts.clear();
}

// Names compare without regard to case. With duplicate names the first record in table order wins.
classrec* var_find_class(const char* name) {
  if (name == nullptr) return nullptr;
  for (classrec& r : st().classes)
    if (strcasecmp(r.name, name) == 0) return &r;
  return nullptr;
}

// The single class cursor is shared by all callers. Past the end it keeps returning null until a
// call with reset.
classrec* var_next_class(bool reset) {
  State& s = st();
  if (reset) s.class_pos = 0;
  if (s.class_pos >= s.classes.size()) return nullptr;
  return &s.classes[s.class_pos++];
}

size_t var_class_count() { return st().classes.size(); }

// Any earlier entry iteration ends first, so a failed lookup leaves nothing for var_cfg_next_entry
// to continue. A null key matches the first entry, so an empty section gives null. The position is
// set just past the match, and the following entries are then returned whatever their key.
const VarEntry* var_cfg_find(const char* section, const char* key) {
  State& s = st();
  s.iter_list = nullptr;
  const VarSection* sec = s.cfg.find(section != nullptr ? section : "");
  if (sec == nullptr) return nullptr;
  for (size_t i = 0; i < sec->entries.size(); ++i)
    if (key == nullptr || strcasecmp(sec->entries[i].key.c_str(), key) == 0) {
      s.iter_list = &sec->entries;
      s.iter_pos = i + 1;
      return &sec->entries[i];
    }
  return nullptr;
}

// Returns the remaining entries of the section in order, with no filter by key, and then null from
// then on.
const VarEntry* var_cfg_next_entry() {
  State& s = st();
  if (s.iter_list == nullptr || s.iter_pos >= s.iter_list->size()) return nullptr;
  return &(*s.iter_list)[s.iter_pos++];
}

// Matches keys without regard to case; the first match wins.
const VarEntry* var_cfg_find_entry(const VarEntryList* list, const char* key) {
  if (list == nullptr || key == nullptr) return nullptr;
  for (const VarEntry& e : *list)
    if (strcasecmp(e.key.c_str(), key) == 0) return &e;
  return nullptr;
}

// The path is cut to 80 characters, and a null path prints as nothing.
void var_path_error(pload* ctx, const char* text, const char* path) {
  ctx->Error(ctx, "%s:\nPath=\"%.80s\"", text, path != nullptr ? path : "");
}

// A context without GetClassRec is treated like an object without class data: the error is
// reported and null is returned.
classrec* var_object_class(pload* ctx, obj_hndl obj, const char* path) {
  classrec* r = ctx->GetClassRec != nullptr ? ctx->GetClassRec(ctx, obj) : nullptr;
  if (r == nullptr)
    ctx->Error(ctx, "Internal failure, object does not have class data associated:\nPath=\"%.80s\"",
               path != nullptr ? path : "");
  return r;
}

// The common [attributes] section is searched first, so a name defined there hides a class
// attribute of the same name. The object's class is fetched only when the name is not found there,
// and a missing class has already been reported.
const VarEntry* var_find_attr(pload* ctx, obj_hndl obj, const char* path, const char* name) {
  const VarEntry* e = var_cfg_find_entry(list_of(st().cfg.find("attributes")), name);
  if (e != nullptr) return e;
  classrec* r = var_object_class(ctx, obj, path);
  if (r == nullptr) return nullptr;
  return var_cfg_find_entry(list_of(r->attr_section), name);
}

// ---- host callbacks ----

extern "C" void var_DefaultSize(const char* cls, int* width, int* height) {
  // An unknown class, a missing entry, or a value of 0 or less keeps the defaults of 10 by 1. A
  // null output pointer is skipped.
  int w = 10, h = 1;
  if (classrec* r = var_find_class(cls)) {
    const VarEntryList* l = list_of(r->class_section);
    int32_t wd = plain_int(var_cfg_find_entry(l, "w_default"));
    int32_t hd = plain_int(var_cfg_find_entry(l, "h_default"));
    if (wd > 0) w = wd;
    if (hd > 0) h = hd;
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

namespace {

// A definition cursor carries its own position: the stage (1 the section
// "attributes", 2 the class's attribute section) in the high half and the
// entry number in the low half, so nested enumerations never disturb it.
void* cursor_of(uintptr_t stage, size_t index) { return reinterpret_cast<void*>((stage << 32) | index); }

// Continues the walk from (stage, index): stage 1 is [attributes] and stage 2 is the class's
// attribute section. The slot lists[0] is empty so that the stage indexes the array directly, and
// a missing list is skipped. Alias entries are passed over, and the first other entry returns its
// own cursor. With three common entries, a resume at (1,3) runs off stage 1 and yields (2,0).
void* attr_def_from(const char* cls, uintptr_t stage, size_t index, prop_def* def) {
  classrec* r = var_find_class(cls);
  if (r == nullptr) return nullptr;
  const VarEntryList* lists[3] = {nullptr, list_of(st().cfg.find("attributes")), list_of(r->attr_section)};
  for (; stage <= 2; ++stage, index = 0) {
    const VarEntryList* l = lists[stage];
    if (l == nullptr) continue;
    for (; index < l->size(); ++index) {
      const VarEntry& e = (*l)[index];
      // Zeroed for each entry, so no field of an earlier parse carries over into this one.
      prop_def d{};
      // One entry that cannot be parsed ends the whole enumeration, which then returns null.
      if (var_parse_attr_def(&d, e.key.c_str(), e.value.c_str()) != 0) {
        failure("Unable to obtain attribute definition:\nThe configuration file seems to be inconsistent\n(entry \"" +
                e.key + "=\" for class \"" + r->name + "\" has illegal format).");
        return nullptr;
      }
      if ((d.flags & PROP_F_ALIAS) != 0) continue;
      // The caller's definition is written only for the entry whose cursor is returned.
      if (def != nullptr) *def = d;
      return cursor_of(stage, index);
    }
  }
  return nullptr;
}

}  // namespace

extern "C" void* var_FirstAttrDef(const char* cls, prop_def* def) { return attr_def_from(cls, 1, 0, def); }

// Stage 2 with index 4 travels as 0x200000004, and the next call resumes at stage 2, index 5. A
// null cursor decodes to stage 0 and is refused.
extern "C" void* var_NextAttrDef(const char* cls, void* cursor, prop_def* def) {
  uintptr_t c = reinterpret_cast<uintptr_t>(cursor);
  uintptr_t stage = c >> 32;
  if (stage < 1 || stage > 2) return nullptr;
  return attr_def_from(cls, stage, static_cast<size_t>(c & 0xffffffffu) + 1, def);
}

// The host supplies the class's value. Text and integer values are copied into value_text, so the
// pointer returned stays valid only until the next call. Other value types give null.
extern "C" const char* var_ValueText(obj_hndl obj, prop_def* def) {
  State& s = st();
  prop_val* v =
      (s.desc != nullptr && s.desc->Host.FindClassProp != nullptr) ? s.desc->Host.FindClassProp(obj, def) : nullptr;
  if (v == nullptr) {
    // When the class has no value, native attributes 11 and 17 read as "1" and all others as null.
    if (def != nullptr && def->kind == PROP_KIND_NATIVE && (def->native == 11 || def->native == 17)) return "1";
    return nullptr;
  }
  if (v->type == VAL_TEXT) {
    s.value_text = v->data.text != nullptr ? v->data.text : "";
    return s.value_text.c_str();
  }
  if (v->type == VAL_INT) {
    s.value_text = std::to_string(v->data.num);
    return s.value_text.c_str();
  }
  return nullptr;
}

// ---- GUI modifiers ----

namespace {

// Context for one expression evaluation; lookup_symbol receives it through expr_eval's untyped
// pointer.
struct Lookup {
  pload* ctx;
  obj_hndl obj;
  const char* path;
  const prop_def* def;
  const prop_val* value;
};

// The property's own name, compared without regard to case, stands for the value being applied,
// and it must be an integer. Any other name must be an integer attribute of the configuration. Its
// value comes from the host's GetProp, else from the definition's default, else 0, read base 10,
// so "abc" gives 0. Every other case returns -1.
int lookup_symbol(const char* name, double* out, void* context) {
  Lookup* l = static_cast<Lookup*>(context);
  if (l->def->name != nullptr && strcasecmp(name, l->def->name) == 0) {
    if (l->value == nullptr || l->value->type != VAL_INT) return -1;
    *out = l->value->data.num;
    return 0;
  }
  const VarEntry* e = var_find_attr(l->ctx, l->obj, l->path, name);
  if (e == nullptr) return -1;
  prop_def d{};
  if (var_parse_attr_def(&d, e->key.c_str(), e->value.c_str()) != 0 || d.type != PROP_TYPE_INT) return -1;
  PluginDesc* desc = st().desc;
  const char* text = (desc != nullptr && desc->Host.GetProp != nullptr) ? desc->Host.GetProp(l->obj, &d) : nullptr;
  if (text == nullptr) text = d.defval;
  *out = text != nullptr ? static_cast<double>(strtol(text, nullptr, 10)) : 0.0;
  return 0;
}

}  // namespace

// def->gui names a section. Each entry of that section pairs a modifier key with an expression,
// which is evaluated, checked against 32 bits and sent to SetGuiInfo. Entries are applied in
// order, and the first error stops the loop with the earlier modifiers already applied. For a
// property Style with value 4, "gui_setflags=Style" sends a gui_info whose only set field,
// setflags, points to 4.
int var_apply_gui_modifiers(pload* ctx, obj_hndl obj, const char* path, const prop_def* def, const prop_val* value) {
  if (def == nullptr || def->gui == nullptr) return 0;
  const VarSection* sec = st().cfg.find(def->gui);
  if (sec == nullptr) return 0;
  std::string gui_name = def->gui;  // the definition's texts stay, but keep a copy anyway
  for (const VarEntry& e : sec->entries) {
    Lookup l{ctx, obj, path, def, value};
    double result = 0;
    const char* err = expr_eval(e.value.c_str(), &result, lookup_symbol, &l);
    if (err != nullptr) {
      ctx->Error(ctx, "Unable to evaluate expression:\n%s\n\nConfiguration section [%s], entry \"%s=\"", err,
                 gui_name.c_str(), e.key.c_str());
      return -1;
    }
    int32_t n32 = 0;
    if (expr_to_int32(result, &n32) != 0) {
      ctx->Error(ctx, "Unable to evaluate expression:\n%s\n\nConfiguration section [%s], entry \"%s=\"",
                 "Value does not fit 32 bits.", gui_name.c_str(), e.key.c_str());
      return -1;
    }
    // g points to this local variable, so SetGuiInfo must use the value during the call.
    int n = n32;
    gui_info g{};
    const char* k = e.key.c_str();
    // Keys compare without regard to case. A key that is none of the six modifiers ends the loop
    // as an illegal entry.
    if (strcasecmp(k, "gui_setws") == 0)
      g.setws = &n;
    else if (strcasecmp(k, "gui_clrws") == 0)
      g.clrws = &n;
    else if (strcasecmp(k, "gui_setws_ex") == 0)
      g.setws_ex = &n;
    else if (strcasecmp(k, "gui_clrws_ex") == 0)
      g.clrws_ex = &n;
    else if (strcasecmp(k, "gui_setflags") == 0)
      g.setflags = &n;
    else if (strcasecmp(k, "gui_clrflags") == 0)
      g.clrflags = &n;
    else {
      ctx->Error(ctx, "Illegal entry\"%s=\"\nin configuration section [%s]", k, gui_name.c_str());
      return -1;
    }
    PluginDesc* desc = st().desc;
    if (desc == nullptr || desc->Host.SetGuiInfo == nullptr || desc->Host.SetGuiInfo(obj, &g) != 0) {
      ctx->Error(ctx, "Unable to set GUI modifier \"%s\"\nfor property \"%s\":\nPath=\"%.80s\"", k, def->name,
                 path != nullptr ? path : "");
      return -1;
    }
  }
  return 0;
}

// Applies the GUI modifiers of each attribute definition the object has no value of its own for,
// using the definition's default (base 10, none gives 0) as the value. Alias definitions are
// already skipped by the enumeration. The cursor holds its own position, so the lookups made
// inside var_apply_gui_modifiers cannot disturb the loop.
int var_set_default_attrs(pload* ctx, const char* path) {
  obj_hndl obj = ctx->FindChild(ctx, path, nullptr);
  if (obj.data == nullptr) {
    ctx->Error(ctx, "Unable to locate object:\n%s", path);
    return -1;
  }
  classrec* r = var_object_class(ctx, obj, path);
  if (r == nullptr) return -1;
  PluginDesc* desc = st().desc;
  prop_def d{};
  for (void* c = var_FirstAttrDef(r->name, &d); c != nullptr; c = var_NextAttrDef(r->name, c, &d)) {
    if (d.gui == nullptr) continue;
    if (desc != nullptr && desc->Host.FindObjProp != nullptr && desc->Host.FindObjProp(obj, &d) != nullptr) continue;
    prop_val v{};
    v.type = VAL_INT;
    v.data.num = d.defval != nullptr ? static_cast<int32_t>(strtol(d.defval, nullptr, 10)) : 0;
    if (var_apply_gui_modifiers(ctx, obj, path, &d, &v) != 0) return -1;
  }
  return 0;
}

// ---- checks, module names and settings shared by the plug-ins ----

extern "C" int var_CheckPath(char* text, int length) {
  // The check stops at length or at the first NUL. The first letter is upper-cased in place before
  // the rest is checked, so a rejected text comes back changed: "a.b_1" becomes "A.b_1" and
  // passes, while "a-b" becomes "A-b" and fails.
  if (text == nullptr || length <= 0 || !isalpha(static_cast<unsigned char>(text[0]))) return -1;
  text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
  for (int i = 1; i < length && text[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isalnum(c) && c != '_' && c != '.') return -1;
  }
  return 0;
}

// White space is replaced in place as the check goes, so "my name" becomes "My_name". Changes made
// before a rejected character stay in the text.
extern "C" int var_CheckIdentifier(char* text, int length) {
  if (text == nullptr || length <= 0 || !isalpha(static_cast<unsigned char>(text[0]))) return -1;
  text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
  for (int i = 1; i < length && text[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (isspace(c))
      text[i] = '_';
    else if (!isalnum(c) && c != '_')
      return -1;
  }
  return 0;
}

// dladdr on a function of this library finds the file of the module that links it. If dladdr
// fails, both names come back empty. "/opt/p/plug.so" gives the identifier "plug", and "lib.a.so"
// gives "lib.a".
void var_module_names(std::string& module, std::string& ident) {
  Dl_info info{};
  module.clear();
  if (dladdr(reinterpret_cast<void*>(&var_module_names), &info) != 0 && info.dli_fname != nullptr) {
    module = info.dli_fname;
    if (module.size() > 1024) module.resize(1024);
  }
  size_t slash = module.rfind('/');
  std::string base = module.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = base.rfind('.');
  ident = dot == std::string::npos ? base : base.substr(0, dot);
}

// Without a descriptor or a WriteProfileInt callback the value is dropped.
void var_profile_write_int(const char* key, int value) {
  PluginDesc* d = st().desc;
  if (d != nullptr && d->Host.WriteProfileInt != nullptr) d->Host.WriteProfileInt(d, "", key, value);
}

// A missing host callback, or any negative stored value, gives def; a stored -1 therefore reads as
// def.
int var_profile_int(const char* key, int def) {
  PluginDesc* d = st().desc;
  if (d == nullptr || d->Host.GetProfileInt == nullptr) return def;
  int v = d->Host.GetProfileInt(d, "", key, def);
  return v < 0 ? def : v;
}
