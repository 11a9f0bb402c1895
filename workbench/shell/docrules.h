// The document rules, once for every kind of document: program and text
// documents (programs/), ASCII and VUZ dialog documents (dialogs/document/).
//
// Each kind implements ShellDocument: its modified flag, the name the
// questions give it, and its save, which returns why it did not write
// everything. The functions below are the one place that asks the user about
// documents and shows what went wrong:
//   - "Save changes to NAME?" when a document's last window closes (Ctrl+F4)
//     and on Exit, with Yes, No and Cancel. Yes saves; No lets the document
//     close and leaves it modified (its edits are given up with its window,
//     and are still there while the window is); Cancel, or a save that did
//     not write everything, stops the close or the Exit and leaves every
//     document as it was. A failed save is told once: its reason in a box,
//     unless the save showed a box of its own (the file layer's, with the
//     cause).
//   - Save All: every modified document saves; those that did not are named
//     together.
//   - Before any save replaces a file: "replace the existing file" for a file
//     the document does not hold, "changed since it was read" for the file
//     it holds when another program changed it since. Which one applies is
//     the files layer's one version check (DirUtil_CheckReplace), made on the
//     version the document recorded when it read or wrote the file.
// The auto-save copy of every kind is the one part of autosavenote.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a save would replace at a path, as the version check found it.
enum class DocReplace {
  free,         // no file there, or the one the document holds, as it was
  exists,       // a file the document does not hold (a new name, an import's)
  changed,      // the file the document holds, changed since it was read or saved here
  unknown,      // the file the document holds, whose version (then or now) its place cannot tell
  unreachable,  // the link to the file's server failed, and said so: nothing can be saved there
};

class ShellDocument {
 public:
  virtual ~ShellDocument() = default;
  // Changed since it was read or last saved.
  virtual bool DocModified() const = 0;
  // The name the questions give it: its file's path, or its title when it
  // has none yet.
  virtual std::string DocName() const = 0;
  // Why the document cannot be saved at all ("" when it can): such a
  // document closes without the question, still modified.
  virtual std::string DocUnsavable() const { return std::string(); }
  // Saves under its own name (a document without one asks for a name).
  // False when it did not write everything: `reason` then says why, or is
  // empty when the user stopped it (a question answered No, Save As
  // cancelled). The document then keeps its changes.
  virtual bool DocSave(std::string* reason) = 0;
};

// The question of a document whose last window closes, and of Exit: true
// when the document may close. Without `cancel_allowed` the question offers
// Yes and No only.
bool Doc_SaveModified(ShellDocument& doc, bool cancel_allowed = true);

// Exit: asks every modified document in turn; false (the environment stays,
// every document as it was) at the first Cancel or failed save.
bool Doc_SaveModifiedAll(const std::vector<ShellDocument*>& docs);

// Save All: saves every modified document of those `open` gives, one after
// the other; one that a save before it closed (from its Save As window) is
// passed over, one that does not save does not stop the others. The reasons
// of those that did not save: "" when every one did; "N documents were not
// saved. " and the first reason when more than one failed.
std::string Doc_SaveAll(const std::function<std::vector<ShellDocument*>()>& open);

// The question before a save replaces the file at `path`: true when the save
// may go on. `found` is what the version check found there.
bool Doc_ConfirmReplace(const std::string& path, DocReplace found);

// The question's tail for a file the document does not hold.
inline constexpr const char* DOC_ASK_REPLACE = "\nThis file already exists.\nDo you want to replace the existing file?";
