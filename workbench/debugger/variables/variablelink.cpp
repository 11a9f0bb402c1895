/*
 * Routes the elements of one GET_ELEMENTS reply into the rows: a null parent means a full refresh,
 * a negative idx means a first expansion, and anything else means a merge under that row.
 */
#include "workbench/debugger/variables/variablelink.h"

VariableHandOver::VariableHandOver(VariableRows& rows, Variable* parent, int idx)
    : rows_(rows), parent_(parent), idx_(idx) {
  if (!parent_) {
    rows_.MarkStale();
    // Read once here, before any element arrives, so this reply's own inserts do not turn its
    // later elements into merges.
    was_empty_ = rows_.IsEmpty();
  }
}

bool VariableHandOver::Take(const VariableElement& element) {
  if (!parent_) {
    if (was_empty_) return rows_.InsertVariable(Variable_Create(element), -1);
    return rows_.MergeVariable(element, nullptr, -1);
  }
  if (idx_ < 0) {
    std::unique_ptr<Variable> var = Variable_Create(element);
    if (!var) return false;
    rows_.AppendVariable(parent_, std::move(var));
    return true;
  }
  return rows_.MergeVariable(element, parent_, idx_);
}

bool VariableHandOver::Finish() {
  if (!parent_) {
    if (!rows_.RefreshExpanded(nullptr, -1)) return false;
    rows_.RemoveStale();
    return true;
  }
  if (idx_ < 0) return true;
  return rows_.RefreshExpanded(parent_, idx_);
}
