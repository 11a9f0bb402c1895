// What a dialog document is doing and has done: the modified flag, the
// state bits (STATE_*), the time of the last save or auto-save copy, and
// whether it is being read by its plug-in or has its objects moved by a
// drag. Part of CDlgEditDoc, which tells the windows what changes here.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class DlgDocState {
 public:
  // The state bits.
  enum Bit : uint32_t {
    STATE_SETS_PATH = 1,  // the document itself changes its path or title
    STATE_AUTOSAVED = 2,  // auto-saved since the last change
    STATE_SAVE_TIME = 4,  // the time of the last save is known
    STATE_FROZEN = 8,     // the modified flag is frozen
  };
  // What a change of the modified flag did.
  enum class Marked { frozen, same, changed };

  uint32_t Word() const { return word_; }
  bool IsModified() const { return modified_; }
  // Sets the modified flag unless it is frozen (STATE_FROZEN); any change,
  // also to the same value, asks for a new auto-save copy (clears
  // STATE_AUTOSAVED).
  Marked SetModified(bool modified);
  // While frozen (STATE_FROZEN), SetModified changes nothing: a property
  // set holds the flag until its undo record is made.
  void Freeze() { word_ |= STATE_FROZEN; }
  void Thaw() { word_ &= ~STATE_FROZEN; }
  // Whether the document itself is changing its path or title
  // (STATE_SETS_PATH): only then the framework's setters count.
  bool SetsPath() const { return (word_ & STATE_SETS_PATH) != 0; }
  void SetSetsPath(bool on) { word_ = on ? (word_ | STATE_SETS_PATH) : (word_ & ~STATE_SETS_PATH); }

  // Modified and not auto-saved since the last change (STATE_AUTOSAVED).
  bool NeedsAutoSave() const { return modified_ && !(word_ & STATE_AUTOSAVED); }
  // A save at `now` (STATE_SAVE_TIME).
  void Saved(time_t now);
  // An auto-save copy written at `now` (STATE_AUTOSAVED, STATE_SAVE_TIME).
  void AutoSaved(time_t now);
  // A recovered copy: the changes the document holds are in that copy
  // already (STATE_AUTOSAVED).
  void Recovered() { word_ |= STATE_AUTOSAVED; }

  // The status the file properties show: "Modified" (with ", Auto-Saved: "
  // and the time of the copy), "Saved: " and the time of the save, else
  // "Read-only" or "Initial".
  std::string StatusText(bool read_only) const;
  // A time as the file properties and the traces give it.
  static std::string TimeText(time_t t);

  // The plug-in reads the document: no property follows the geometry.
  bool IsLoading() const { return loading_; }
  void SetLoading(bool loading) { loading_ = loading; }
  // A drag moves objects: their geometry properties follow at its end.
  bool IsMoving() const { return moving_; }
  void SetMoving(bool moving) { moving_ = moving; }

 private:
  uint32_t word_ = 0;
  bool modified_ = false;
  time_t save_time_ = 0;
  bool loading_ = false;
  bool moving_ = false;
};
