// The typed property store of the dialog document: the effective value of a
// property as text, the low-level typed store of loads and geometry, and
// the look-up of a class's definition by native number.
#include <cstdio>
#include <cstring>
#include <string>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgreader.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_const.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"

namespace {

// Reaches the editing document through the object's root anchor, and asserts when there is no root
// or its document is not a CDlgEditDoc.
CDlgEditDoc* DocOf(const DlgObject* obj) {
  DlgRootAnchor* root = obj->RootAnchor();
  CDlgEditDoc* pDoc = root ? dynamic_cast<CDlgEditDoc*>(root->Document()) : nullptr;
  SYS_ASSERT(pDoc);
  return pDoc;
}

// The text of a stored value: the constant it was given as, else the value.
std::string NodeText(const DlgPropValue* v, const DlgRootAnchor* root) {
  // A non-negative serial names a constant of the root; when no constant has that serial, the raw
  // value is used instead.
  if (v->Serial() >= 0 && root) {
    if (DlgConstEntry* e =
            const_cast<DlgRootAnchor*>(root)->Consts().FindConstBySerial(static_cast<uint32_t>(v->Serial())))
      return e->Name();
  }
  const prop_val& val = v->Val();
  if (val.type == VAL_TEXT) return val.data.text ? val.data.text : "";
  if (val.type == VAL_INT) return std::to_string(val.data.num);
  return "";
}

}  // namespace

// `mark` is both input and output. On entry, 0 asks for the source suffix. On return, 1 means the
// text is inherited or a default, and 0 means the object's own value or nothing. Without `mark`,
// only the object's own value is read. Example: with entry 0 and a value of 10 on the template at
// path "dlg.btn", the result is "10 (dlg.btn)".
std::string CDlgEditDoc::GetPropText(DlgObject* obj, const prop_def* def, int* mark) {
  SYS_ASSERT(obj);
  if (!def) SYS_FAIL("prop_def");
  std::string text;
  // The name comes from the object itself, not from its property store.
  if (def->kind == PROP_KIND_NATIVE && def->native == PROP_NATIVE_NAME) {
    text = obj->Name();
    return text;
  }
  DlgRootAnchor* root = obj->RootAnchor();
  const int entry_mark = mark ? *mark : 0;
  if (DlgPropValue* own = obj->Props().FindByName(def->name, def->index)) {
    text = NodeText(own, root);
    if (mark) *mark = 0;
    return text;
  }
  if (!mark) return text;
  // Each side maps to a flag bit by its offset from XLEFT; XLEFT+2, for example, tests
  // DLG_F_USE_XLEFT << 2. A side whose flag is clear reads as empty and unmarked.
  if (def->kind == PROP_KIND_NATIVE && def->native >= PROP_NATIVE_XLEFT && def->native <= PROP_NATIVE_HEIGHT) {
    uint32_t bit = DLG_F_USE_XLEFT << (def->native - PROP_NATIVE_XLEFT);
    if (!obj->HasFlag(bit)) {
      *mark = 0;
      return text;
    }
  }
  std::string source;
  bool found = false;
  DlgObject* last = obj;
  // The first template in the chain that holds a value wins. `last` keeps the deepest template
  // reached, which is the one the plug-in is asked about when no template holds a value.
  for (DlgObject* t = obj->TemplateObject(); t; t = t->TemplateObject()) {
    last = t;
    if (DlgPropValue* v = t->Props().FindByName(def->name, def->index)) {
      text = NodeText(v, root);
      // A value marked DLG_PROP_COPIED reports "default" rather than the path of its template.
      source = (v->State() & DLG_PROP_COPIED) ? std::string("default") : t->GetPath();
      found = true;
      break;
    }
  }
  if (!found) {
    CDlgEditDoc* doc = DocOf(obj);
    const PluginCallbacks& cb = *doc->Plugin();
    // The plug-in's text comes first, then the definition's default. With neither, the result is
    // empty text with mark 0.
    const char* value = cb.ValueText ? cb.ValueText(DlgObject_Handle(last), const_cast<prop_def*>(def)) : nullptr;
    if (!value) value = def->defval;
    if (!value) {
      *mark = 0;
      return text;
    }
    text = value;
    // With a group above 0, a default text that matches a constant is shown by the constant's
    // name.
    if (def->group > 0 && root) {
      if (DlgConstEntry* e = root->Consts().FindConstByText(static_cast<uint32_t>(def->group), value)) text = e->Name();
    }
    source = "default";
  }
  *mark = 1;
  // The suffix is added only when the caller entered with mark 0.
  if (entry_mark == 0) text += " (" + source + ")";
  return text;
}

// Mark starts at 1, so no suffix is added. The returned pointer lives in m_strPluginText and stays
// valid only until the next call.
const char* CDlgEditDoc::PluginPropText(DlgObject* obj, const prop_def* def) {
  int mark = 1;
  m_strPluginText = GetPropText(obj, def, &mark);
  return m_strPluginText.c_str();
}

// Writes into the object's own store with no undo and no plug-in checks, and returns the node or
// nullptr.
DlgPropValue* CDlgEditDoc::StoreValue(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial,
                                      pload* ctx) {
  SYS_ASSERT(obj);
  if (!def) SYS_FAIL("prop_def");
  SYS_ASSERT(val);
  prop_def resolved = *def;
  const PluginCallbacks& cb = *Plugin();
  // A star-group property given no serial has its serial looked up from the value's text.
  bool symbolic = (def->flags & PROP_F_STAR_GROUP) && serial < 0;
  // An alias is resolved by name among the class's attribute definitions and keeps the caller's
  // index. Any serial given is then discarded and looked up again.
  if (def->flags & PROP_F_ALIAS) {
    bool found = false;
    const char* cls = obj->ClassName();
    if (cb.FirstAttrDef && cb.NextAttrDef) {
      prop_def d{};
      for (void* cur = cb.FirstAttrDef(cls, &d); cur; cur = cb.NextAttrDef(cls, cur, &d)) {
        if (d.name && def->name && std::strcmp(d.name, def->name) == 0) {
          resolved = d;
          resolved.index = def->index;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      Diag_GeneralFailure("Unable to resolve alias-property \"%s\".", def->name ? def->name : "");
      return nullptr;
    }
    if (serial >= 0) symbolic = true;
  }
  if (symbolic) {
    serial = -1;
    if (val->type == VAL_TEXT || val->type == VAL_INT) {
      std::string text = val->type == VAL_TEXT ? (val->data.text ? val->data.text : "") : std::to_string(val->data.num);
      // Empty text is not looked up, but integers always are: 5 is looked up as "5".
      if (!text.empty() || val->type == VAL_INT) {
        if (DlgConstEntry* e = m_pRoot->Consts().FindConstByText(static_cast<uint32_t>(resolved.group), text.c_str()))
          serial = static_cast<int32_t>(e->Serial());
      }
    }
  }
  DlgPropValue* node = obj->Props().FindByName(resolved.name, resolved.index);
  bool made = false;
  // A node made here is deleted again if SetValue fails, so a failed store adds nothing.
  if (!node) {
    node = new DlgPropValue(&obj->Props(), &resolved);
    made = true;
  }
  // An empty value leaves an existing node unchanged, and a new node stays without a value.
  bool empty = val->type == VAL_NONE || (val->type == VAL_TEXT && (!val->data.text || !*val->data.text));
  if (!empty && !node->SetValue(val, serial)) {
    if (made) delete node;
    return nullptr;
  }
  // Only nodes made at the top level of a load, outside any include, get their source line.
  if (ctx && made && ctx->IncludeDepth == 0) {
    node->SetLine(ctx->Line);
    DlgPluginWork::Current().ResetKept();
  }
  return node;
}

// Copies the class's first definition with that native number into *def and returns 1. It returns
// 0 when there is none, or when the plug-in lacks the enumeration callbacks.
int CDlgEditDoc::FindNativeDef(DlgObject* obj, int32_t native, prop_def* def) {
  SYS_ASSERT(obj);
  SYS_ASSERT(def);
  const PluginCallbacks& cb = *Plugin();
  if (!cb.FirstAttrDef || !cb.NextAttrDef) return 0;
  const char* cls = obj->ClassName();
  prop_def d{};
  for (void* cur = cb.FirstAttrDef(cls, &d); cur; cur = cb.NextAttrDef(cls, cur, &d)) {
    if (d.native == native) {
      *def = d;
      return 1;
    }
  }
  return 0;
}
