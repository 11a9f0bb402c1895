/*
 * Copies, clears and compares prop_val values, whose texts are heap-owned and freed with free, and
 * keeps an object's property values as DlgPropValue nodes chained in a DlgPropList. A node copies
 * its definition's texts, appends itself at the tail, and on destruction unlinks itself and frees
 * its copies and value. Lookups walk the chain by name and index, by native id, or by array
 * element.
 */
#include "workbench/dialogs/model/dlg_prop.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/base/chain.h"

// Null gives null; a failed strdup throws std::bad_alloc, so a non-null text never yields a null
// copy.
char* DlgDupText(const char* text) {
  if (!text) return nullptr;
  char* copy = strdup(text);
  if (!copy) throw std::bad_alloc();
  return copy;
}

void PropVal_Copy(prop_val* dst, const prop_val* src) {
  if (src->type == VAL_TEXT) {
    // Set only once the copy is made: a failed one leaves `dst` empty.
    dst->type = VAL_NONE;
    dst->data.text = nullptr;
    // A null source text is copied as an empty string, so a copied text is never null.
    char* copy = DlgDupText(src->data.text ? src->data.text : "");
    dst->data.text = copy;
    dst->type = VAL_TEXT;
  } else if (src->type == VAL_INT) {
    dst->type = VAL_INT;
    dst->data.num = src->data.num;
  } else {
    dst->type = VAL_NONE;
    dst->data.text = nullptr;
  }
}

prop_val* PropVal_NewCopy(const prop_val* src) {
  auto val = std::make_unique<prop_val>();
  PropVal_Copy(val.get(), src);
  return val.release();
}

void PropVal_Clear(prop_val* val) {
  // Only texts own memory; the value ends as VAL_NONE with a null text, so a second clear frees
  // nothing.
  if (val->type == VAL_TEXT) std::free(val->data.text);
  val->type = VAL_NONE;
  val->data.text = nullptr;
}

void PropVal_Delete(prop_val* val) {
  if (!val) return;
  PropVal_Clear(val);
  delete val;
}

bool PropVal_Equal(const prop_val* a, const prop_val* b) {
  if (a->type != b->type) return false;
  if (a->type == VAL_INT) return a->data.num == b->data.num;
  if (a->type == VAL_TEXT) {
    // Null and empty texts compare equal, as PropVal_Copy turns null into an empty string.
    return std::strcmp(a->data.text ? a->data.text : "", b->data.text ? b->data.text : "") == 0;
  }
  return true;
}

prop_val PropVal_Text(const char* text) {
  prop_val v{};
  v.type = VAL_TEXT;
  // The text is borrowed, not copied: such a value must not go to PropVal_Clear or PropVal_Delete,
  // which would free the caller's text.
  v.data.text = const_cast<char*>(text);
  return v;
}

prop_val PropVal_Int(int32_t value) {
  prop_val v{};
  v.type = VAL_INT;
  v.data.num = value;
  return v;
}

DlgPropValue::DlgPropValue(DlgPropList* list, const prop_def* def) : list_(list) {
  SYS_ASSERT(list);
  SYS_ASSERT(def);
  // The texts are copied before the node joins the list: a failed copy
  // leaves neither a node in the list nor a text behind.
  std::unique_ptr<char, decltype(&std::free)> name(DlgDupText(def->name), &std::free);
  std::unique_ptr<char, decltype(&std::free)> category(DlgDupText(def->category), &std::free);
  std::unique_ptr<char, decltype(&std::free)> gui(DlgDupText(def->gui), &std::free);
  // Copies the definition, then swaps its three text pointers for the copies, so def_ owns them.
  def_ = *def;
  def_.name = name.release();
  def_.category = category.release();
  def_.gui = gui.release();
  chain_insert_after(list->head, list->tail, list->tail, this);
}

DlgPropValue::~DlgPropValue() {
  // Unlinks before freeing, so the list never points at a freed node.
  chain_unlink(list_->head, list_->tail, this);
  std::free(const_cast<char*>(def_.name));
  std::free(const_cast<char*>(def_.category));
  std::free(const_cast<char*>(def_.gui));
  PropVal_Clear(&value_);
}

int DlgPropValue::SetValue(const prop_val* val, int32_t serial) {
  if (!val) return 0;
  bool ok = false;
  switch (def_.type) {
    // Text or int for ANY, text for PATH, IDENT and STRING, int for INT; any other definition type
    // refuses every value, returning 0 with nothing changed.
    case PROP_TYPE_ANY: ok = val->type == VAL_TEXT || val->type == VAL_INT; break;
    case PROP_TYPE_PATH:
    case PROP_TYPE_IDENT:
    case PROP_TYPE_STRING: ok = val->type == VAL_TEXT; break;
    case PROP_TYPE_INT: ok = val->type == VAL_INT; break;
    default: break;
  }
  if (!ok) return 0;
  prop_val copy{};
  PropVal_Copy(&copy, val);  // before the old one goes: `val` may be ours
  PropVal_Clear(&value_);
  value_ = copy;
  serial_ = serial;
  state_ &= ~DLG_PROP_COPIED;
  return 1;
}

// Unlike SetValue: no type check, and the copied mark is kept.
void DlgPropValue::Assign(const prop_val* val, int32_t serial) {
  prop_val copy{};
  PropVal_Copy(&copy, val);
  PropVal_Clear(&value_);
  value_ = copy;
  serial_ = serial;
}

void DlgPropValue::MoveToEnd() {
  if (list_->tail == this) return;
  chain_unlink(list_->head, list_->tail, this);
  chain_insert_after(list_->head, list_->tail, list_->tail, this);
}

int DlgPropValue::Place() const {
  int place = 0;
  for (const DlgPropValue* v = prev; v; v = v->prev) ++place;
  return place;
}

void DlgPropValue::MoveToPlace(int place) {
  chain_unlink(list_->head, list_->tail, this);
  DlgPropValue* after = nullptr;
  // Counts up to `place` nodes from the head with this one unlinked; when fewer remain, it goes
  // after the last.
  for (int k = 0; k < place; ++k) {
    DlgPropValue* following = after ? after->next : list_->head;
    if (!following) break;
    after = following;
  }
  chain_insert_after(list_->head, list_->tail, after, this);
}

// Each delete unlinks the head node through its destructor, so the loop ends when the chain is
// empty.
DlgPropList::~DlgPropList() {
  while (head) delete head;
}

bool DlgPropList::NamesEqual(const char* a, const char* b) const {
  // A null name matches nothing; DLG_PROP_EXACT_NAMES makes the comparison case-sensitive,
  // otherwise case is ignored.
  if (!a || !b) return false;
  return (options_ & DLG_PROP_EXACT_NAMES) ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

DlgPropValue* DlgPropList::FindByName(const char* name, int32_t index) const {
  for (DlgPropValue* v = head; v; v = v->next) {
    if (v->Def().index == index && NamesEqual(v->Def().name, name)) return v;
  }
  return nullptr;
}

DlgPropValue* DlgPropList::FindValueOf(const prop_def* def) const {
  if (DlgPropValue* v = FindByName(def->name, def->index)) return v;
  // A geometry definition with no value under its own name takes any native value with the same
  // id, in this list only.
  const bool geometry =
      def->kind == PROP_KIND_NATIVE && def->native >= PROP_NATIVE_XLEFT && def->native <= PROP_NATIVE_HEIGHT;
  return geometry ? FindNative(def->native, false) : nullptr;
}

DlgPropValue* DlgPropList::FindNative(int32_t native, bool follow) const {
  for (const DlgPropList* list = this; list;) {
    for (DlgPropValue* v = list->head; v; v = v->next) {
      if (v->Def().kind == PROP_KIND_NATIVE && v->Def().native == native) return v;
    }
    // With `follow`, the search goes on into the owner's template object's list, then that
    // template's, until none remains.
    if (!follow || !list->owner_ || !list->owner_->TemplateObject()) break;
    list = &list->owner_->TemplateObject()->Props();
  }
  return nullptr;
}

DlgPropValue* DlgPropList::FindNextArrayElement(DlgPropValue* from, const char* name) const {
  for (DlgPropValue* v = from; v; v = v->next) {
    if ((v->Def().flags & PROP_F_ARRAY) && v->Def().index >= 0 && NamesEqual(v->Def().name, name)) return v;
  }
  return nullptr;
}

void DlgPropList::CopyGeometryValues(const DlgPropList& source, DlgPropList& target) {
  for (DlgPropValue* v = source.head; v; v = v->next) {
    const prop_def& d = v->Def();
    if (d.kind != PROP_KIND_NATIVE || d.native < PROP_NATIVE_XLEFT || d.native > PROP_NATIVE_HEIGHT) continue;
    prop_def def = d;
    if (def.flags & PROP_F_DECLARED) def.flags = (def.flags & ~uint32_t{PROP_F_DECLARED}) | PROP_F_ORDINARY;
    auto* copy = new DlgPropValue(&target, &def);
    copy->Assign(&v->Val(), v->Serial());
    // Each copy keeps the source value and serial but carries DLG_PROP_COPIED, which a later
    // SetValue clears.
    copy->SetState(copy->State() | DLG_PROP_COPIED);
  }
}
