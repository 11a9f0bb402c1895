// The state part of a dialog document: the modified flag with its freeze,
// the auto-save mark that every change clears, and the status the file
// properties show.
#include "workbench/dialogs/document/dlgdocstate.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace {

TEST(DlgDocStateTest, AChangeAsksForACopyUnlessTheFlagIsFrozen) {
  DlgDocState s;
  EXPECT_FALSE(s.NeedsAutoSave());  // nothing changed
  EXPECT_EQ(s.SetModified(true), DlgDocState::Marked::changed);
  EXPECT_TRUE(s.NeedsAutoSave());
  s.AutoSaved(1);
  EXPECT_FALSE(s.NeedsAutoSave());
  EXPECT_EQ(s.Word(), DlgDocState::STATE_AUTOSAVED | DlgDocState::STATE_SAVE_TIME);
  // Another change, though the flag was set already, asks for a new copy.
  EXPECT_EQ(s.SetModified(true), DlgDocState::Marked::same);
  EXPECT_TRUE(s.NeedsAutoSave());
  s.AutoSaved(2);
  // Frozen, the flag and the auto-save mark stay as they are.
  s.Freeze();
  EXPECT_EQ(s.SetModified(false), DlgDocState::Marked::frozen);
  EXPECT_TRUE(s.IsModified());
  EXPECT_FALSE(s.NeedsAutoSave());
  s.Thaw();
  EXPECT_EQ(s.SetModified(false), DlgDocState::Marked::changed);
  EXPECT_FALSE(s.IsModified());
  EXPECT_EQ(s.Word(), DlgDocState::STATE_SAVE_TIME);
  // A recovered copy holds the document's changes: no copy is due.
  s.SetModified(true);
  s.Recovered();
  EXPECT_FALSE(s.NeedsAutoSave());
}

TEST(DlgDocStateTest, TheSetPathBitTouchesNoOther) {
  DlgDocState s;
  s.SetModified(true);
  s.AutoSaved(1);
  s.Freeze();
  const uint32_t before = s.Word();
  s.SetSetsPath(true);
  EXPECT_TRUE(s.SetsPath());
  EXPECT_EQ(s.Word(), before | DlgDocState::STATE_SETS_PATH);
  s.SetSetsPath(false);
  EXPECT_EQ(s.Word(), before);
}

TEST(DlgDocStateTest, TheStatusSaysWhatWasLastDone) {
  setenv("TZ", "UTC0", 1);
  tzset();
  const time_t t = 86400 + 3661;  // 1970/01/02 01:01:01
  struct Case {
    const char* what;
    void (*steps)(DlgDocState&, time_t);
    bool read_only;
    const char* status;
  } cases[] = {
      {"untouched", [](DlgDocState&, time_t) {}, false, "Initial"},
      {"untouched, read-only", [](DlgDocState&, time_t) {}, true, "Read-only"},
      {"saved", [](DlgDocState& s, time_t now) { s.Saved(now); }, true, "Saved: 1970/01/02 01:01:01"},
      {"changed after a save",
       [](DlgDocState& s, time_t now) {
         s.Saved(now);
         s.SetModified(true);
       },
       false, "Modified"},
      {"changed and auto-saved",
       [](DlgDocState& s, time_t now) {
         s.SetModified(true);
         s.AutoSaved(now);
       },
       false, "Modified, Auto-Saved: 1970/01/02 01:01:01"},
      {"auto-saved, then saved unchanged",
       [](DlgDocState& s, time_t now) {
         s.SetModified(true);
         s.AutoSaved(now - 1);
         s.SetModified(false);
         s.Saved(now);
       },
       false, "Saved: 1970/01/02 01:01:01"},
  };
  for (const Case& c : cases) {
    DlgDocState s;
    c.steps(s, t);
    EXPECT_EQ(s.StatusText(c.read_only), c.status) << c.what;
  }
}

}  // namespace
