// Interactive editing of the dialog document: property setting with the
// plug-in's checks and undo, the geometry properties kept in step with an
// object's rectangle, the visibility toggle, and the designer views of the
// document.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgreader.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_const.h"
#include "workbench/dialogs/model/dlg_defcopy.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/base/diag.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"

namespace {

const char* const kGeometryNames[6] = {"xleft", "ytop", "xright", "ybottom", "width", "height"};

// What a stored default text means as an integer.
int32_t PlainDecimal(const char* text) {
  long v = std::strtol(text ? text : "", nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

bool IsEmpty(const prop_val* v) {
  return !v || v->type == VAL_NONE || (v->type == VAL_TEXT && (!v->data.text || !*v->data.text));
}

bool SameValue(const prop_val& a, const prop_val& b) {
  if (IsEmpty(&a) && IsEmpty(&b)) return true;
  if (a.type != b.type) return false;
  if (a.type == VAL_INT) return a.data.num == b.data.num;
  if (a.type == VAL_TEXT) return std::strcmp(a.data.text ? a.data.text : "", b.data.text ? b.data.text : "") == 0;
  return true;
}

// The value as the text a default is compared with.
std::string ValueAsText(const prop_val& v) {
  if (v.type == VAL_TEXT) return v.data.text ? v.data.text : "";
  if (v.type == VAL_INT) return std::to_string(v.data.num);
  return "";
}

bool IsAttachment(const prop_def* def) {
  return def->kind == PROP_KIND_NATIVE && (def->native == PROP_NATIVE_HATTACH || def->native == PROP_NATIVE_VATTACH);
}

// What a geometry side needs when its value is the one the object would have
// without it: its own value goes (Drop), nothing is written (Skip), or the
// value is written (Write).
enum class GeometryDefault { Drop, Skip, Write };

// Whether the object is the class default object of its class ("~" and the
// class name, a root of the dialog), which has no class default of its
// own; the objects made from it carry its flag too.
bool IsOwnClassDefault(DlgObject* obj) {
  if (!obj->HasFlag(DLG_F_CLASS_DEFAULT) || obj->Parent() || !obj->RootAnchor()) return false;
  return obj->RootAnchor()->FindRootObject(("~" + std::string(obj->ClassName())).c_str()) == obj;
}

GeometryDefault DefaultGeometry(DlgObject* obj, prop_def& def, int32_t native, int32_t value,
                                const PluginCallbacks& cb) {
  if (DlgPropValue* tmp_prop =
          obj->TemplateObject() ? obj->TemplateObject()->Props().FindNative(native, true) : nullptr) {
    SYS_ASSERT(tmp_prop->Val().type == VAL_INT);
    return tmp_prop->Val().data.num == value ? GeometryDefault::Drop : GeometryDefault::Write;
  }
  const char* vt = nullptr;
  if (!IsOwnClassDefault(obj) && cb.ValueText) {
    vt = cb.ValueText(DlgObject_Handle(obj), &def);
    // The value the plug-in gives (its class default object's) is what a
    // load gives the object without one, made from that object: another
    // value is written, also one equal to the default width.
    if (vt) return PlainDecimal(vt) == value ? GeometryDefault::Drop : GeometryDefault::Write;
  }
  // A left or top edge that the object does not hold and that has no
  // default reads back as 0: at 0 there is nothing to write. Without this a
  // dialog shown and saved unchanged would gain ".x = 0" and ".y = 0", which
  // its source never had.
  if ((native == PROP_NATIVE_XLEFT || native == PROP_NATIVE_YTOP) && value == 0 && vt == nullptr &&
      obj->Props().FindNative(native, false) == nullptr)
    return GeometryDefault::Skip;
  if (native == PROP_NATIVE_WIDTH && value == std::max(1, obj->SizeToUnitX(obj->DefaultWidth())))
    return GeometryDefault::Drop;
  if (native == PROP_NATIVE_HEIGHT && value == 1) return GeometryDefault::Drop;
  return GeometryDefault::Write;
}

}  // namespace

const char* CDlgEditDoc::ValueText(DlgObject* obj, const prop_def* def) {
  const PluginCallbacks& cb = *Plugin();
  if (!cb.ValueText || !obj || !def) return nullptr;
  return cb.ValueText(DlgObject_Handle(obj), const_cast<prop_def*>(def));
}

void CDlgEditDoc::StatusText(const char* text) { Notify().StatusText(text); }
void CDlgEditDoc::StatusError(const char* text) { Notify().StatusError(text); }
void CDlgEditDoc::Beep() { Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION); }
void CDlgEditDoc::ShowProperty(DlgObject* obj, const prop_def* def) { Notify().ShowProperties(this, obj, def); }
void CDlgEditDoc::PropertiesDrop(DlgObject* obj) {
  Notify().ObjectRemoved(this, obj);
  Notify().ShowProperties(this, nullptr, nullptr);
}
void CDlgEditDoc::ObjectGoing(DlgObject* obj) {
  Notify().ObjectRemoved(this, obj);
  Notify().ObjectDestroyed(this, obj);
}
void CDlgEditDoc::XrefAdd(DlgObject* obj) { Notify().XrefAdd(this, obj); }
void CDlgEditDoc::XrefSelect(DlgObject* obj) { Notify().XrefSelect(this, obj); }
void CDlgEditDoc::XrefRemove(DlgObject* obj) { Notify().XrefRemove(this, obj); }
void CDlgEditDoc::PropertiesChanged(DlgObject* obj) { Notify().PropertiesChanged(this, obj, 0); }
void CDlgEditDoc::PropertyChanged(int native) { Notify().PropertiesChanged(this, nullptr, native); }

DlgSelection* CDlgEditDoc::MakeSelection(DlgObject* obj) {
  DlgSelectionMaker* maker = m_Designer.SelectionMaker();
  return maker ? maker->Make(obj) : DlgDocument::MakeSelection(obj);
}

namespace {

// A side the object holds under another name of its class (a dialog's
// "height" beside "h") is set under that name: each side keeps one value.
// `held` keeps the renamed copy for as long as the answer is used.
const prop_def* DefUnderHeldName(DlgObject* obj, const prop_def* def, DlgDefCopy* held) {
  if (def->kind != PROP_KIND_NATIVE || def->native < PROP_NATIVE_XLEFT || def->native > PROP_NATIVE_HEIGHT ||
      !def->name)
    return def;
  const DlgPropValue* own = obj->Props().FindNative(def->native, false);
  if (!own || !own->Def().name || std::strcmp(own->Def().name, def->name) == 0) return def;
  held->Set(def);
  held->SetName(own->Def().name);
  return held->Get();
}

// The value to set: an empty one as the type's empty value. A text points
// into `text`, which the checks may change.
prop_val WorkingValue(const prop_def* def, const prop_val* val, std::string* text) {
  prop_val work{};
  if (IsEmpty(val)) {
    work = def->type == PROP_TYPE_INT ? PropVal_Int(0) : PropVal_Text("");
  } else {
    work = *val;
  }
  if (work.type == VAL_TEXT) {
    *text = work.data.text ? work.data.text : "";
    work.data.text = text->data();
  }
  return work;
}

}  // namespace

class CDlgEditDoc::PropChange {
 public:
  PropChange(CDlgEditDoc& doc, DlgObject* obj, const prop_def* def);
  // Frees the old value and unfreezes the modified flag.
  ~PropChange();
  PropChange(const PropChange&) = delete;
  PropChange& operator=(const PropChange&) = delete;

  // Clearing an attachment clears its bits and the value.
  int ClearAttachment();
  // The plug-in's checks of a text value (it may normalise the text in
  // place) and the name's uniqueness; false with the message shown.
  bool CheckText(std::string* text, prop_val* work);
  // The plug-in stores the value through a fresh reader context; false
  // when it refuses.
  bool StoreThroughPlugin(prop_val* work, int32_t serial);
  // The typed store keeps a node unchanged for an empty text; clearing a
  // text property stores the empty text.
  void StoreEmptyText(prop_val* work, int32_t serial);
  // A value equal to the inherited one leaves the object.
  void DropWhenInherited();
  // The attribute leaves the object (and so the file), as one undo step.
  int DropAttribute();
  // The undo record of the change to `new_val`.
  void Record(const prop_val* new_val, int32_t new_serial);
  // With undo the flag is unfrozen and the document marked modified.
  void MarkModified();

 private:
  // The value before the change, own or inherited, else the plug-in's or
  // the definition's default; the flag stays frozen until the end.
  void TakeOldValue();
  // Whether the object's own value equals what it would read without it.
  bool SameAsDefault(const DlgPropValue& own);

  CDlgEditDoc& doc_;
  DlgObject* obj_;
  const prop_def* def_;
  DlgRootAnchor& root_;
  const PluginCallbacks& cb_;
  bool can_undo_ = false;
  // A place, a size, an attachment or a text (a size that follows the text)
  // may write or drop the object's geometry values: the record puts them all
  // back.
  std::optional<DlgHeldGeometry> geometry_before_;
  prop_val* old_val_ = nullptr;
  int32_t old_serial_ = -1;
  int old_place_ = -1;
  int32_t old_line_ = 0;
  DlgDefCopy old_own_def_;
  DlgGuiState gui_before_;
};

CDlgEditDoc::PropChange::PropChange(CDlgEditDoc& doc, DlgObject* obj, const prop_def* def)
    : doc_(doc), obj_(obj), def_(def), root_(*doc.m_pRoot), cb_(*doc.Plugin()) {
  can_undo_ = root_.ClearRedo() == 1;
  if (can_undo_ && def->kind == PROP_KIND_NATIVE &&
      ((def->native >= PROP_NATIVE_XLEFT && def->native <= PROP_NATIVE_HEIGHT) || IsAttachment(def) ||
       def->native == PROP_NATIVE_TEXT))
    geometry_before_.emplace(obj);
  const DlgPropValue* old_own = obj->Props().FindValueOf(def);
  old_place_ = old_own ? old_own->Place() : -1;
  old_line_ = old_own ? old_own->Line() : 0;
  old_own_def_.Set(old_own ? &old_own->Def() : nullptr);
  gui_before_ = obj->Gui();
  if (can_undo_) TakeOldValue();
}

CDlgEditDoc::PropChange::~PropChange() {
  if (old_val_) PropVal_Delete(old_val_);
  if (can_undo_) doc_.m_State.Thaw();
}

void CDlgEditDoc::PropChange::TakeOldValue() {
  doc_.m_State.Freeze();
  DlgPropValue* node = obj_->Props().FindValueOf(def_);
  // Whether an object without a visibility of its own shows is its state,
  // which need not be what its template says now (the template was hidden
  // after it was made): the undo gives back the state.
  const bool shown_state = !node && def_->kind == PROP_KIND_NATIVE && def_->native == PROP_NATIVE_VISIBLE;
  for (DlgObject* o = obj_->TemplateObject(); o && !node && !shown_state; o = o->TemplateObject())
    node = o->Props().FindValueOf(def_);
  if (node) {
    old_val_ = PropVal_NewCopy(&node->Val());
    old_serial_ = node->Serial();
    return;
  }
  const char* text = shown_state ? (obj_->HasFlag(DLG_F_SHOWN) ? "1" : "0") : doc_.ValueText(obj_, def_);
  if (!text) text = def_->defval;
  if (!text) return;
  prop_val v = def_->type == PROP_TYPE_INT ? PropVal_Int(PlainDecimal(text)) : PropVal_Text(text);
  old_val_ = PropVal_NewCopy(&v);
  if (def_->group > 0) {
    if (DlgConstEntry* e = root_.Consts().FindConstByText(static_cast<uint32_t>(def_->group), text))
      old_serial_ = static_cast<int32_t>(e->Serial());
  }
}

void CDlgEditDoc::PropChange::Record(const prop_val* new_val, int32_t new_serial) {
  if (!can_undo_ || root_.BeginUndo() != 1) return;
  auto* item = new DlgUndoItem_PROP(&doc_.History().UndoList(), obj_, def_, old_val_, old_serial_, new_val, new_serial);
  item->old_place = old_place_;
  item->old_line = old_line_;
  if (geometry_before_) item->geometry.emplace(std::move(*geometry_before_));
  item->gui_before = gui_before_;
  if (old_own_def_.Get()) item->old_def = old_own_def_;
  doc_.m_State.Thaw();
  doc_.SetModifiedFlag(true);
  root_.EndUndo();
}

void CDlgEditDoc::PropChange::MarkModified() {
  if (!can_undo_) return;
  doc_.m_State.Thaw();
  doc_.SetModifiedFlag(true);
}

int CDlgEditDoc::PropChange::DropAttribute() {
  Record(nullptr, -1);
  delete obj_->Props().FindByName(def_->name, def_->index);
  MarkModified();
  return 1;
}

int CDlgEditDoc::PropChange::ClearAttachment() {
  if (def_->native == PROP_NATIVE_HATTACH)
    obj_->SetHAttach(0);
  else
    obj_->SetVAttach(0);
  obj_->StoreGeometryProps();
  return DropAttribute();
}

bool CDlgEditDoc::PropChange::CheckText(std::string* text, prop_val* work) {
  const int length = static_cast<int>(text->size());
  if (def_->type == PROP_TYPE_PATH && cb_.CheckPath && cb_.CheckPath(text->data(), length) != 0) {
    Diag_ErrorBox("Dialog Plug-In", "\"%s\" is not a valid path.", text->c_str());
    return false;
  }
  if (def_->type == PROP_TYPE_IDENT && cb_.CheckIdentifier && cb_.CheckIdentifier(text->data(), length) != 0) {
    Diag_ErrorBox("Dialog Plug-In", "\"%s\" is not a valid identifier.", text->c_str());
    return false;
  }
  text->resize(std::strlen(text->c_str()));
  work->data.text = text->data();
  if (def_->kind == PROP_KIND_NATIVE && def_->native == PROP_NATIVE_NAME && !obj_->CheckName(text->c_str())) {
    Diag_ErrorBox("Dialog Plug-In", "\"%s\" is not unique.", text->c_str());
    return false;
  }
  return true;
}

bool CDlgEditDoc::PropChange::StoreThroughPlugin(prop_val* work, int32_t serial) {
  doc_.ActivateAnchorView(obj_->Anchor(), 0);
  pload ctx;
  InitReader(&ctx);
  DlgPluginWork in_flight(doc_);
  // The path of the attribute, as a load names it in its messages.
  const std::string path = obj_->GetPath() + "." + (def_->name ? def_->name : "");
  prop_def d = *def_;
  const int rc = cb_.SetAttrValue ? cb_.SetAttrValue(&ctx, DlgObject_Handle(obj_), path.c_str(), &d, work, serial) : -1;
  return rc == 0;
}

void CDlgEditDoc::PropChange::StoreEmptyText(prop_val* work, int32_t serial) {
  if (DlgPropValue* own = obj_->Props().FindByName(def_->name, def_->index)) own->SetValue(work, serial);
}

void CDlgEditDoc::PropChange::DropWhenInherited() {
  DlgPropValue* own = obj_->Props().FindByName(def_->name, def_->index);
  if (!own) return;
  DlgPropValue* inherited = nullptr;
  for (DlgObject* t = obj_->TemplateObject(); t && !inherited; t = t->TemplateObject())
    inherited = t->Props().FindByName(def_->name, def_->index);
  const bool same = inherited ? SameValue(own->Val(), inherited->Val()) : SameAsDefault(*own);
  if (same) delete own;
}

bool CDlgEditDoc::PropChange::SameAsDefault(const DlgPropValue& own) {
  // A class default object is not held against the plug-in's value text.
  if (!obj_->HasFlag(DLG_F_CLASS_DEFAULT)) {
    if (const char* vt = doc_.ValueText(obj_, def_)) return ValueAsText(own.Val()) == vt;
  }
  const char* dv = def_->defval ? def_->defval : "";
  return own.Val().type == VAL_INT ? own.Val().data.num == PlainDecimal(dv) : ValueAsText(own.Val()) == dv;
}

int CDlgEditDoc::SetPropValue(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial) {
  SYS_ASSERT(obj);
  if (!def) SYS_FAIL("prop_def");
  DlgDefCopy held;
  def = DefUnderHeldName(obj, def, &held);
  PropChange change(*this, obj, def);
  if (IsEmpty(val) && IsAttachment(def)) return change.ClearAttachment();
  std::string text;
  prop_val work = WorkingValue(def, val, &text);
  if (work.type == VAL_TEXT && !change.CheckText(&text, &work)) return 0;
  if (!change.StoreThroughPlugin(&work, serial)) return 0;
  // No value at all restores the default: the plug-in has reset what it
  // keeps, and the attribute leaves the object (and the file).
  if (!val) return change.DropAttribute();
  // A cleared text stays as the empty text; any other value equal to the
  // inherited one is dropped.
  const bool cleared_text = work.type == VAL_TEXT && text.empty();
  if (cleared_text) change.StoreEmptyText(&work, serial);
  if (!IsAttachment(def) && !cleared_text) change.DropWhenInherited();
  change.Record(&work, serial);
  if (def->kind == PROP_KIND_NATIVE && def->native == PROP_NATIVE_TEXT) SyncGeometryProps(obj);
  change.MarkModified();
  return 1;
}

void CDlgEditDoc::SyncGeometryProps(DlgObject* obj) {
  SYS_ASSERT(obj);
  if (m_State.IsLoading() || m_State.IsMoving()) return;
  int32_t x = 0, y = 0, w = 0, h = 0;
  obj->GetGeometry(&x, &y, &w, &h);
  int32_t xright = 0, ybottom = 0;
  if (DlgObject* parent = obj->Parent()) {
    xright = obj->ToUnitX(parent->Rect().Width() - obj->Rect().right);
    ybottom = obj->ToUnitY(parent->Rect().Height() - obj->Rect().bottom);
  }
  const int32_t values[6] = {x, y, xright, ybottom, w, h};
  const PluginCallbacks& cb = *Plugin();
  for (int i = 0; i < 6; ++i) {
    const int32_t native = PROP_NATIVE_XLEFT + i;
    auto drop = [&]() {
      delete obj->Props().FindNative(native, false);
      PropertiesChanged(obj);
    };
    if (!obj->HasFlag(DLG_F_USE_XLEFT << i)) {
      drop();
      continue;
    }
    prop_def def{};
    if (!FindNativeDef(obj, native, &def)) {
      Diag_GeneralFailure("Unable to locate property definition for \"%s\".", kGeometryNames[i]);
      return;
    }
    switch (DefaultGeometry(obj, def, native, values[i], cb)) {
      case GeometryDefault::Drop: drop(); continue;
      case GeometryDefault::Skip: continue;
      case GeometryDefault::Write: break;
    }
    // A value the object holds already stays as it is written: the named
    // constant of a source file keeps its name when the rectangle did not
    // change that side.
    if (const DlgPropValue* own = obj->Props().FindNative(native, false);
        own && own->Val().type == VAL_INT && own->Val().data.num == values[i])
      continue;
    if (def.type != PROP_TYPE_INT) {
      Diag_GeneralFailure("Invalid datatype for property definition of \"%s\".", kGeometryNames[i]);
      return;
    }
    def.index = -1;
    // The object holds the side under another name of the class (a dialog's
    // "height" beside "h"): that value follows, so that each side has one.
    std::string held;
    if (const DlgPropValue* own = obj->Props().FindNative(native, false);
        own && own->Def().name && std::strcmp(own->Def().name, def.name) != 0) {
      held = own->Def().name;
      def.name = held.c_str();
    }
    prop_val v = PropVal_Int(values[i]);
    if (!StoreValue(obj, &def, &v, -1, nullptr)) {
      Diag_GeneralFailure("Unable to set value [%d] for property \"%s\".", values[i], kGeometryNames[i]);
      return;
    }
    PropertiesChanged(obj);
  }
  SetModifiedFlag(true);
}

void CDlgEditDoc::ToggleVisible(DlgObject* obj) {
  SYS_ASSERT(obj);
  prop_def def{};
  if (!FindNativeDef(obj, PROP_NATIVE_VISIBLE, &def)) {
    Diag_ErrorBox("Warning", "Unable to locate property definition for \"%s\".", "visible");
    return;
  }
  if (def.type != PROP_TYPE_INT) {
    Diag_ErrorBox("Warning", "Invalid datatype for property definition of \"%s\".", "visible");
    return;
  }
  def.index = -1;
  const int32_t value = obj->HasFlag(DLG_F_SHOWN) ? 0 : 1;
  int32_t handle = -1;
  if (def.group > 0) {
    const std::string text = std::to_string(value);
    if (DlgConstEntry* e = m_pRoot->Consts().FindConstByText(static_cast<uint32_t>(def.group), text.c_str()))
      handle = static_cast<int32_t>(e->Serial());
  }
  prop_val v = PropVal_Int(value);
  if (SetPropValue(obj, &def, &v, handle)) {
    obj->Invalidate();
    SetModifiedFlag(true);
  } else {
    Diag_ErrorBox("Warning", "Unable to set value [%d] for property \"%s\".", value, "visible");
  }
}

void CDlgEditDoc::AddView(DlgView* view) { m_Views.Add(view); }

void CDlgEditDoc::RemoveView(DlgView* view) { m_Views.Remove(view); }

DlgView* CDlgEditDoc::ActivateAnchorView(DlgAnchor* pAnchor, int create) {
  SYS_ASSERT(pAnchor);
  DlgView* found = m_Views.Showing(pAnchor);
  if (found || !create) return found;
  return Notify().OpenAnchorView(this, pAnchor);
}

void CDlgEditDoc::CloseAnchorViews(DlgAnchor* anchor) { m_Views.CloseShowing(anchor); }
