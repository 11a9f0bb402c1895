/*
 * Keeps the Variables window's rows as a flat vector of variable pointers in display order, with
 * each expanded container's shown descendants right after its row, and updates it as the debugger
 * core drives a refresh through the VariableRows calls. Every row insert or delete goes through
 * InsertRows and DeleteRows. These keep a hash index from (parent, element index) to the first
 * matching row, and mark the lazily built row-number map for rebuilding when rows shift. A full
 * refresh runs MarkStale, then a merge or insert per element, then RefreshExpanded, then
 * RemoveStale. Expansion, editing and the value-column width work on the same rows and report
 * every change to the host.
 */
#include "workbench/debugger/variables/variablerows.h"

#include <algorithm>

#include "language/charset.h"
#include "workbench/base/shellsink.h"
#include "workbench/shell/statusmodel.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"

namespace {

// The code page the debug link carries the run-time's texts in: what is
// typed for it must survive the conversion.
constexpr int kRunTimeCodepage = CHARSET_ROMAN8;

}  // namespace

VariableRowList::VariableRowList(VariableTarget& target, VariableListHost& host) : target_(target), host_(host) {}

VariableRowList::~VariableRowList() {
  // No calls to the host here: the window may already be half gone.
  // Top-level rows first: destroying one destroys the rows of its children.
  std::vector<Variable*> tops;
  for (Variable* var : rows_)
    if (!var->GetParent()) tops.push_back(var);
  for (Variable* var : tops) delete var;
}

Variable* VariableRowList::GetRowVariable(int row) const {
  SYS_ASSERT(row >= 0 && row < GetItemCount());
  return rows_[static_cast<size_t>(row)];
}

// ---- row bookkeeping ----

void VariableRowList::IndexAdd(Variable* var) {
  // try_emplace makes a slot with count 1 only for a new key; for a key already present it leaves
  // the slot as it is, so the first row keeps the match.
  auto [it, added] = index_.try_emplace(KeyOf(var), Slot{var, 1});
  if (added) return;
  // repeated_keys_ counts keys, not rows: it rises once, when a key gets its second row, and a
  // third row changes nothing.
  if (++it->second.count == 2) ++repeated_keys_;  // rows of one parent come in row order: the first stays first
}

void VariableRowList::IndexRemove(Variable* var) {
  auto it = index_.find(KeyOf(var));
  SYS_ASSERT(it != index_.end());
  // The last row with a key drops the slot; going from two rows down to one ends that key's
  // repetition.
  if (--it->second.count == 0) {
    index_.erase(it);
    return;
  }
  if (it->second.count == 1) --repeated_keys_;
  // Callers erase from rows_ before unindexing, so the scan below finds only rows that stay.
  if (it->second.first != var) return;
  // Two rows of one parent with the same element index (a target that
  // repeats one): the next of them in row order becomes the match.
  for (Variable* row_var : rows_)
    if (row_var != var && KeyOf(row_var) == it->first) {
      it->second.first = row_var;
      return;
    }
}

void VariableRowList::InsertRows(int position, const std::vector<Variable*>& vars) {
  if (vars.empty()) return;
  // Only an insert at the end leaves earlier rows where they were, so only then can row_of_ be
  // extended in place. Inserting at position 0 into an empty list counts as appending.
  const bool append = position == GetItemCount();
  if (!append) row_of_valid_ = false;
  rows_.insert(rows_.begin() + position, vars.begin(), vars.end());
  int row = position;
  for (Variable* var : vars) {
    IndexAdd(var);
    if (!row_of_valid_) continue;
    // Example: with 3 rows, InsertRows(3, {a, b}) records a at row 3 and b at row 4; a top-level b
    // also becomes last_top_.
    row_of_[var] = row++;
    if (!var->GetParent()) last_top_ = var;
  }
  host_.RowsChanged();
}

void VariableRowList::DeleteRows(int first, int count) {
  if (count <= 0) return;
  // Copied before erasing, so each removed variable can still be unindexed and dropped from the
  // selection. DeleteRows never deletes a variable; that is left to the caller or the owning
  // container.
  std::vector<Variable*> gone(rows_.begin() + first, rows_.begin() + first + count);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  // Any deletion invalidates row_of_, even one at the end.
  row_of_valid_ = false;
  for (Variable* var : gone) {
    IndexRemove(var);
    if (var == selected_) selected_ = nullptr;
  }
  host_.RowsChanged();
}

int VariableRowList::FindMatchRow(const Variable* parent, uint16_t index) {
  // The hint is used only when no key is repeated, because with repeats the hint row could be a
  // later duplicate rather than the first in row order. Example: after a matches at row 0 the hint
  // is 1, so b's element is found at row 1 without a hash lookup.
  if (repeated_keys_ == 0 && merge_hint_ >= 0 && merge_hint_ < GetItemCount()) {
    const Variable* var = rows_[static_cast<size_t>(merge_hint_)];
    if (var->GetParent() == parent && var->GetIndex() == index) return merge_hint_;
  }
  // The fallback costs a hash lookup, and FindRow may also rebuild row_of_ over all rows.
  const Variable* var = FindMatch(parent, index);
  return var ? FindRow(var) : -1;
}

Variable* VariableRowList::FindMatch(const Variable* parent, uint16_t index) const {
  auto it = index_.find(Key{parent, index});
  return it == index_.end() ? nullptr : it->second.first;
}

int VariableRowList::FindRow(const Variable* var) {
  // Rebuilt in one pass over all rows after a mid-list insert or any delete; last_top_ is
  // recomputed in the same pass because it depends on the same row order.
  if (!row_of_valid_) {
    row_of_.clear();
    last_top_ = nullptr;
    for (size_t i = 0; i < rows_.size(); ++i) {
      row_of_[rows_[i]] = static_cast<int>(i);
      if (!rows_[i]->GetParent()) last_top_ = rows_[i];
    }
    row_of_valid_ = true;
  }
  auto it = row_of_.find(var);
  return it == row_of_.end() ? -1 : it->second;
}

bool VariableRowList::HasLaterSibling(const Variable* var) {
  // A child answers from its own next link; a top-level variable is compared with last_top_
  // instead.
  if (var->GetParent()) return var->GetNext() != nullptr;
  FindRow(var);  // brings last_top_ up to date
  return var != last_top_;
}

int VariableRowList::SubtreeEnd(int row) const {
  const Variable* var = rows_[static_cast<size_t>(row)];
  // Each later row whose CountChildren value exceeds this row's is taken as part of its subtree,
  // and the scan stops at the first one that does not. Example: values 0,1,2,1,0 starting at row 0
  // give SubtreeEnd(0) = 4.
  const int depth = var->CountChildren();
  int end = row + 1;
  while (end < GetItemCount() && rows_[static_cast<size_t>(end)]->CountChildren() > depth) ++end;
  return end;
}

void VariableRowList::CollectShown(const VariableContainer* var, std::vector<Variable*>* out) const {
  for (Variable* child = var->GetFirstChild(); child; child = child->GetNext()) {
    out->push_back(child);
    // Grandchildren are collected only below expanded containers, so re-expanding a container
    // restores the shape its subtree had before.
    if (!child->IsContainer() || !child->TestFlag(Variable_EXPANDED)) continue;
    auto* box = static_cast<VariableContainer*>(child);
    // An expanded container with no children loses its mark instead of adding rows.
    if (box->HasChildren())
      CollectShown(box, out);
    else
      box->ClearFlag(Variable_EXPANDED);
  }
}

void VariableRowList::SetSelectedRow(int row) {
  // An out-of-range row clears the selection.
  selected_ = row >= 0 && row < GetItemCount() ? rows_[static_cast<size_t>(row)] : nullptr;
}

// The selection is held as a variable rather than a row number, so inserts and deletes above it do
// not move it.
int VariableRowList::SelectedRow() { return selected_ ? FindRow(selected_) : -1; }

// ---- the refresh ----

void VariableRowList::MarkStale() {
  // The hint restarts at row 0, because the reply's elements come in the order of the rows.
  merge_hint_ = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    Variable* var = rows_[i];
    const bool was_changed = var->TestFlag(Variable_CHANGED);
    var->SetFlag(Variable_STALE);
    var->ClearFlag(Variable_CHANGED);
    // Only rows that actually lost a changed mark are redrawn.
    if (was_changed) host_.RedrawRow(static_cast<int>(i));
  }
}

bool VariableRowList::InsertVariable(std::unique_ptr<Variable> var, int position) {
  // A position of -1 means the end.
  if (position < 0) position = GetItemCount();
  // A null variable, one that has a parent, or a position past the end is refused; the unique_ptr
  // then destroys var on return.
  if (!var || var->GetParent() || position > GetItemCount()) {
    target_.Status(SK_ERROR, "Failed to insert variable " + (var ? var->GetName() : std::string()) +
                                 " into list (internal error)");
    return false;
  }
  InsertRows(position, {var.release()});
  return true;
}

bool VariableRowList::MergeVariable(const VariableElement& element, Variable* parent, int parent_idx) {
  const int nCount = GetItemCount();
  if (parent) {
    SYS_ASSERT(parent_idx >= 0);
    SYS_ASSERT(parent_idx < nCount);
    SYS_ASSERT(parent->TestFlag(Variable_EXPANDED));
  }
  if (const int row = FindMatchRow(parent, element.index); row >= 0) {
    Variable* var = rows_[static_cast<size_t>(row)];
    // The next element is expected in the row right after this one.
    merge_hint_ = row + 1;
    // A matched row is no longer stale, so RemoveStale keeps it.
    var->ClearFlag(Variable_STALE);
    bool redraw = false;
    if (var->GetName() != element.name) {
      var->SetName(element.name.c_str());
      redraw = true;
    }
    const std::string& text = element.shown_text;
    if (text != var->GetValueText()) {
      // On refusal, the name and stale mark may already have been updated, while the old value
      // stays.
      if (!var->SetValue(text)) {
        Report(SK_ERROR, "%s variable %s does not accept new value [%s]", *var, WinText_Utf8(text));
        return false;
      }
      // Only scalars get the changed mark; a container's value text changing only redraws its row.
      if (!var->IsContainer()) var->SetFlag(Variable_CHANGED);
      redraw = true;
    }
    if (redraw) host_.RedrawRow(row);
    return true;
  }
  // No row matched: a new variable is made, and it is marked changed when it is a scalar.
  std::unique_ptr<Variable> new_var = Variable_Create(element);
  if (!new_var) return false;  // an element that was not checked and does not fit its kind
  if (!new_var->IsContainer()) new_var->SetFlag(Variable_CHANGED);
  Variable* var = new_var.get();
  // A new top-level variable always goes at the end of the list.
  if (!parent) {
    InsertRows(nCount, {new_var.release()});
    return true;
  }
  SYS_ASSERT(parent->IsContainer());
  // The new child's row goes right after the parent's whole shown subtree, so it lands as the
  // parent's last shown child.
  const int at = SubtreeEnd(parent_idx);
  static_cast<VariableContainer*>(parent)->AppendChild(std::move(new_var));
  InsertRows(at, {var});
  // The row above the new one is redrawn, since its tree lines may now reach down to the new row.
  host_.RedrawRow(at - 1);
  return true;
}

bool VariableRowList::RefreshExpanded(Variable* parent, int parent_idx) {
  int row = 0;
  if (parent) {
    const int nCount = GetItemCount();
    SYS_ASSERT(parent_idx >= 0);
    SYS_ASSERT(parent_idx < nCount);
    SYS_ASSERT(parent->TestFlag(Variable_EXPANDED));
    row = parent_idx + 1;
  }
  // The count is read again on each pass, because the nested GetElements calls insert rows below
  // the current row.
  for (; row < GetItemCount(); ++row) {
    Variable* var = rows_[static_cast<size_t>(row)];
    // Under a parent, the scan ends at the first row whose GetAncestorLevel(parent) is 0; at the
    // top level, it runs over every row.
    if (parent && var->GetAncestorLevel(parent) == 0) break;
    if (var->GetParent() != parent || !var->IsContainer()) continue;
    // Collapsed containers keep their cached children untouched, and stale ones are skipped
    // because RemoveStale is about to delete them.
    if (!var->TestFlag(Variable_EXPANDED) || var->TestFlag(Variable_STALE)) continue;
    // Merging happens below this row only, so the row stays where it is.
    if (!target_.GetElements(*this, var, row)) return false;
  }
  return true;
}

void VariableRowList::RemoveStale() {
  std::vector<Variable*> doomed;  // stale rows, each going with its shown subtree
  std::vector<Variable*> gone;    // every row that goes
  std::vector<Variable*> kept;    // the rows that stay, once one goes
  bool editing_gone = false;
  for (int row = 0; row < GetItemCount();) {
    Variable* var = rows_[static_cast<size_t>(row)];
    if (!var->TestFlag(Variable_STALE)) {
      if (!doomed.empty()) kept.push_back(var);
      ++row;
      continue;
    }
    // kept starts as the prefix in front of the first stale row, so nothing is copied when no row
    // is stale.
    if (doomed.empty()) kept.assign(rows_.begin(), rows_.begin() + row);
    doomed.push_back(var);
    // Every row of a stale row's subtree goes with it, whatever its own mark.
    for (const int end = SubtreeEnd(row); row < end; ++row) {
      gone.push_back(rows_[static_cast<size_t>(row)]);
      editing_gone |= gone.back()->TestFlag(Variable_EDITING);
    }
  }
  if (!doomed.empty()) {
    // Editing ends while the edited row is still in rows_, so CancelEdit can clear its mark and
    // redraw it.
    if (editing_gone) CancelEdit();
    rows_ = std::move(kept);
    row_of_valid_ = false;
    for (Variable* var : gone) {
      IndexRemove(var);
      if (var == selected_) selected_ = nullptr;
    }
    // Only the doomed roots are deleted; descendants are not deleted a second time through gone.
    for (Variable* var : doomed) delete var;  // with its children; a child unlinks from its parent
    host_.RowsChanged();
  }
  // Runs even when nothing was removed, because merged values may have grown.
  UpdateValueWidth();
}

void VariableRowList::AppendVariable(Variable* parent, std::unique_ptr<Variable> var) {
  SYS_ASSERT(parent && parent->IsContainer());
  static_cast<VariableContainer*>(parent)->AppendChild(std::move(var));
}

bool VariableRowList::Refresh(bool clear) {
  if (!target_.IsStopped()) {
    target_.Beep(SHELL_MB_ICONEXCLAMATION);
    return false;
  }
  if (clear) Clear();
  target_.SetBusy(true);
  const bool ok = target_.GetElements(*this, nullptr, -1);
  target_.SetBusy(false);
  // CheckSession runs only after the busy flag is cleared.
  if (!ok) target_.CheckSession();
  return ok;
}

// ---- expansion ----

bool VariableRowList::FetchChildren(Variable* var) {
  if (!target_.IsStopped()) {
    target_.Beep(SHELL_MB_ICONEXCLAMATION);
    return false;
  }
  if (!target_.GetElements(*this, var, -1)) {
    target_.CheckSession();
    return false;
  }
  return true;
}

bool VariableRowList::Expand(Variable* var, int* row) {
  SYS_ASSERT(var);
  if (!var->IsContainer()) return false;
  auto* box = static_cast<VariableContainer*>(var);
  // Fetching happens only when no children are cached; the fetch comes through GetElements with
  // idx -1, which appends children without making rows.
  if (!box->HasChildren() && !FetchChildren(var)) return false;
  // A container that still has no children after the fetch counts as expanded successfully, and it
  // shows nothing.
  if (!box->HasChildren()) {
    if (var->TestFlag(Variable_EXPANDED)) {
      var->ClearFlag(Variable_EXPANDED);
      host_.RedrawRow(*row);
    }
    return true;
  }
  var->SetFlag(Variable_EXPANDED);
  host_.RedrawRow(*row);
  std::vector<Variable*> shown;
  CollectShown(box, &shown);
  InsertRows(*row + 1, shown);
  *row += static_cast<int>(shown.size());
  return true;
}

bool VariableRowList::ExpandRow(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  Variable* var = rows_[static_cast<size_t>(row)];
  // Refuses scalars and containers that are already expanded, so ToggleRow alone decides the
  // direction.
  if (!var->IsContainer() || var->TestFlag(Variable_EXPANDED)) return false;
  CancelEdit();
  int last = row;
  const bool ok = Expand(var, &last);
  // Scrolls to the last inserted row; when nothing was inserted, that is the row itself.
  host_.EnsureVisible(last);
  UpdateValueWidth();
  return ok;
}

void VariableRowList::DeleteDescendantRows(int row) {
  const int end = SubtreeEnd(row);
  for (int i = row + 1; i < end; ++i) rows_[static_cast<size_t>(i)]->ClearFlag(Variable_CHANGED);
  DeleteRows(row + 1, end - row - 1);
}

bool VariableRowList::CollapseRow(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  Variable* var = rows_[static_cast<size_t>(row)];
  if (!var->TestFlag(Variable_EXPANDED)) return false;
  CancelEdit();
  DeleteDescendantRows(row);
  var->ClearFlag(Variable_EXPANDED);
  host_.RedrawRow(row);
  UpdateValueWidth();
  return true;
}

bool VariableRowList::ToggleRow(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  Variable* var = rows_[static_cast<size_t>(row)];
  if (!var->IsContainer()) return false;
  return var->TestFlag(Variable_EXPANDED) ? CollapseRow(row) : ExpandRow(row);
}

void VariableRowList::RemoveRow(int row) {
  const int count = GetItemCount();
  SYS_ASSERT(row >= 0 && row < count);
  Variable* var = rows_[static_cast<size_t>(row)];
  if (var->TestFlag(Variable_EDITING)) CancelEdit();
  // Removes the descendant rows first; on a row that is not expanded it does nothing.
  CollapseRow(row);
  DeleteRows(row, 1);
  delete var;
  // The row above loses a possible later sibling, so its tree lines are redrawn.
  if (row > 0) host_.RedrawRow(row - 1);
  UpdateValueWidth();
}

void VariableRowList::Clear() {
  CancelEdit();
  std::vector<Variable*> tops;
  // Top-level variables are collected before the vector is cleared, and are deleted only once all
  // bookkeeping is reset.
  for (Variable* var : rows_)
    if (!var->GetParent()) tops.push_back(var);
  rows_.clear();
  index_.clear();
  repeated_keys_ = 0;
  row_of_.clear();
  // An empty map matches an empty list, so row_of_ counts as valid.
  row_of_valid_ = true;
  last_top_ = nullptr;
  selected_ = nullptr;
  for (Variable* var : tops) delete var;
  host_.RowsChanged();
}

// ---- saved rows ----

void VariableRowList::SaveRows(VariableChain& chain) {
  SYS_ASSERT(!chain.m_pItemRoot);
  CancelEdit();
  // The chain receives every row pointer, children included, in row order.
  for (Variable* var : rows_) chain.Append(var);
  rows_.clear();
  index_.clear();
  repeated_keys_ = 0;
  row_of_.clear();
  row_of_valid_ = true;
  last_top_ = nullptr;
  selected_ = nullptr;
  host_.RowsChanged();
}

void VariableRowList::RestoreRows(VariableChain& chain) {
  SYS_ASSERT(!GetItemCount());
  // The list is empty, so this is an append and row_of_ stays valid.
  InsertRows(0, chain.TakeAll());
  UpdateValueWidth();
}

// ---- editing ----

int VariableRowList::EditRow() const {
  // A linear scan: the editing mark on the variable is the only record of which row is being
  // edited.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]->TestFlag(Variable_EDITING)) return static_cast<int>(i);
  return -1;
}

bool VariableRowList::BeginEdit(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  Variable* var = rows_[static_cast<size_t>(row)];
  if (var->IsContainer()) return false;
  // Any other edit ends and the row is scrolled into view before the stopped check, so a refused
  // edit still leaves the row visible.
  CancelEdit();
  host_.EnsureVisible(row);
  if (!target_.IsStopped()) {
    target_.Beep(SHELL_MB_ICONEXCLAMATION);
    return false;
  }
  var->SetFlag(Variable_EDITING);
  host_.RedrawRow(row);
  return true;
}

Variable* VariableRowList::StopEditing() {
  const int row = EditRow();
  if (row < 0) return nullptr;
  Variable* var = rows_[static_cast<size_t>(row)];
  host_.DestroyEditControl();
  var->ClearFlag(Variable_EDITING);
  host_.RedrawRow(row);
  return var;
}

void VariableRowList::EndEditTyped(std::u32string_view typed) {
  std::string bytes;
  std::vector<char32_t> refused;
  // WinText_Take converts the typed characters for the run-time's code page and collects in
  // refused the ones it cannot hold.
  if (WinText_Take(typed, kRunTimeCodepage, &bytes, &refused)) {
    EndEdit(bytes);
    return;
  }
  // Editing ends before the report, so the error shows with the edit control already gone.
  Variable* var = StopEditing();
  if (var == nullptr) return;
  const std::string format =
      "%s variable %s does not accept new value [%s]: the run-time cannot hold " + WinText_Names(refused) + ".";
  Report(SK_ERROR, format.c_str(), *var, WinText_Utf8(typed));
  target_.Beep(SHELL_MB_ICONEXCLAMATION);
}

void VariableRowList::EndEdit(const std::string& text) {
  Variable* var = StopEditing();
  if (var == nullptr) return;
  // An empty text ends editing with the value kept and nothing sent.
  if (text.empty()) return;

  const std::string old_text = var->GetValueText();
  // Stored first because SetElement sends the variable's current value text.
  bool ok = var->SetValue(text);
  bool check_session = false;
  // A session that is no longer stopped refuses the edit without a session check; only a failed
  // SetElement triggers one.
  if (ok && !target_.IsStopped()) {
    ok = false;
  } else if (ok && !target_.SetElement(*var)) {
    ok = false;
    check_session = true;
  }
  if (ok) {
    Report(SK_PLAIN, "%s variable %s set with new value [%s]", *var, WinText_Utf8(text));
    // A successful edit can only widen the column here; shrinking waits for UpdateValueWidth.
    const int need = Need(var);
    if (need > widest_) {
      widest_ = need;
      ApplyValueWidth();
    }
    return;
  }
  var->SetValue(old_text);  // the window never shows a value the target did not take
  Report(SK_ERROR, "%s variable %s does not accept new value [%s]", *var, WinText_Utf8(text));
  target_.Beep(SHELL_MB_ICONEXCLAMATION);
  // Last: a lost session may take the rows with it.
  if (check_session) target_.CheckSession();
}

void VariableRowList::CancelEdit() {
  // The edit control is destroyed even when no row carries the editing mark.
  host_.DestroyEditControl();
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i]->TestFlag(Variable_EDITING)) continue;
    rows_[i]->ClearFlag(Variable_EDITING);
    host_.RedrawRow(static_cast<int>(i));
  }
}

void VariableRowList::Report(int kind, const char* format, const Variable& var, const std::string& utf8) {
  // The format has three %s: type name, name, text. Built by hand, so no
  // length of name or text is cut.
  const std::string parts[3] = {WinText_Utf8(var.GetTypeName()), WinText_Utf8(Variable_FullName(var)), utf8};
  std::string message;
  int part = 0;
  for (const char* p = format; *p; ++p) {
    // Only the first three %s are replaced; any further %s and any other % sequence are copied as
    // they stand.
    if (p[0] == '%' && p[1] == 's' && part < 3) {
      message += parts[part++];
      ++p;
    } else {
      message += *p;
    }
  }
  target_.Status(kind, message);
}

// ---- the value column ----

void VariableRowList::SetGeometry(int client_width, int avg_char_width) {
  client_width_ = client_width;
  avg_char_width_ = avg_char_width;
}

int VariableRowList::Need(const Variable* var) {
  // Example: with a text 100 pixels wide and an average character width of 7, the need is 100 + 8
  // + 14 = 122.
  return host_.MeasureText(var->GetValueText()) + VARVIEW_VALUE_PADDING + 2 * avg_char_width_;
}

void VariableRowList::UpdateValueWidth() {
  const int before = widest_;
  widest_ = 0;
  for (const Variable* var : rows_) widest_ = std::max(widest_, Need(var));
  // The column is only ever widened here; a lower need leaves it at its current width.
  if (widest_ > before) ApplyValueWidth();
}

void VariableRowList::ApplyValueWidth() {
  // Example: a client width of 600 leaves 600 - 192 - 80 = 328, so a widest need of 250 still
  // gives 328.
  const int width = std::max(widest_, client_width_ - VARVIEW_NAME_WIDTH - VARVIEW_TYPE_WIDTH);
  // Editing is cancelled only when the width actually changes.
  if (width == value_width_) return;
  CancelEdit();
  value_width_ = width;
  host_.ValueWidthChanged(width);
}
