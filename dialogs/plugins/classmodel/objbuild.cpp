// Reader object building: the load prologue, object creation from a dotted
// path and attribute assignment with native attributes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "dialogs/plugins/classmodel/classmodel.h"
#include "dialogs/plugins/classmodel/varmodel.h"

namespace {

// Limit on the parent part of a dotted path (everything before the last dot). A parent of 1024
// characters passes, and one of 1025 is reported as too long.
const size_t kMaxParentPath = 1024;

// Object and attribute names may hold only ASCII letters, digits and '_'. The cast keeps bytes
// above 127 from reaching isalnum as negative values.
bool name_char(char c) { return isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A class or config section is handed around as an untyped pointer. Null stays null, so
// var_cfg_find_entry is given a null list rather than a dereferenced null.
const VarEntryList* list_of(const void* section) {
  return section != nullptr ? &static_cast<const VarSection*>(section)->entries : nullptr;
}

// A missing key reads as 0, as does a value atol cannot parse. For example, "root=1" gives 1 and
// an absent "root" gives 0.
int32_t section_int(const VarEntryList* l, const char* key) {
  const VarEntry* e = var_cfg_find_entry(l, key);
  return e != nullptr ? static_cast<int32_t>(atol(e->value.c_str())) : 0;
}

}  // namespace

// Runs in two steps, and the second needs the first. Each [Constants] entry "key=type:group:text"
// is defined through DefConst. Then one class default object "~name" is created for every class.
// Non-default creation later clones those objects, so this must run before any other
// var_create_object. The first failure stops the load with -1.
int var_load_prologue(pload* ctx, int mode, VarObjectMade made) {
  const VarSection* consts = var_config().find("Constants");
  if (consts != nullptr)
    for (const VarEntry& e : consts->entries) {
      const char* sec = consts->name.c_str();
      // The value is split at the first two colons. For example, "int:1:2" gives type "int", group
      // 1 and text "2", and "string:3:a:b" gives the text "a:b".
      size_t c1 = e.value.find(':');
      if (c1 == std::string::npos) {
        ctx->Error(ctx, "Configuration error:\nData type is not terminated,\nSection [%s], entry \"%s=\"", sec,
                   e.key.c_str());
        return -1;
      }
      std::string type = e.value.substr(0, c1);
      bool is_string = strcasecmp(type.c_str(), "string") == 0;
      if (!is_string && strcasecmp(type.c_str(), "int") != 0) {
        ctx->Error(ctx, "Configuration error:\nUnknown data type,\nSection [%s], entry \"%s=\"", sec, e.key.c_str());
        return -1;
      }
      size_t c2 = e.value.find(':', c1 + 1);
      if (c2 == std::string::npos) {
        ctx->Error(ctx, "Configuration error:\nConstant identifier is not terminated,\nSection [%s], entry \"%s=\"",
                   sec, e.key.c_str());
        return -1;
      }
      int32_t group = static_cast<int32_t>(atol(e.value.substr(c1 + 1, c2 - c1 - 1).c_str()));
      std::string text = e.value.substr(c2 + 1);
      prop_val v{};
      if (is_string) {
        v.type = VAL_TEXT;
        // The text points into the local `text`, which lives until the end of this iteration and
        // so through the DefConst call.
        v.data.text = text.data();
      } else {
        v.type = VAL_INT;
        v.data.num = static_cast<int32_t>(atol(text.c_str()));
      }
      if (ctx->DefConst(ctx, group, e.key.c_str(), &v, -1, 0) != 0) {
        ctx->Error(ctx, "Unable to define initial symbolic value:\n%s", e.key.c_str());
        return -1;
      }
    }
  // var_next_class(true) restarts the class cursor. The creation below does not advance it, so
  // each class gets exactly one default object.
  for (classrec* r = var_next_class(true); r != nullptr; r = var_next_class(false)) {
    std::string path = std::string("~") + r->name;
    obj_hndl obj{};
    // VAR_CREATE_CLASSDEFAULT lets the name start with '~' and makes the creation copy nothing.
    if (var_create_object(ctx, path.c_str(), r->name, VAR_CREATE_CLASSDEFAULT | mode, &obj) != 0) return -1;
    if (made != nullptr && obj.data != nullptr && made(ctx, obj, r, path.c_str()) != 0) return -1;
    ctx->EndObject(ctx, path.c_str());
    // The object is looked up again after EndObject. A host that accepted BeginObject but did not
    // keep the object fails the load here.
    if (ctx->FindChild(ctx, path.c_str(), nullptr).data == nullptr) {
      ctx->Error(ctx, "Unable to locate object:\n%s", path.c_str());
      return -1;
    }
  }
  return 0;
}

namespace {

// Where a new object goes: its path, its own name (the last part of the
// path), its parent (null for a root) and an object of that name already
// there (null when none).
struct Placement {
  std::string path;
  std::string name;
  obj_hndl parent{};
  obj_hndl existing{};
};

// The class of the creation, and what it copies: the class default object
// of a class, or the template object `cls` names. 0, 1 when `cls` is neither
// a class nor an object (nothing reported), -1 after a reported error.
int creation_class(pload* ctx, const char* path, const char* cls, bool is_default, obj_create& info, classrec*& r) {
  // If `cls` names a class, the object copies that class's default object "~class". Otherwise
  // `cls` is taken as an object path, and that object and its class become the template. Class
  // default objects themselves copy nothing.
  r = var_find_class(cls);
  if (r == nullptr) {
    obj_hndl t = ctx->FindChild(ctx, cls, nullptr);
    if (t.data == nullptr) return 1;
    // var_object_class is expected to report its own error, so -1 is returned without a further
    // message.
    r = var_object_class(ctx, t, cls);
    if (r == nullptr) return -1;
    info.tmpl = t;
  } else if (!is_default) {
    std::string dpath = std::string("~") + r->name;
    info.clone = ctx->FindChild(ctx, dpath.c_str(), nullptr);
    if (info.clone.data == nullptr) {
      var_path_error(ctx, "Unable to locate object", path);
      return -1;
    }
  }
  return 0;
}

// Checks the object's name and finds its parent and a namesake: 0, or -1
// after a reported error.
int place_object(pload* ctx, const char* path, bool is_default, Placement& at) {
  // The name is the text after the last dot. "W.T" gives parent "W" and name "T", and "W" alone is
  // a root named "W". An empty name, as in "W.", fails the character check.
  at.path = path;
  size_t dot = at.path.rfind('.');
  at.name = dot == std::string::npos ? at.path : at.path.substr(dot + 1);
  bool ok = !at.name.empty();
  for (size_t i = 0; ok && i < at.name.size(); ++i)
    ok = name_char(at.name[i]) || (i == 0 && is_default && at.name[i] == '~');
  if (!ok) {
    var_path_error(ctx, "Invalid object path", path);
    return -1;
  }
  if (dot == std::string::npos) {
    // A root name is looked up with no parent, so an existing root of that name is found.
    at.existing = ctx->FindChild(ctx, at.name.c_str(), nullptr);
    return 0;
  }
  std::string ppath = at.path.substr(0, dot);
  // The length limit applies only to the parent part, because the name itself is checked character
  // by character above.
  if (ppath.size() >= kMaxParentPath + 1) {
    var_path_error(ctx, "Object path is too long", path);
    return -1;
  }
  at.parent = ctx->FindChild(ctx, ppath.c_str(), nullptr);
  if (at.parent.data == nullptr) {
    var_path_error(ctx, "Unable to locate parent object", path);
    return -1;
  }
  at.existing = ctx->FindChild(ctx, at.name.c_str(), &at.parent);
  return 0;
}

// The creation flags of the class section `cs` for an object placed at `at`
// and made in `mode`: 0, or -1 after a reported error.
int creation_flags(pload* ctx, const VarEntryList* cs, const Placement& at, int mode, int32_t& flags) {
  // The flags start from the class section's numeric entries and are then adjusted for the
  // creation mode. The last check rejects a parentless object that is neither a class default, nor
  // from a class marked root, nor made in model mode.
  const bool is_default = (mode & VAR_CREATE_CLASSDEFAULT) != 0;
  const bool text_file = (mode & VAR_CREATE_TEXT) != 0;
  const char* path = at.path.c_str();
  flags = 0;
  if (section_int(cs, "container") != 0) flags |= OBJ_CREATE_CONTAINER;
  if (section_int(cs, "root") != 0) flags |= OBJ_CREATE_ROOT;
  if (section_int(cs, "root_req") != 0) {
    flags |= OBJ_CREATE_ROOT_REQ;
    if (at.parent.data != nullptr) {
      var_path_error(ctx, "Object must be root", path);
      return -1;
    }
    flags |= OBJ_CREATE_ROOT | OBJ_CREATE_ROOT_REQ;
  }
  // [SecondaryRootObjects] is consulted only for roots read from non-text files. A missing section
  // gives a null list, and the lookup then finds nothing.
  if (at.parent.data == nullptr && !text_file &&
      var_cfg_find_entry(list_of(var_config().find("SecondaryRootObjects")), at.name.c_str()))
    flags |= OBJ_CREATE_SECONDARY;
  if (is_default)
    flags |= OBJ_CREATE_NOWND_F21;
  else if ((mode & VAR_CREATE_MODEL) != 0)
    flags |= OBJ_CREATE_NOWND_F19;
  if ((mode & VAR_CREATE_PRIVATE) != 0) flags |= OBJ_CREATE_TEMPORARY;
  if (text_file && !is_default) flags |= OBJ_CREATE_F19;
  if (at.parent.data == nullptr && !is_default && (flags & OBJ_CREATE_ROOT) == 0 && (mode & VAR_CREATE_MODEL) == 0) {
    var_path_error(ctx, "Invalid root object", path);
    return -1;
  }
  return 0;
}

// The GUI modifiers of a class's own objects (neither copied from the class
// default nor from a template), pointed to by `info` while `values` lives.
struct ClassGui {
  int setws = 0;
  int setws_ex = 0;
  int setflags = 0;
};

void class_gui(const VarEntryList* cs, ClassGui& values, obj_create& info) {
  // Objects that copy a template or a class default take their GUI settings from that source, so
  // the class entries are skipped.
  if (info.tmpl.data != nullptr || info.clone.data != nullptr) return;
  // gui_setws and gui_setws_ex are read only when gui_wc is present. gui_setflags is read
  // regardless of gui_wc.
  if (const VarEntry* wc = var_cfg_find_entry(cs, "gui_wc")) {
    info.gui.wc = wc->value.c_str();
    if (const VarEntry* e = var_cfg_find_entry(cs, "gui_setws")) {
      values.setws = atoi(e->value.c_str());
      info.gui.setws = &values.setws;
    }
    if (const VarEntry* e = var_cfg_find_entry(cs, "gui_setws_ex")) {
      values.setws_ex = atoi(e->value.c_str());
      info.gui.setws_ex = &values.setws_ex;
    }
  }
  if (const VarEntry* e = var_cfg_find_entry(cs, "gui_setflags")) {
    values.setflags = atoi(e->value.c_str());
    info.gui.setflags = &values.setflags;
  }
}

}  // namespace

// Return codes: 0 after creation or an include reuse, 1 when `cls` is neither a class nor an
// object (nothing reported), and -1 after a reported error. *made is cleared first, so it is empty
// on every early return.
int var_create_object(pload* ctx, const char* path, const char* cls, int mode, obj_hndl* made) {
  const bool is_default = (mode & VAR_CREATE_CLASSDEFAULT) != 0;
  if (made != nullptr) *made = obj_hndl{};
  obj_create info{};
  classrec* r = nullptr;
  int rc = creation_class(ctx, path, cls, is_default, info, r);
  if (rc != 0) return rc;
  Placement at;
  if (place_object(ctx, path, is_default, at) != 0) return -1;
  if (at.existing.data != nullptr) {
    // Inside an include, a non-text read reuses the namesake instead of creating a new object.
    // Nesting counts that reuse, and *made stays empty.
    if (ctx->IncludeDepth != 0 && (mode & VAR_CREATE_TEXT) == 0) {
      ctx->Nesting += 1;
      return 0;
    }
    var_path_error(ctx, "Object with same name does already exist", path);
    return -1;
  }
  const VarEntryList* cs = list_of(r->class_section);
  int32_t flags = 0;
  if (creation_flags(ctx, cs, at, mode, flags) != 0) return -1;
  // `gui` must stay in scope until BeginObject, because class_gui stores pointers to its fields in
  // info.
  ClassGui gui;
  class_gui(cs, gui, info);
  info.name = at.name.c_str();
  info.path = at.path.c_str();
  info.parent = at.parent;
  info.cls = r;
  info.flags = flags;
  // The strings in info point into `at`, which lives to the end of this function.
  obj_hndl obj = ctx->BeginObject(ctx, &info);
  if (made != nullptr) *made = obj;
  return obj.data != nullptr ? 0 : -1;
}

bool var_container_class(const classrec* cls) {
  if (cls == nullptr || cls->class_section == nullptr) return false;
  const VarEntry* e = var_cfg_find_entry(list_of(cls->class_section), "container");
  return e != nullptr && atol(e->value.c_str()) != 0;
}

// extra is taken by value, so only this copy is changed. Both flag pointers refer to the local
// `one`, which stays valid for the SetProp call.
int var_object_read(pload* ctx, obj_hndl obj, const char* path, prop_set extra) {
  int one = 1;
  extra.obj = obj;
  extra.path = path;
  extra.flag27 = &one;
  extra.flag28 = &one;
  return ctx->SetProp(ctx, &extra) == 0 ? 0 : -1;
}

namespace {

// Maps the definition's native number to one prop_set field and hands it to SetProp. Numbers 14,
// 15 and 18 take text, and all others take an integer. A number outside 1..18, or one whose bit in
// the enabled mask is clear, is reported as inconsistent config; for example, native$19 fails
// here.
int native_set(pload* ctx, obj_hndl obj, const char* path, prop_def* def, prop_val* val, int index) {
  prop_set ps{};
  // ps.index points at this local copy, and only when index is not negative. A negative index
  // means no element was given.
  int serial = index;
  ps.index = index >= 0 ? &serial : nullptr;
  ps.obj = obj;
  ps.path = path;
  ps.def = def;
  ps.val = val;
  // Only integer values fill num. The text cases read val->data.text instead.
  int num = val->type == VAL_INT ? val->data.num : 0;
  int n = def->native;
  bool want_int = !(n == 14 || n == 15 || n == 18);
  if (n < 1 || n > 18 || (var_state().natives & (1u << n)) == 0) {
    ctx->Error(ctx,
               "Native attribute \"%s\" could not be recognized:\nThe configuration file seems to be "
               "inconsistent.\nPath=\"%.80s\"",
               def->name, path);
    return -1;
  }
  if ((want_int && val->type != VAL_INT) || (!want_int && val->type != VAL_TEXT)) {
    ctx->Error(ctx,
               "Data type mismatch in native attribute \"%s\":\nThe configuration file seems to be "
               "inconsistent.\nPath=\"%.80s\"",
               def->name, path);
    return -1;
  }
  switch (n) {
    case 1: ps.flag27 = &num; break;
    case 2: ps.flag28 = &num; break;
    case 3: ps.font = num; break;
    case 4: ps.rasterX = &num; break;
    case 5: ps.rasterY = &num; break;
    case 6: ps.xleft = &num; break;
    case 7: ps.ytop = &num; break;
    case 8: ps.xright = &num; break;
    case 9: ps.ybottom = &num; break;
    case 10: ps.width = &num; break;
    case 11: ps.height = &num; break;
    case 12: ps.hattach = &num; break;
    case 13: ps.vattach = &num; break;
    case 14: ps.name = val->data.text; break;
    case 15: ps.text = val->data.text; break;
    case 16: {
      gui_info g{};
      // The integer is passed to the host's SetGuiInfo as the data pointer value; it is not the
      // address of anything here. This case sets no prop_set field, so the final SetProp receives
      // only the definition and value.
      g.data = reinterpret_cast<void*>(static_cast<intptr_t>(num));
      PluginDesc* desc = var_desc();
      if (desc == nullptr || desc->Host.SetGuiInfo == nullptr || desc->Host.SetGuiInfo(obj, &g) != 0) {
        ctx->Error(ctx, "Unable to set font,\nPath=\"%.80s\"", path);
        return -1;
      }
      break;
    }
    case 17: ps.visible = &num; break;
    case 18:
      // The value is an object path, and the object found there is passed as ps.reclass.
      ps.reclass = ctx->FindChild(ctx, val->data.text, nullptr);
      if (ps.reclass.data == nullptr) {
        ctx->Error(ctx, "Unable to locate object \"%s\".\nPath=\"%.80s\"", val->data.text, path);
        return -1;
      }
      break;
  }
  return ctx->SetProp(ctx, &ps) != 0 ? -1 : 0;
}

}  // namespace

// Bit n enables native n. native_set reads only bits 1 to 18.
void var_set_natives(uint32_t mask) { var_state().natives = mask; }

// Checks that the value kind fits the definition before any host call. No value fits only a
// declared definition. Text fits any type but int. An int fits only the int and any types. Native
// attributes go to native_set, and others apply their GUI modifiers before SetProp.
extern "C" int var_SetAttrValue(pload* ctx, obj_hndl obj, const char* path, prop_def* def, prop_val* val, int index) {
  bool fits = false;
  switch (val != nullptr ? val->type : VAL_NONE) {
    case VAL_NONE: fits = (def->flags & PROP_F_DECLARED) != 0; break;
    case VAL_TEXT: fits = def->type != PROP_TYPE_INT; break;
    case VAL_INT: fits = def->type == PROP_TYPE_ANY || def->type == PROP_TYPE_INT; break;
    default: break;
  }
  if (!fits) {
    ctx->Error(ctx, "Attribute data type mismatch:\nPath=\"%.80s\"", path);
    return -1;
  }
  if (def->kind == PROP_KIND_NATIVE) return native_set(ctx, obj, path, def, val, index);
  if (def->gui != nullptr && var_apply_gui_modifiers(ctx, obj, path, def, val) != 0) return -1;
  prop_set ps{};
  ps.obj = obj;
  ps.path = path;
  ps.def = def;
  ps.val = val;
  int serial = index;
  ps.index = index >= 0 ? &serial : nullptr;
  return ctx->SetProp(ctx, &ps) != 0 ? -1 : 0;
}

// Assigns "object.attr" or "object.attr[n]". The definition comes, in order, from the class
// config, then from the host's FindPropDef (with its declared flag cleared), then from an invented
// "Unknown" definition of type any. Under VAR_ASSIGN_CONFIG_ONLY the host and invented steps are
// refused.
int var_assign_attr(pload* ctx, const char* path, const prop_val* value, bool symbolic, int element, int mode,
                    int serial) {
  std::string p = path;
  size_t dot = p.rfind('.');
  std::string attr = dot == std::string::npos ? p : p.substr(dot + 1);
  // A path with no dot is refused, because an attribute needs an object. "W.xleft" gives object
  // "W" and attribute "xleft".
  bool ok = dot != std::string::npos && !attr.empty();
  for (char c : attr) ok = ok && (name_char(c) || c == '[' || c == ']');
  if (!ok) {
    var_path_error(ctx, "Invalid object path", path);
    return -1;
  }
  std::string opath = p.substr(0, dot);
  if (opath.size() >= kMaxParentPath + 1) {
    var_path_error(ctx, "Object path is too long", path);
    return -1;
  }
  obj_hndl obj = ctx->FindChild(ctx, opath.c_str(), nullptr);
  if (obj.data == nullptr) {
    var_path_error(ctx, "Unable to locate object", path);
    return -1;
  }
  // Everything from the first '[' onward is dropped for the lookup. For example, "items[2]" looks
  // up "items".
  std::string key = attr.substr(0, attr.find('['));
  prop_def def{};
  bool made_up = false;
  const VarEntry* e = var_find_attr(ctx, obj, opath.c_str(), key.c_str());
  if (e != nullptr) {
    if (var_parse_attr_def(&def, e->key.c_str(), e->value.c_str()) != 0) {
      ctx->Error(ctx,
                 "Unable to obtain attribute definition:\nThe configuration file seems to be inconsistent\n(entry "
                 "\"%s=\" has illegal format).\nPath=\"%.80s\"",
                 e->key.c_str(), path);
      return -1;
    }
  } else if (ctx->GetClassRec != nullptr && ctx->GetClassRec(ctx, obj) == nullptr) {
    return -1;  // var_find_attr reported the missing class data
  } else if ((mode & VAR_ASSIGN_CONFIG_ONLY) != 0) {
    var_path_error(ctx, "Attribute not recognized", path);
    return -1;
  } else if (ctx->FindPropDef != nullptr && ctx->FindPropDef(ctx, obj, key.c_str(), &def) == 0) {
    def.flags &= ~static_cast<uint32_t>(PROP_F_DECLARED);
  } else {
    def = prop_def{};
    def.name = nullptr;
    def.category = "Unknown";
    def.type = PROP_TYPE_ANY;
    def.flags = PROP_F_PLUS | PROP_F_DECLARED;
    def.index = -1;
    made_up = true;
  }
  // Only an element above a positive declared count is refused. For example, with count 3, element
  // 4 returns VAR_ASSIGN_BAD_INDEX and element 3 passes.
  if ((mode & VAR_ASSIGN_INDEX_IN_ARRAY) != 0 && (def.flags & PROP_F_ARRAY) != 0 && def.count > 0 &&
      element > def.count)
    return VAR_ASSIGN_BAD_INDEX;
  // def.name and v.data.text are pointed at these local copies, which live until var_SetAttrValue
  // returns.
  std::string name_copy = key;
  if (made_up) def.name = name_copy.c_str();
  def.index = element;
  prop_val v = *value;
  std::string text_copy = (value->type == VAL_TEXT && value->data.text != nullptr) ? value->data.text : "";
  if (v.type == VAL_TEXT) v.data.text = text_copy.data();
  if (symbolic) serial = -1;
  // A symbolic text is resolved in the definition's group, and the serial NamedValue returns
  // becomes the index. The reclass native is left as text, because native_set looks it up as an
  // object path. An invented definition has no group, so its text is passed as it stands.
  if (symbolic && !made_up && !(def.kind == PROP_KIND_NATIVE && def.native == PROP_NATIVE_RECLASS)) {
    prop_val resolved{};
    serial = ctx->NamedValue(ctx, def.group, text_copy.c_str(), &resolved);
    if (serial < 0) {
      ctx->Error(ctx, "Symbolic value not found:\n%s", text_copy.c_str());
      return -1;
    }
    v = resolved;
  }
  return var_SetAttrValue(ctx, obj, path, &def, &v, serial);
}
