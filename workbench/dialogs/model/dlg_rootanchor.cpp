#include "workbench/dialogs/model/dlg_rootanchor.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_container.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_refs.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/base/chain.h"
#include "workbench/base/sysassert.h"

DlgKeptLine::DlgKeptLine(DlgKeptLines* owner, const char* text, int32_t blank_count, int32_t pos, uint32_t line_flags)
    : list(owner), blanks(blank_count), position(pos), flags(line_flags), text_(text ? text : "") {
  SYS_ASSERT(owner);
  chain_insert_after(owner->head, owner->tail, owner->tail, this);
}

DlgKeptLine::~DlgKeptLine() { chain_unlink(list->head, list->tail, this); }

DlgKeptLines::~DlgKeptLines() {
  while (head) delete head;
}

std::vector<DlgKeptLines::Retargeted> DlgKeptLines::RetargetIncludes(const std::string& dir, std::string* refused) {
  SYS_ASSERT(refused);
  refused->clear();
  std::vector<Retargeted> changed;
  for (DlgKeptLine* l = head; l; l = l->next) {
    if (l->include_name.empty() || l->include_target.empty()) continue;
    if (DlgRef_Resolve(dir, l->include_name) == l->include_target) continue;
    const std::string name = DlgRef_NameFrom(dir, l->include_target);
    const std::string& text = l->Text();
    size_t at = 0, length = 0;
    if (!DlgRef_Find(text, l->include_name, quoting, &at, &length)) continue;
    if (const std::string why = DlgRef_Unwritable(name, l->include_name, quoting); !why.empty()) {
      RestoreIncludes(changed);
      *refused = "\"" + l->include_name + "\" would have to be written as \"" + name + "\": " + why;
      return {};
    }
    changed.push_back({l, text, l->include_name});
    l->SetText((text.substr(0, at) + DlgRef_Quote(name, quoting) + text.substr(at + length)).c_str());
    l->include_name = name;
  }
  return changed;
}

void DlgKeptLines::RestoreIncludes(const std::vector<Retargeted>& changed) {
  for (const Retargeted& r : changed) {
    r.line->SetText(r.text.c_str());
    r.line->include_name = r.name;
  }
}

DlgRootAnchor::DlgRootAnchor(DlgFontMeasurer* measurer) : fonts_(measurer) {}

DlgRootAnchor::~DlgRootAnchor() {
  closing_ = true;
  while (head) delete head;
  if (sink_) sink_->Clear();
  for (DlgObject* obj : released_) delete obj;
  kept_templates_.clear();
}

int DlgRootAnchor::BeginUndo() {
  if (!sink_ || (flags_ & (F_READ_ONLY | F_UNDO_BUSY))) return 0;
  return sink_->BeginAction();
}

int DlgRootAnchor::EndUndo() {
  if (!sink_ || (flags_ & (F_READ_ONLY | F_UNDO_BUSY))) return 0;
  if (sink_->InAction() && sink_->Recorded() > 0) SyncTemplateCopies();
  if (!sink_->EndAction()) return 0;
  TrimUndo();
  ++action_count_;
  return 1;
}

int DlgRootAnchor::ClearRedo() {
  if (!sink_ || (flags_ & (F_READ_ONLY | F_UNDO_BUSY))) return 0;
  EndMouseActions();
  sink_->ClearRedo();
  DisposeReleased();
  return 1;
}

int DlgRootAnchor::IsRecording() const {
  if (!sink_ || (flags_ & F_READ_ONLY)) return 0;
  return sink_->InAction() ? 1 : 0;
}

int DlgRootAnchor::CanUndo() const { return !(flags_ & F_READ_ONLY) && sink_ && sink_->CanUndo() ? 1 : 0; }

int DlgRootAnchor::CanRedo() const { return !(flags_ & F_READ_ONLY) && sink_ && sink_->CanRedo() ? 1 : 0; }

void DlgRootAnchor::EndMouseActions() {
  if (doc_)
    for (DlgView* v : doc_->Views()) v->EndMouseAction();
}

void DlgRootAnchor::Undo() {
  if (flags_ & F_READ_ONLY) return;
  EndMouseActions();
  EndUndo();
  if (!CanUndo()) return;
  DlgDocument* doc = doc_;
  SYS_ASSERT(doc);
  const bool was_modified = doc->IsModified() != 0;
  flags_ |= F_UNDO_BUSY;
  sink_->ReplayUndo(was_modified);
  flags_ &= ~F_UNDO_BUSY;
  --action_count_;
}

void DlgRootAnchor::Redo() {
  if (flags_ & F_READ_ONLY) return;
  EndMouseActions();
  EndUndo();
  if (!CanRedo()) return;
  DlgDocument* doc = doc_;
  SYS_ASSERT(doc);
  const bool was_modified = doc->IsModified() != 0;
  flags_ |= F_UNDO_BUSY;
  sink_->ReplayRedo(was_modified);
  flags_ &= ~F_UNDO_BUSY;
  TrimUndo();
  ++action_count_;
}

void DlgRootAnchor::TrimUndo() {
  bool closed_action = false;
  while (sink_ && action_count_ >= DLG_UNDO_LIMIT && sink_->DropOldest(&closed_action)) {
    if (closed_action) --action_count_;
    flags_ |= F_UNDO_TRUNCATED;
  }
  DisposeReleased();
}

namespace {

// How deep objects made from objects made from a template are followed.
constexpr int kTemplateDepthLimit = 16;

// The objects under `obj` made from a template (not the copies of a
// template's children, and none inside its own template).
void CollectMade(DlgObject* obj, std::vector<DlgObject*>* out) {
  DlgObject* tmpl = obj->TemplateObject();
  if (tmpl && !obj->HasFlag(DLG_F_TEMPLATE_CHILD) && !obj->IsWithin(tmpl)) out->push_back(obj);
  for (DlgObject* c = obj->GetHead(); c; c = c->Next()) CollectMade(c, out);
}

// The templates of `obj` and of every object inside it.
void NameTemplates(const DlgObject* obj, std::unordered_set<const DlgObject*>* named) {
  if (obj->TemplateObject()) named->insert(obj->TemplateObject());
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next()) NameTemplates(c, named);
}

// Whether `obj` or an object inside it is among `named`.
bool AnyNamed(const DlgObject* obj, const std::unordered_set<const DlgObject*>& named) {
  if (named.count(obj)) return true;
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next())
    if (AnyNamed(c, named)) return true;
  return false;
}

}  // namespace

void DlgRootAnchor::SyncTemplateCopies() {
  // A copy made in one object may be the child of a template another one is
  // made from: the walk goes again until nothing changes.
  for (int pass = 0; pass < kTemplateDepthLimit; ++pass) {
    std::vector<DlgObject*> made;
    for (DlgAnchor* a = head; a; a = a->next)
      if (a->RootObject()) CollectMade(a->RootObject(), &made);
    bool changed = false;
    for (DlgObject* m : made) changed = SyncTemplateCopiesOf(m) || changed;
    if (!changed) return;
  }
}

bool DlgRootAnchor::SyncTemplateCopiesOf(DlgObject* made) {
  DlgObject* tmpl = made->TemplateObject();
  bool changed = false;
  std::unordered_map<const DlgObject*, DlgObject*> copies;
  for (DlgObject* c = made->GetHead(); c;) {
    DlgObject* following = c->Next();
    if (c->HasFlag(DLG_F_TEMPLATE_CHILD)) {
      const DlgObject* t = c->TemplateObject();
      if (t && t->Parent() == tmpl && copies.emplace(t, c).second) {
        c = following;
        continue;
      }
      sink_->TakeObject(c, true);
      changed = true;
    }
    c = following;
  }
  DlgObject* after = nullptr;
  for (DlgObject* t = tmpl->GetHead(); t; t = t->Next()) {
    const auto found = copies.find(t);
    DlgObject* copy = found != copies.end() ? found->second : nullptr;
    if (!copy) {
      copy = after ? t->CloneAsTemplateChild(made->Anchor(), after, DLG_LINK_AFTER)
                   : t->CloneAsTemplateChild(made->Anchor(), made, DLG_LINK_FIRST_CHILD);
      // The copy takes its place from its properties as its siblings did:
      // now in a dialog already shown (the object may be new there, its
      // flags those of its template), else when the dialog is first shown.
      copy->SetFlags(copy->Flags() & ~DLG_F_GEOMETRY_TAKEN);
      const DlgObject* top = made;
      while (top->Parent()) top = top->Parent();
      if (made->HasFlag(DLG_F_GEOMETRY_TAKEN) || top->HasFlag(DLG_F_GEOMETRY_TAKEN))
        copy->ApplyGeometryProps(1);
      else
        copy->SetGeometry(0, 0, 0, 0);
      sink_->ObjectAdded(copy);
      copy->ListInXref();
      copy->Invalidate();
      changed = true;
    } else if (copy->Reorder(after ? nullptr : made, after)) {
      changed = true;
    }
    after = copy;
  }
  return changed;
}

bool DlgRootAnchor::MadeFromAny(const std::vector<const DlgObject*>& going) const {
  std::unordered_set<const DlgObject*> gone;
  std::vector<const DlgObject*> stack(going.begin(), going.end());
  std::vector<const DlgObject*> all;
  for (DlgAnchor* a = head; a; a = a->next)
    if (a->RootObject()) all.push_back(a->RootObject());
  for (size_t k = 0; k < all.size(); ++k)
    for (const DlgObject* c = all[k]->GetHead(); c; c = c->Next()) all.push_back(c);
  // What goes, with the copies that follow it; a copy of a copy follows on a
  // later pass.
  for (int pass = 0; pass <= kTemplateDepthLimit && !stack.empty(); ++pass) {
    while (!stack.empty()) {
      const DlgObject* o = stack.back();
      stack.pop_back();
      if (!gone.insert(o).second) continue;
      for (const DlgObject* c = o->GetHead(); c; c = c->Next()) stack.push_back(c);
    }
    for (const DlgObject* o : all) {
      const DlgObject* t = o->TemplateObject();
      if (o->HasFlag(DLG_F_TEMPLATE_CHILD) && t && !gone.count(o) && gone.count(t) && o->Parent() &&
          o->Parent()->TemplateObject() == t->Parent())
        stack.push_back(o);
    }
  }
  for (const DlgObject* o : all)
    if (!gone.count(o) && o->TemplateObject() && gone.count(o->TemplateObject())) return true;
  return false;
}

void DlgRootAnchor::ReleaseHeld(DlgObject* obj) {
  if (!obj) return;
  if (closing_) {
    delete obj;
    return;
  }
  released_.push_back(obj);
}

void DlgRootAnchor::DisposeReleased() {
  if (released_.empty()) return;
  std::vector<DlgObject*> candidates = std::move(released_);
  released_.clear();
  for (std::unique_ptr<DlgObject>& kept : kept_templates_) candidates.push_back(kept.release());
  kept_templates_.clear();
  // The templates of the objects that stay: in the dialogs, and held by the
  // records of both lists.
  std::unordered_set<const DlgObject*> named;
  for (DlgAnchor* a = head; a; a = a->next)
    if (a->RootObject()) NameTemplates(a->RootObject(), &named);
  if (sink_) sink_->ForEachHeld([&named](const DlgObject* held) { NameTemplates(held, &named); });
  // A kept object keeps the templates it is made from in turn.
  std::vector<bool> keep(candidates.size(), false);
  for (bool more = true; more;) {
    more = false;
    for (size_t k = 0; k < candidates.size(); ++k) {
      if (keep[k] || !AnyNamed(candidates[k], named)) continue;
      keep[k] = true;
      more = true;
      NameTemplates(candidates[k], &named);
    }
  }
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (keep[k])
      kept_templates_.emplace_back(candidates[k]);
    else
      delete candidates[k];
  }
}

int DlgRootAnchor::SetUnits(int32_t x, int32_t y) {
  if (x < 1 || y < 1) return 0;
  unit_x_ = x;
  unit_y_ = y;
  return 1;
}

DlgAnchor* DlgRootAnchor::FindAnchor(uint32_t id) const {
  if (!ids_valid_) {
    // A map made in part would answer "no such anchor": a failed allocation
    // leaves none and goes to the caller.
    anchors_by_id_.clear();
    try {
      for (DlgAnchor* a = head; a; a = a->next) anchors_by_id_[a->Id()] = a;
    } catch (const std::bad_alloc&) {
      anchors_by_id_.clear();
      throw;
    }
    ids_valid_ = true;
  }
  auto it = anchors_by_id_.find(id);
  return it == anchors_by_id_.end() ? nullptr : it->second;
}

// The two indexes are caches of the chain, which holds the anchor already:
// without room to add to one, it goes and is made again when next asked.
void DlgRootAnchor::AnchorLinked(DlgAnchor* anchor) {
  if (ids_valid_) {
    try {
      anchors_by_id_[anchor->Id()] = anchor;
    } catch (const std::bad_alloc&) {
      anchors_by_id_.clear();
      ids_valid_ = false;
    }
  }
  // Its root comes later (RootObjectSet); one linked before others moves
  // the order.
  if (anchor != tail) RootNamesChanged();
}

void DlgRootAnchor::AnchorUnlinked(DlgAnchor* anchor) {
  auto it = anchors_by_id_.find(anchor->Id());
  if (it != anchors_by_id_.end() && it->second == anchor) anchors_by_id_.erase(it);
  RootNamesChanged();
}

void DlgRootAnchor::RootObjectSet(DlgAnchor* anchor) {
  const DlgObject* obj = anchor->RootObject();
  if (!roots_.valid || !obj || anchor != tail) {
    RootNamesChanged();
    return;
  }
  try {
    roots_.by_name[DlgContainer::NameKey(obj->Name(), std::strlen(obj->Name()), roots_.exact)].push_back(anchor);
  } catch (const std::bad_alloc&) {
    RootNamesChanged();
  }
}

const std::vector<DlgAnchor*>* DlgRootAnchor::AnchorsNamed(const char* name, size_t len) const {
  const bool exact = (flags_ & F_CASE_NAMES) != 0;
  if (!roots_.valid || roots_.exact != exact) {
    roots_.by_name.clear();
    roots_.exact = exact;
    // Made in part it would answer "no such root": a failed allocation
    // leaves none and goes to the caller.
    try {
      for (DlgAnchor* a = head; a; a = a->next)
        if (const DlgObject* r = a->RootObject())
          roots_.by_name[DlgContainer::NameKey(r->Name(), std::strlen(r->Name()), exact)].push_back(a);
    } catch (const std::bad_alloc&) {
      roots_.by_name.clear();
      throw;
    }
    roots_.valid = true;
  }
  auto it = roots_.by_name.find(DlgContainer::NameKey(name, len, exact));
  return it == roots_.by_name.end() ? nullptr : &it->second;
}

DlgObject* DlgRootAnchor::FindRootObject(const char* name) const {
  if (!name) return nullptr;
  const char* dot = std::strchr(name, '.');
  // Only the anchors whose root has the path's first name can hold it.
  if (const std::vector<DlgAnchor*>* same =
          AnchorsNamed(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name)))
    for (DlgAnchor* a : *same)
      if (DlgObject* obj = a->FindByPath(name)) return obj;
  return nullptr;
}

bool DlgRootAnchor::RootNameTaken(const char* name, const DlgObject* except) const {
  if (const std::vector<DlgAnchor*>* same = name ? AnchorsNamed(name, std::strlen(name)) : nullptr)
    for (const DlgAnchor* a : *same)
      if (a->RootObject() && a->RootObject() != except) return true;
  return false;
}

void DlgRootAnchor::CleanUp() {
  for (DlgAnchor* a = head; a; a = a->next) a->DeleteTemporary();
  consts_.DeleteMarked();
  fonts_.DeleteTemporaryFonts();
}

namespace {

int32_t CountObjects(const DlgObject* obj) {
  if (!obj->HasFlag(DLG_F_SELECTABLE)) return 0;
  int32_t n = 1;
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next()) n += CountObjects(c);
  return n;
}

int32_t CountLines(const DlgObject* obj) {
  if (!obj->HasFlag(DLG_F_SELECTABLE)) return 0;
  int32_t n = obj->HasFlag(DLG_F_TEMPLATE_CHILD) ? 0 : 2;
  for (const DlgPropValue* v = obj->Props().Head(); v; v = v->next) ++n;
  for (const DlgObject* c = obj->GetHead(); c; c = c->Next()) n += CountLines(c);
  return n;
}

}  // namespace

int32_t DlgRootAnchor::CountSavedObjects() const {
  int32_t n = 0;
  for (DlgAnchor* a = head; a; a = a->next) {
    if (a->RootObject()) n += CountObjects(a->RootObject());
  }
  return n;
}

int32_t DlgRootAnchor::CountOutputLines() const {
  int32_t n = 0;
  for (const DlgKeptLine* l = kept_.head; l; l = l->next) n += l->blanks + 1;
  for (DlgAnchor* a = head; a; a = a->next) {
    if (a->RootObject()) n += CountLines(a->RootObject());
  }
  return n;
}

namespace {

// A range of source positions; a bound below 0 is open.
struct PosRange {
  int32_t lo = -1;
  int32_t hi = -1;
  bool Holds(int32_t pos) const { return (lo < 0 || pos >= lo) && (hi < 0 || pos <= hi); }
};

// The first index of `pos` (rising) whose value is at least `key`, searched
// outward from `cursor`, which is left there: the look-ups of a save come in
// rising order, so each costs about the distance from the last one and reads
// neighbouring memory, not a binary search's scattered probes.
size_t GallopLowerBound(const std::vector<int32_t>& pos, int32_t key, size_t& cursor) {
  const size_t n = pos.size();
  size_t lo = 0, hi = n;  // the answer lies in [lo, hi]
  if (cursor < n && pos[cursor] < key) {
    size_t step = 1;
    lo = cursor + 1;
    while (lo + step - 1 < n && pos[lo + step - 1] < key) {
      lo += step;
      step *= 2;
    }
    hi = std::min(n, lo + step - 1);
  } else {
    hi = std::min(cursor, n);
    size_t step = 1;
    while (hi >= step && pos[hi - step] >= key) {
      hi -= step;
      step *= 2;
    }
    lo = hi >= step ? hi - step + 1 : 0;
  }
  cursor = static_cast<size_t>(std::lower_bound(pos.begin() + static_cast<std::ptrdiff_t>(lo),
                                                pos.begin() + static_cast<std::ptrdiff_t>(hi), key) -
                               pos.begin());
  return cursor;
}

// The kept lines of one save, indexed so that every look-up costs about the
// lines it writes. Lines are written in list order; the index assumes the
// positions of the list rise (as a load makes them) and falls back to
// looking at every line of a kind when they do not. Building it starts the
// save with every line unwritten.
class KeptIndex {
 public:
  explicit KeptIndex(DlgKeptLines& kept) {
    int32_t last = INT32_MIN;
    for (DlgKeptLine* l = kept.head; l; l = l->next) {
      l->flags &= ~KEPT_WRITTEN;
      if (l->position < last) sorted_ = false;
      last = l->position;
      at_.lines.push_back(l);
      // A block begins at the list's first line and at every line that does
      // not continue the one before it.
      if (l == kept.head || !(l->flags & KEPT_CONTINUES)) heads_[(l->flags & KEPT_INSIDE) ? 1 : 0].Add(l);
    }
    // By position, and within a position in list order.
    if (!sorted_) {
      std::stable_sort(at_.lines.begin(), at_.lines.end(),
                       [](const DlgKeptLine* a, const DlgKeptLine* b) { return a->position < b->position; });
    }
    at_.pos.reserve(at_.lines.size());
    for (const DlgKeptLine* l : at_.lines) at_.pos.push_back(l->position);
    at_.first.resize(at_.lines.size());
    for (size_t i = 0; i < at_.first.size(); ++i) at_.first[i] = i;
  }

  // Calls `write` for the unwritten block heads of the kind within [lo, hi]
  // (a bound below 0 is open), in list order, until it returns false.
  template <typename Write>
  bool ForHeads(bool inside, int32_t lo, int32_t hi, Write write) {
    Heads& h = heads_[inside ? 1 : 0];
    size_t i = 0, end = h.lines.size();
    if (sorted_) {
      if (hi >= 0) end = GallopLowerBound(h.pos, hi + 1, h.cursor);
      if (lo >= 0) i = GallopLowerBound(h.pos, lo, h.cursor);
    }
    for (i = h.NextUnwritten(i); i < end; i = h.NextUnwritten(i + 1)) {
      DlgKeptLine* l = h.lines[i];
      if ((lo >= 0 && l->position < lo) || (hi >= 0 && l->position > hi)) continue;
      if (!write(l)) return false;
    }
    return true;
  }

  // The first unwritten line at `pos` in list order, or null.
  DlgKeptLine* FirstUnwrittenAt(int32_t pos) {
    const size_t run = GallopLowerBound(at_.pos, pos, at_.cursor);
    if (run == at_.pos.size() || at_.pos[run] != pos) return nullptr;
    // The run's first entry remembers how far its written lines reach.
    size_t& i = at_.first[run];
    while (i < at_.pos.size() && at_.pos[i] == pos && (at_.lines[i]->flags & KEPT_WRITTEN)) ++i;
    return i < at_.pos.size() && at_.pos[i] == pos ? at_.lines[i] : nullptr;
  }

 private:
  // Block heads of one kind in list order, with their positions beside them
  // and links that skip the written ones (a line once written stays written
  // for the whole save).
  struct Heads {
    std::vector<DlgKeptLine*> lines;
    std::vector<int32_t> pos;
    std::vector<size_t> skip;
    size_t cursor = 0;
    void Add(DlgKeptLine* l) {
      skip.push_back(lines.size());
      lines.push_back(l);
      pos.push_back(l->position);
    }
    size_t NextUnwritten(size_t i) {
      size_t r = i;
      while (r < lines.size() && (lines[r]->flags & KEPT_WRITTEN)) r = skip[r] > r ? skip[r] : r + 1;
      while (i < r && i < lines.size()) {
        size_t n = skip[i] > i ? skip[i] : i + 1;
        skip[i] = r;
        i = n;
      }
      return r;
    }
  };
  // Every line by position.
  struct ByPosition {
    std::vector<DlgKeptLine*> lines;
    std::vector<int32_t> pos;
    std::vector<size_t> first;
    size_t cursor = 0;
  };

  bool sorted_ = true;
  Heads heads_[2];
  ByPosition at_;
};

// One save: the writers, the writer context and the kept lines.
class SaveWalk {
 public:
  SaveWalk(DlgRootAnchor& root, const PluginFileType& type, psave* ctx) : root_(root), type_(type), ctx_(ctx) {}

  bool Run() {
    int32_t first = -1;
    for (DlgAnchor* a = root_.head; a; a = a->next) {
      const DlgObject* r = a->RootObject();
      if (r && r->HasFlag(DLG_F_SELECTABLE) && r->FirstLine() > 0 && (first < 0 || r->FirstLine() < first)) {
        first = r->FirstLine();
      }
    }
    if (!WriteRange({-1, first > 0 ? first - 1 : -1}, {}, false)) return false;
    for (DlgAnchor* a = root_.head; a; a = a->next) {
      if (a->RootObject() && !WriteObject(a->RootObject(), {})) return false;
    }
    return WriteRange({}, {}, false);
  }

 private:
  bool WriteOne(DlgKeptLine* l) {
    for (int32_t i = 0; i < l->blanks; ++i) {
      if (type_.WriteLine(ctx_, "") != 0) return false;
    }
    if (type_.WriteLine(ctx_, l->Text().c_str()) != 0) return false;
    l->flags |= KEPT_WRITTEN;
    return true;
  }

  // Writes the unwritten lines that continue the block of `l`.
  bool WriteBlockRest(DlgKeptLine* l) {
    for (DlgKeptLine* n = l->next; n && (n->flags & KEPT_CONTINUES); n = n->next) {
      if (!(n->flags & KEPT_WRITTEN) && !WriteOne(n)) return false;
    }
    return true;
  }

  // Writes the unwritten lines of the wanted kind within both ranges, each
  // with the rest of its block.
  bool WriteRange(PosRange range, PosRange outer, bool inside) {
    const int32_t lo = range.lo < 0 ? outer.lo : (outer.lo < 0 ? range.lo : std::max(range.lo, outer.lo));
    const int32_t hi = range.hi < 0 ? outer.hi : (outer.hi < 0 ? range.hi : std::min(range.hi, outer.hi));
    if (lo >= 0 && hi >= 0 && lo > hi) return true;
    return index_.ForHeads(inside, lo, hi, [this](DlgKeptLine* l) { return WriteOne(l) && WriteBlockRest(l); });
  }

  // The unwritten line at `pos`, marked written; the lines of its block
  // before it are written first.
  DlgKeptLine* FindAt(int32_t pos, bool* ok) {
    *ok = true;
    DlgKeptLine* l = index_.FirstUnwrittenAt(pos);
    if (!l) return nullptr;
    if (l->flags & KEPT_CONTINUES) {
      DlgKeptLine* b = l;
      while ((b->flags & KEPT_CONTINUES) && b->prev) b = b->prev;
      for (; b != l; b = b->next) {
        if (!(b->flags & KEPT_WRITTEN) && !WriteOne(b)) {
          *ok = false;
          return nullptr;
        }
      }
    }
    l->flags |= KEPT_WRITTEN;
    return l;
  }

  std::string ValueText(const DlgPropValue* v) const {
    const prop_val& val = v->Val();
    if (v->Serial() >= 0 && v->Def().kind < 128) {
      if (DlgConstEntry* e = root_.Consts().FindConstBySerial(static_cast<uint32_t>(v->Serial()))) return e->Name();
    }
    if (val.type == VAL_TEXT) {
      const char* text = val.data.text ? val.data.text : "";
      if (v->Def().type == PROP_TYPE_PATH || v->Def().type == PROP_TYPE_IDENT) return text;
      return std::string("\"") + text + "\"";
    }
    if (val.type == VAL_INT) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", val.data.num);
      return buf;
    }
    return "";
  }

  // Writes an object; `enclosing` is the range of the object an inline
  // object is written into.
  bool WriteObject(DlgObject* obj, PosRange enclosing) {
    if (!obj->HasFlag(DLG_F_SELECTABLE)) return true;
    const bool is_inline = obj->HasFlag(DLG_F_TEMPLATE_CHILD);
    const std::string path = obj->GetPath();
    const PosRange own{obj->FirstLine() > 0 ? obj->FirstLine() : -1, obj->LastLine() > 0 ? obj->LastLine() : -1};
    const PosRange range = is_inline ? enclosing : own;
    std::string prefix;
    bool ok = true;
    if (is_inline) {
      for (const DlgObject* o = obj; o && o->HasFlag(DLG_F_TEMPLATE_CHILD); o = o->Parent()) {
        prefix = std::string(o->Name()) + "." + prefix;
      }
    } else {
      DlgKeptLine* same = nullptr;
      if (obj->FirstLine() > 0) {
        const DlgObject* parent = obj->Parent();
        PosRange outer;
        if (parent && parent->FirstLine() > 0)
          outer = {parent->FirstLine(), parent->LastLine() > 0 ? parent->LastLine() : -1};
        if (!WriteRange({-1, obj->FirstLine() - 1}, outer, parent != nullptr)) return false;
        same = FindAt(obj->FirstLine(), &ok);
        if (!ok) return false;
      }
      const std::string tmpl = obj->TemplateObject() ? obj->TemplateObject()->GetPath() : std::string();
      if (type_.BeginObj(ctx_, path.c_str(), obj->Name(), obj->ClassName(),
                         obj->TemplateObject() ? tmpl.c_str() : nullptr, same ? same->Text().c_str() : nullptr) != 0) {
        return false;
      }
      if (same && !WriteBlockRest(same)) return false;
      ctx_->Depth++;
    }
    for (DlgPropValue* v = obj->Props().Head(); v; v = v->next) {
      if (v->State() & DLG_PROP_COPIED) continue;
      DlgKeptLine* same = nullptr;
      if (v->Line() > 0) {
        if (!WriteRange({-1, v->Line() - 1}, range, true)) return false;
        same = FindAt(v->Line(), &ok);
        if (!ok) return false;
      }
      const std::string name = prefix + (v->Def().name ? v->Def().name : "");
      const std::string text = ValueText(v);
      if (type_.WriteAttr(ctx_, name.c_str(), &v->Def(), &v->Val(), text.c_str(),
                          same ? same->Text().c_str() : nullptr) != 0) {
        return false;
      }
      if (same && !WriteBlockRest(same)) return false;
    }
    for (DlgObject* c = obj->GetHead(); c; c = c->Next()) {
      if (!WriteObject(c, range)) return false;
    }
    if (is_inline) return true;
    ctx_->Depth--;
    DlgKeptLine* same = nullptr;
    if (obj->LastLine() > 0) {
      if (!WriteRange({-1, obj->LastLine() - 1}, own, true)) return false;
      same = FindAt(obj->LastLine(), &ok);
      if (!ok) return false;
    }
    if (type_.EndObj(ctx_, path.c_str(), same ? same->Text().c_str() : nullptr) != 0) return false;
    return !same || WriteBlockRest(same);
  }

  DlgRootAnchor& root_;
  const PluginFileType& type_;
  psave* ctx_;
  KeptIndex index_{root_.Kept()};
};

}  // namespace

int DlgRootAnchor::Save(const PluginFileType* type, psave* ctx) {
  SYS_ASSERT(type);
  SYS_ASSERT(ctx);
  // A type that lacks any of its writers cannot be saved to.
  if (!type->BeginObj || !type->EndObj || !type->WriteAttr || !type->WriteLine) return 0;
  ctx->Depth = 0;
  return SaveWalk(*this, *type, ctx).Run() ? 1 : 0;
}
