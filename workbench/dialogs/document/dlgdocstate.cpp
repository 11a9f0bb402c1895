/*
 * Keeps a dialog document's modified flag and state bits in step. SetModified does nothing while
 * frozen and otherwise clears the auto-saved bit; Saved and AutoSaved record the time; StatusText
 * reads all of these back for the file properties.
 */
#include "workbench/dialogs/document/dlgdocstate.h"

DlgDocState::Marked DlgDocState::SetModified(bool modified) {
  if (word_ & STATE_FROZEN) return Marked::frozen;
  word_ &= ~STATE_AUTOSAVED;
  const bool changed = modified != modified_;
  modified_ = modified;
  return changed ? Marked::changed : Marked::same;
}

void DlgDocState::Saved(time_t now) {
  save_time_ = now;
  word_ |= STATE_SAVE_TIME;
}

void DlgDocState::AutoSaved(time_t now) {
  word_ |= STATE_AUTOSAVED | STATE_SAVE_TIME;
  save_time_ = now;
}

std::string DlgDocState::StatusText(bool read_only) const {
  if (modified_) {
    std::string text = "Modified";
    if (word_ & STATE_AUTOSAVED) text += ", Auto-Saved: " + TimeText(save_time_);
    return text;
  }
  // Reached only when unmodified, so the time shown here is that of the last save or auto-save
  // copy.
  if (word_ & STATE_SAVE_TIME) return "Saved: " + TimeText(save_time_);
  return read_only ? "Read-only" : "Initial";
}

std::string DlgDocState::TimeText(time_t t) {
  char buf[32];
  struct tm tmv {};
  localtime_r(&t, &tmv);
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tmv);
  return buf;
}
