/*
 * Builds the grid's item tree for one object and flattens the expanded part of it into rows. Fill
 * clears the old tree and puts the class row first. It then adds, through AddDef, the plug-in's
 * attribute definitions and the declared values of the object, its templates and its class default
 * object, and Rebuild walks top_ depth first into rows_. Expand, Collapse and AddArrayMember
 * rebuild rows_, so a row number taken before them may point at another item afterwards. BeginEdit
 * marks one item as editing; Commit or CommitTyped stores its text through that item and clears
 * the mark; messages go to the document's status bar.
 */
#include "workbench/dialogs/editing/dlg_proprows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "language/charset.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_const.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"

namespace {

// The class row's title.
const char* const kClassRow = "class";

// The code page of a dialog's texts in the model (a plug-in converts what
// its files keep).
constexpr int kDialogCodepage = CHARSET_ISO8859_1;

// Formats into a fixed 128-byte buffer; snprintf truncates anything longer.
std::string Printf(const char* fmt, int32_t a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

std::string Printf(const char* fmt, int32_t a, int32_t b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Index 3 gives "[3]", the name an element row shows.
std::string ElementName(int32_t index) { return Printf("[%d]", index); }

// The element index of an array element item.
int32_t ElementIndex(const DlgPropItem* item) { return item->PropDef() ? item->PropDef()->index : -1; }

// Category groups and the class row are built without a definition, so only array groups pass this
// test.
bool IsArrayGroup(const DlgPropItem* item) {
  return item->IsContainer() && item->PropDef() && (item->PropDef()->flags & PROP_F_ARRAY);
}

}  // namespace

DlgPropRows::~DlgPropRows() { Clear(); }

std::vector<std::string>* DlgPropRows::ExpandedGroups() const {
  return doc_ ? &doc_->Designer().ExpandedGroups() : nullptr;
}

// Rows are dropped before the items they point to are deleted, and a container deletes its own
// children.
void DlgPropRows::Clear() {
  rows_.clear();
  for (auto it = top_.rbegin(); it != top_.rend(); ++it) delete *it;
  top_.clear();
  obj_ = nullptr;
  doc_ = nullptr;
}

// For a name "tabs[2]" with count 4 this gives "tabs[4]"; a count below 1 gives "tabs[]".
std::string DlgPropRows::ArrayGroupName(const prop_def* def) {
  std::string name = def->name ? def->name : "";
  const size_t bracket = name.find('[');
  if (bracket != std::string::npos) name.resize(bracket);
  return name + (def->count < 1 ? std::string("[]") : Printf("[%d]", def->count));
}

void DlgPropRows::Fill(CDlgEditDoc* doc, DlgObject* obj) {
  Clear();
  if (!doc || !obj) return;
  doc_ = doc;
  obj_ = obj;
  // Bounded arrays are filled from this lowest index, and AddArrayMember refuses any index below
  // it.
  lowest_ = doc->Root().Levels();
  // The class row.
  auto* cls = new DlgPropContainer(kClassRow);
  std::string cls_text = obj->ClassName();
  // An object made from a template shows the template's path before its class, as in "Main :
  // window".
  if (DlgObject* t = obj->TemplateObject()) cls_text = t->GetPath() + " : " + cls_text;
  cls->SetValue(cls_text.c_str(), 0);
  top_.push_back(cls);
  // The class's definitions, in the plug-in's order.
  if (const PluginCallbacks* cb = doc->Plugin(); cb && cb->FirstAttrDef && cb->NextAttrDef) {
    // d is refilled by each NextAttrDef call; the items keep copies of the definitions, so reusing
    // it is harmless.
    prop_def d{};
    for (void* cur = cb->FirstAttrDef(obj->ClassName(), &d); cur; cur = cb->NextAttrDef(obj->ClassName(), cur, &d))
      AddDef(&d, "");
  }
  // Values with definitions of their own, on the object, its templates and
  // the class default object.
  const std::string default_name = std::string("~") + obj->ClassName();
  // The class default object is named "~" plus the class name, e.g. "~pushbutton".
  DlgObject* class_default = doc->FindObject(default_name.c_str());
  std::vector<DlgObject*> chain;
  // The class default is appended only when it is not already a template on the chain, so its
  // values are not walked twice.
  for (DlgObject* o = obj; o; o = o->TemplateObject()) chain.push_back(o);
  if (class_default && std::find(chain.begin(), chain.end(), class_default) == chain.end())
    chain.push_back(class_default);
  for (DlgObject* o : chain) {
    for (DlgPropValue* v = o->Props().head; v; v = v->next) {
      // Only values carrying a declared definition of their own get rows here; the plug-in's
      // definitions were added above.
      if (!(v->Def().flags & PROP_F_DECLARED)) continue;
      std::string group_text;
      // A value found on a template and not copied onto the object names its source, e.g.
      // "(Main)"; AddDef shows this text only on array groups.
      if (o != obj && !(v->State() & DLG_PROP_COPIED)) group_text = std::string("(") + o->Name() + ")";
      AddDef(&v->Def(), group_text);
    }
  }
  Rebuild();
  // Count() is read again on every pass and each Expand rebuilds rows_, so children brought in by
  // an expansion are checked too and nested groups in the list open as well.
  const std::vector<std::string> expanded = ExpandedGroups() ? *ExpandedGroups() : std::vector<std::string>();
  for (int r = 0; r < Count(); ++r)
    if (Row(r)->IsContainer() && std::find(expanded.begin(), expanded.end(), Row(r)->GetName()) != expanded.end())
      Expand(r, false);
}

// Searches only the top-level items and skips the class row and array groups; with make, a missing
// category is appended after every existing item.
DlgPropContainer* DlgPropRows::CategoryGroup(const std::string& name, bool make) {
  for (DlgPropItem* t : top_)
    if (t->IsContainer() && !t->PropDef() && t != top_.front() && t->GetName() == name)
      return static_cast<DlgPropContainer*>(t);
  if (!make) return nullptr;
  auto* g = new DlgPropContainer(name.c_str());
  top_.push_back(g);
  return g;
}

// top_ must already hold the class row, or begin() + 1 would be past its end.
void DlgPropRows::InsertTopPlain(DlgPropItem* item) {
  // Plain properties come before the category groups (after the class row).
  auto it = std::find_if(top_.begin() + 1, top_.end(),
                         [](const DlgPropItem* t) { return t->IsContainer() && !t->PropDef(); });
  // A plain item goes in front of the first category group, which keeps plain items in the order
  // they were added.
  top_.insert(it, item);
}

// Each group holds an index at most once; the new element copies the group's definition under the
// name "[index]".
void DlgPropRows::AddElement(DlgPropContainer* group, int32_t index) {
  for (DlgPropItem* c = group->head; c; c = c->next)
    if (ElementIndex(c) == index) return;
  DlgDefCopy copy(group->PropDef());
  const std::string name = ElementName(index);
  copy.SetName(name.c_str());
  copy.Get()->index = index;
  auto* element = new DlgPropItem(copy.Get());
  DlgPropItem* before = group->head;
  while (before && ElementIndex(before) <= index) before = before->next;
  group->AddChild(element, before);
}

// In a category, a non-array name already present is skipped, so the first definition of a name
// wins. An array group is reused only when its category already holds one of the same name.
void DlgPropRows::AddDef(const prop_def* def, const std::string& group_text) {
  const std::string category = def->category ? def->category : "";
  DlgPropContainer* cat = category.empty() ? nullptr : CategoryGroup(category, true);
  if (!(def->flags & PROP_F_ARRAY)) {
    if (cat) {
      for (DlgPropItem* c = cat->head; c; c = c->next)
        if (c->GetName() == (def->name ? def->name : "")) return;
      cat->AddChild(new DlgPropItem(def));
    } else {
      InsertTopPlain(new DlgPropItem(def));
    }
    return;
  }
  const std::string gname = ArrayGroupName(def);
  DlgPropContainer* group = nullptr;
  bool made = false;
  if (cat)
    for (DlgPropItem* c = cat->head; c && !group; c = c->next)
      if (c->IsContainer() && c->GetName() == gname) group = static_cast<DlgPropContainer*>(c);
  if (!group) {
    group = new DlgPropContainer(gname.c_str(), def);
    made = true;
  }
  // The source text is set also on a group found again, so a later definition's source replaces an
  // earlier one.
  if (!group_text.empty()) group->SetValue(group_text.c_str(), 1);
  // Only a new bounded group gets one element per declared slot: count 4 with lowest_ 1 gives [1]
  // to [4].
  if (def->count >= 1 && made)
    for (int32_t i = 0; i < def->count; ++i) AddElement(group, lowest_ + i);
  // Every element the object or its templates store is shown under the
  // index it has, also one outside a bounded array's run of indexes.
  for (DlgObject* o = obj_; o; o = o->TemplateObject())
    for (DlgPropValue* v = o->Props().FindNextArrayElement(o->Props().head, def->name); v;
         v = o->Props().FindNextArrayElement(v->next, def->name))
      AddElement(group, v->Def().index);
  // A group found again is already linked into its category.
  if (!made) return;
  if (cat)
    cat->AddChild(group);
  else
    InsertTopPlain(group);
}

// Each item becomes a row, and a container's children follow it only while it is expanded, so a
// collapsed group hides everything below it.
void DlgPropRows::AddRows(DlgPropItem* item) {
  rows_.push_back(item);
  if (!item->IsContainer() || !(item->state & DLG_ITEM_EXPANDED)) return;
  for (DlgPropItem* c = static_cast<DlgPropContainer*>(item)->head; c; c = c->next) AddRows(c);
}

void DlgPropRows::Rebuild() {
  rows_.clear();
  for (DlgPropItem* t : top_) AddRows(t);
}

int DlgPropRows::RowOf(const DlgPropItem* item) const {
  for (int r = 0; r < Count(); ++r)
    if (rows_[static_cast<size_t>(r)] == item) return r;
  return -1;
}

// The first row with a matching name wins. under limits the search to that container's direct
// children, because element names such as "[1]" repeat across arrays.
int DlgPropRows::FindRow(const std::string& name, const DlgPropContainer* under) const {
  for (int r = 0; r < Count(); ++r) {
    DlgPropItem* it = Row(r);
    if (under && it->parent != under) continue;
    if (it->GetName() == name) return r;
  }
  return -1;
}

// A container without children does not count as a group row.
bool DlgPropRows::IsGroupRow(int row) const {
  DlgPropItem* it = Row(row);
  return it && it->IsContainer() && static_cast<DlgPropContainer*>(it)->head;
}

bool DlgPropRows::IsExpanded(int row) const {
  DlgPropItem* it = Row(row);
  return it && (it->state & DLG_ITEM_EXPANDED);
}

bool DlgPropRows::Expand(int row, bool from_user) {
  DlgPropItem* it = Row(row);
  if (!it || !it->IsContainer() || (it->state & DLG_ITEM_EXPANDED)) return false;
  // Edit marks are cleared before the rebuild renumbers the rows.
  EndEdit();
  it->state |= DLG_ITEM_EXPANDED;
  Rebuild();
  // Only user actions change the designer's list, and each name is added once. The list holds
  // names, so a group of that name opens for every object.
  if (std::vector<std::string>* names = from_user ? ExpandedGroups() : nullptr) {
    if (std::find(names->begin(), names->end(), it->GetName()) == names->end()) names->push_back(it->GetName());
  }
  return true;
}

bool DlgPropRows::Collapse(int row, bool from_user) {
  DlgPropItem* it = Row(row);
  if (!it || !it->IsContainer() || !(it->state & DLG_ITEM_EXPANDED)) return false;
  EndEdit();
  it->state &= ~DLG_ITEM_EXPANDED;
  Rebuild();
  // std::erase removes every copy of the name from the list.
  if (std::vector<std::string>* names = from_user ? ExpandedGroups() : nullptr) std::erase(*names, it->GetName());
  return true;
}

bool DlgPropRows::Toggle(int row) { return IsExpanded(row) ? Collapse(row, true) : Expand(row, true); }

void DlgPropRows::Message(const std::string& text, bool error) {
  if (!doc_) return;
  if (error) {
    doc_->StatusError(text.c_str());
    // Errors also beep; without a document nothing is shown at all.
    doc_->Beep();
  } else {
    doc_->StatusText(text.c_str());
  }
}

int DlgPropRows::EditingRow() const {
  for (int r = 0; r < Count(); ++r)
    if (Row(r)->state & DLG_ITEM_EDITING) return r;
  return -1;
}

void DlgPropRows::EndEdit() {
  for (DlgPropItem* it : rows_) it->state &= ~DLG_ITEM_EDITING;
}

DlgEditStart DlgPropRows::BeginEdit(int row) {
  DlgEditStart start;
  DlgPropItem* it = Row(row);
  if (!it) return start;
  SYS_ASSERT(doc_);
  SYS_ASSERT(obj_);
  // A read-only dialog or an object without DLG_F_SELECTABLE is refused before the item itself is
  // asked.
  if ((doc_->Root().Flags() & F_READ_ONLY) || !obj_->HasFlag(DLG_F_SELECTABLE)) {
    doc_->Beep();
    start.kind = DlgEditKind::Refused;
    return start;
  }
  if (!it->CanEdit(obj_)) {
    // Of the rows that cannot be edited, only an array group with a count below 1 leads anywhere:
    // to a new member.
    if (IsArrayGroup(it) && it->PropDef()->count < 1) start.kind = DlgEditKind::ArrayMember;
    return start;
  }
  start.text = it->GetStrValue(doc_, obj_, nullptr);
  const prop_def* def = it->PropDef();
  // PROP_F_PLUS makes the combo box take typed text, and in Commit it lets an empty text through.
  const bool open = (def->flags & PROP_F_PLUS) != 0;
  // With the group's constants a list to choose from; a dialog that
  // defines none (a new one: no colours, fonts or formats yet) takes a
  // value typed as the file would write it, which the plug-in checks.
  if (def->group > 0) {
    DlgConstGroup* g = doc_->Root().Consts().FindGroup(static_cast<uint32_t>(def->group));
    // A constant group without entries falls through to a plain edit box.
    if (g && g->head) {
      start.kind = DlgEditKind::Combo;
      start.editable = open;
      for (DlgConstEntry* e = g->head; e; e = e->next) {
        // selected stays -1 when the value names no entry, as for an empty font the object does
        // not hold.
        if (e->Name() && start.text == e->Name()) start.selected = static_cast<int>(start.choices.size());
        start.choices.emplace_back(e->Name() ? e->Name() : "");
      }
      it->state |= DLG_ITEM_EDITING;
      return start;
    }
  }
  start.kind = DlgEditKind::Edit;
  it->state |= DLG_ITEM_EDITING;
  return start;
}

int DlgPropRows::Commit(int row, const std::string& text, int combo_index) {
  SYS_ASSERT(doc_);
  SYS_ASSERT(obj_);
  DlgPropItem* it = Row(row);
  // Only a row marked by BeginEdit takes a commit; any other row just clears the marks.
  if (!it || !(it->state & DLG_ITEM_EDITING)) {
    EndEdit();
    return 0;
  }
  const prop_def* def = it->PropDef();
  int32_t serial = -1;
  // The combo index is matched to an entry position by walking the group; an index past its end
  // leaves serial at -1.
  if (combo_index >= 0 && def->group > 0)
    if (DlgConstGroup* g = doc_->Root().Consts().FindGroup(static_cast<uint32_t>(def->group))) {
      int n = 0;
      for (DlgConstEntry* e = g->head; e; e = e->next, ++n)
        if (n == combo_index) serial = static_cast<int32_t>(e->Serial());
    }
  // An empty text is refused before the item is asked, so nothing is stored and no undo step is
  // made.
  if (text.empty() && !(def->flags & PROP_F_PLUS)) {
    EndEdit();
    Message("A value is required", true);
    return 0;
  }
  const std::string name = CommitName(it);
  // The item reports its own error on failure; only the beep is added here.
  if (!it->SetStrValue(doc_, obj_, text.c_str(), serial)) {
    EndEdit();
    doc_->Beep();
    return 0;
  }
  // snprintf truncates the message at 512 bytes when the name or text is long.
  char buf[512];
  std::snprintf(buf, sizeof buf, "Property %s set with new value [%s]", name.c_str(), text.c_str());
  // The status bar takes UTF-8.
  Message(WinText_Utf8(buf), false);
  EndEdit();
  return 1;
}

int DlgPropRows::CommitTyped(int row, std::u32string_view typed, int combo_index) {
  std::string bytes;
  std::vector<char32_t> refused;
  // WinText_Take turns the typed characters into the dialog code page; when it fails, the
  // characters it could not convert are named in the error.
  if (WinText_Take(typed, kDialogCodepage, &bytes, &refused)) return Commit(row, bytes, combo_index);
  DlgPropItem* it = Row(row);
  const bool editing = it && (it->state & DLG_ITEM_EDITING);
  EndEdit();
  // A row that was not being edited gets no message.
  if (!editing) return 0;
  Message("Property " + WinText_Utf8(CommitName(it)) + " does not accept new value [" + WinText_Utf8(typed) +
              "]: a dialog's texts cannot hold " + WinText_Names(refused) + ".",
          true);
  return 0;
}

std::string DlgPropRows::CommitName(const DlgPropItem* it) {
  // An array element is named with its array: "tabs[1]", not "[1]".
  std::string name = it->GetName();
  const prop_def* def = it->PropDef();
  // With a parent definition named "tabs", the element "[1]" gives "tabs[1]"; the parent's name is
  // cut at "[".
  if (def && (def->flags & PROP_F_ARRAY) && it->parent && it->parent->PropDef() && it->parent->PropDef()->name) {
    const std::string array = it->parent->PropDef()->name;
    name = array.substr(0, array.find('[')) + name;
  }
  return name;
}

int32_t DlgPropRows::ProposedIndex(const DlgPropContainer* group) const {
  // Elements are kept sorted, so the tail holds the highest index: [1] to [4] propose 5.
  return group->tail ? ElementIndex(group->tail) + 1 : lowest_;
}

int DlgPropRows::AddArrayMember(DlgPropContainer* group, int32_t index) {
  // Both checks run before anything changes, so a refusal leaves the group as it was.
  if (index < lowest_) {
    Message(Printf("Array index %d out of range, must be at least %d", index, lowest_), true);
    return -2;
  }
  for (DlgPropItem* c = group->head; c; c = c->next)
    if (ElementIndex(c) == index) {
      Message(Printf("Array index %d does already exist", index), true);
      return -2;
    }
  AddElement(group, index);
  Rebuild();
  if (!(group->state & DLG_ITEM_EXPANDED)) return -1;
  // The row is looked up after Rebuild, because the insert renumbers the rows.
  for (DlgPropItem* c = group->head; c; c = c->next)
    if (ElementIndex(c) == index) return RowOf(c);
  return -1;
}

bool DlgPropRows::RestoreDefault(int row) {
  DlgPropItem* it = Row(row);
  if (!it || !obj_ || !it->CanEdit(obj_)) return false;
  // Marks are cleared before the item restores its value, so no row stays in editing.
  EndEdit();
  it->RestoreDefault(doc_, obj_);
  return true;
}

int DlgPropRows::ShowProperty(const prop_def* def) {
  if (!def || !def->name) return -1;
  const DlgPropContainer* under = nullptr;
  if (def->category && *def->category) {
    int g = FindRow(def->category);
    // A row named like the category that carries a definition is not a category group, so it does
    // not narrow the search.
    if (g >= 0 && !Row(g)->PropDef()) {
      // These expansions count as the user's, so the groups join the designer's list.
      Expand(g, true);
      under = static_cast<const DlgPropContainer*>(Row(g));
    }
  }
  if (def->flags & PROP_F_ARRAY) {
    // The declared size comes from a shown array group of the same name; when none is shown, the
    // element's own count is used.
    prop_def group_def = *def;
    // The element's group: its own name with the declared size.
    for (DlgPropItem* t : rows_)
      if (IsArrayGroup(t) && std::strcmp(t->PropDef()->name, def->name) == 0) group_def.count = t->PropDef()->count;
    const int g = FindRow(ArrayGroupName(&group_def), under);
    if (g < 0) return -1;
    Expand(g, true);
    return FindRow(ElementName(def->index), static_cast<const DlgPropContainer*>(Row(g)));
  }
  return FindRow(def->name, under);
}
