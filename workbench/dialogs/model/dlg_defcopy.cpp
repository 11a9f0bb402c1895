/*
 * Holds its own copy of a prop_def's name, category and gui texts, while the other fields are
 * copied as they are. Set builds the whole new copy before Free releases the old texts. SetName
 * replaces only the name. has_ decides whether Get hands out the copy or null.
 */
#include "workbench/dialogs/model/dlg_defcopy.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "workbench/dialogs/model/dlg_prop.h"

namespace {

using TextCopy = std::unique_ptr<char, decltype(&std::free)>;

TextCopy Dup(const char* text) { return TextCopy(DlgDupText(text), &std::free); }

}  // namespace

DlgDefCopy& DlgDefCopy::operator=(const DlgDefCopy& other) {
  if (this != &other) Set(other.Get());
  return *this;
}

void DlgDefCopy::Set(const prop_def* def) {
  prop_def copy{};
  if (def) {
    // Every text is copied before the old copy goes: a failed allocation
    // leaves this one as it was.
    TextCopy name = Dup(def->name), category = Dup(def->category), gui = Dup(def->gui);
    copy = *def;
    copy.name = name.release();
    copy.category = category.release();
    copy.gui = gui.release();
  }
  Free();
  def_ = copy;
  has_ = def != nullptr;
}

void DlgDefCopy::SetName(const char* name) {
  if (!has_) return;
  // The name is copied before the old one is freed, so `name` may point at the current name
  // itself.
  char* copy = Dup(name).release();
  std::free(const_cast<char*>(def_.name));
  def_.name = copy;
}

void DlgDefCopy::Free() {
  std::free(const_cast<char*>(def_.name));
  std::free(const_cast<char*>(def_.category));
  std::free(const_cast<char*>(def_.gui));
  def_ = prop_def{};
  has_ = false;
}
