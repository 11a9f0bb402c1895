// The document rules on documents that only record what is done to them:
// the close and Exit question and its answers, Save All over documents that
// fail or close meanwhile, and the question before a save replaces a file.
#include "workbench/shell/docrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/base/tests/shelltest.h"

namespace {

class FakeDoc : public ShellDocument {
 public:
  explicit FakeDoc(std::string name, bool modified = true) : name_(std::move(name)), modified_(modified) {}
  bool DocModified() const override { return modified_; }
  std::string DocName() const override { return name_; }
  std::string DocUnsavable() const override { return unsavable; }
  bool DocSave(std::string* reason) override {
    ++saves;
    if (!fails.empty() || stopped) {
      *reason = fails;
      return false;
    }
    modified_ = false;
    return true;
  }
  std::string fails;     // the reason its save gives
  bool stopped = false;  // its save is stopped by the user (no reason)
  std::string unsavable;
  int saves = 0;

 private:
  std::string name_;
  bool modified_;
};

TEST(DocRules, TheCloseQuestionAndWhatEachAnswerDoes) {
  struct Case {
    const char* name;
    int answer;
    const char* fails;
    bool stopped;
    bool may_close;
    bool modified_after;
    size_t boxes;  // the question, and the reason of a failed save
  };
  const Case cases[] = {
      {"Yes", SHELL_IDYES, "", false, true, false, 1},
      {"Yes, the save fails", SHELL_IDYES, "\"/w/a.txt\": Failed to save file.", false, false, true, 2},
      {"Yes, the user stops the save", SHELL_IDYES, "", true, false, true, 1},
      {"No", SHELL_IDNO, "", false, true, true, 1},
      {"Cancel", SHELL_IDCANCEL, "", false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    sink.answer = c.answer;
    FakeDoc doc("/w/a.txt");
    doc.fails = c.fails;
    doc.stopped = c.stopped;
    EXPECT_EQ(Doc_SaveModified(doc), c.may_close);
    EXPECT_EQ(doc.DocModified(), c.modified_after) << "No never marks the document saved";
    ASSERT_EQ(sink.boxes.size(), c.boxes);
    EXPECT_EQ(sink.boxes[0].text, "Save changes to /w/a.txt?");
    EXPECT_EQ(sink.boxes[0].style, SHELL_MB_YESNOCANCEL | SHELL_MB_ICONQUESTION);
    if (c.boxes > 1) {
      EXPECT_EQ(sink.boxes[1].text, c.fails);
    }
  }
  // Without Cancel, Yes and No alone; a document without changes, or one
  // that cannot be saved at all, goes without the question.
  RecordingSink sink;
  sink.answer = SHELL_IDNO;
  FakeDoc doc("Text3");
  EXPECT_TRUE(Doc_SaveModified(doc, false));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].style, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION);
  FakeDoc clean("b", false), empty("c");
  empty.unsavable = "c does not contain any dialog objects, unable to save file.";
  EXPECT_TRUE(Doc_SaveModified(clean));
  EXPECT_TRUE(Doc_SaveModified(empty));
  EXPECT_TRUE(empty.DocModified());
  EXPECT_EQ(sink.boxes.size(), 1u);
}

// Exit stops at the first Cancel or failed save: later documents are not
// asked, and none answered No before is marked saved.
TEST(DocRules, ExitStopsAtCancelOrAFailedSave) {
  for (const bool failed_save : {false, true}) {
    SCOPED_TRACE(failed_save ? "a failed save" : "Cancel");
    RecordingSink sink;
    FakeDoc a("a"), b("b"), c("c");
    b.fails = failed_save ? "b was not saved" : "";
    sink.chooser = [&](const RecordedBox& box) {
      if (box.text == "Save changes to a?") return SHELL_IDNO;
      if (box.text == "Save changes to b?") return failed_save ? SHELL_IDYES : SHELL_IDCANCEL;
      return SHELL_IDOK;
    };
    EXPECT_FALSE(Doc_SaveModifiedAll({&a, &b, &c}));
    EXPECT_TRUE(a.DocModified());
    EXPECT_TRUE(b.DocModified());
    EXPECT_TRUE(c.DocModified());
    for (const RecordedBox& box : sink.boxes) EXPECT_NE(box.text, "Save changes to c?");
  }
}

// Save All saves every modified document, past one that fails; one that a
// save before it closed is passed over.
TEST(DocRules, SaveAllGoesOnPastAFailureAndPassesOverAClosedDocument) {
  RecordingSink sink;
  FakeDoc a("a"), b("b"), c("c"), clean("d", false), gone("e");
  b.fails = "\"b\" was not saved: 1 error: x";
  c.stopped = true;
  std::vector<ShellDocument*> open = {&a, &b, &c, &clean, &gone};
  // The first save closes the last document (from its Save As window).
  int calls = 0;
  const std::string failure = Doc_SaveAll([&] {
    if (++calls == 3) open.pop_back();
    return open;
  });
  EXPECT_EQ(failure, "2 documents were not saved. \"b\" was not saved: 1 error: x");
  EXPECT_FALSE(a.DocModified());
  EXPECT_EQ(clean.saves, 0);
  EXPECT_EQ(gone.saves, 0);
  EXPECT_TRUE(sink.boxes.empty());
  FakeDoc only("/w/f.dlg");
  only.stopped = true;
  EXPECT_EQ(Doc_SaveAll([&] { return std::vector<ShellDocument*>{&only}; }), "\"/w/f.dlg\" was not saved.");
  FakeDoc fine("g");
  EXPECT_EQ(Doc_SaveAll([&] { return std::vector<ShellDocument*>{&fine}; }), "");
}

TEST(DocRules, TheQuestionBeforeASaveReplacesAFile) {
  struct Case {
    DocReplace found;
    const char* text;  // "" when nothing is asked
  };
  const Case cases[] = {
      {DocReplace::free, ""},
      {DocReplace::exists, "/w/x.dlg\nThis file already exists.\nDo you want to replace the existing file?"},
      {DocReplace::changed,
       "The file \"/w/x.dlg\" has been changed since it was read or saved here.\n\nDo you want to overwrite it? The "
       "changes made to it since will be lost."},
      {DocReplace::unknown,
       "It cannot be told whether the file \"/w/x.dlg\" has been changed since it was read or saved here.\n\nDo "
       "you want to overwrite it? Any changes made to it since will be lost."},
  };
  for (const Case& c : cases)
    for (const int answer : {SHELL_IDYES, SHELL_IDNO}) {
      SCOPED_TRACE(c.text);
      RecordingSink sink;
      sink.answer = answer;
      const bool go_on = Doc_ConfirmReplace("/w/x.dlg", c.found);
      if (*c.text == '\0') {
        EXPECT_TRUE(go_on);
        EXPECT_TRUE(sink.boxes.empty());
        continue;
      }
      EXPECT_EQ(go_on, answer == SHELL_IDYES);
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_NE(sink.boxes[0].text.find(c.text), std::string::npos) << sink.boxes[0].text;
      EXPECT_TRUE(sink.boxes[0].style & SHELL_MB_DEFBUTTON2) << "No is the default";
    }
  // A server the link could not reach has said so: the save stops unasked.
  RecordingSink sink;
  EXPECT_FALSE(Doc_ConfirmReplace("h://x.dlg", DocReplace::unreachable));
  EXPECT_TRUE(sink.boxes.empty());
}

}  // namespace
