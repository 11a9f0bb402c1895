// The root of everything the designer knows about one dialog file: the
// anchors (one per root object), the default units of root objects, the
// named constants, the fonts, the source lines kept from the load, and the
// save walk that writes the tree through a plug-in file type's writers and
// puts each kept line back at its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_const.h"
#include "workbench/dialogs/model/dlg_font.h"
#include "workbench/dialogs/model/dlg_refs.h"
#include "workbench/dialogs/model/dlg_types.h"
#include "workbench/dialogs/model/dlg_undosink.h"

// Flag bits of the root anchor.
enum : uint32_t {
  F_READ_ONLY = 0x1,
  F_UNDO_BUSY = 0x2,
  F_UNDO_TRUNCATED = 0x4,
  F_CASE_NAMES = 0x8,          // object names compare case-sensitively
  F_LIST_EVERY_ANCHOR = 0x10,  // the palette lists the objects of every anchor
  F_FORMAT_OPTION_4 = 0x20,    // the load's format option 0x10, kept
  F_ATTACHMENTS = 0x40,        // attachments are applied to geometry
  F_PALETTE_LISTED = 0x80,     // the palette has listed the dialog
};

// The most actions the undo list holds.
constexpr int32_t DLG_UNDO_LIMIT = 100;

// Flag bits of a kept line.
enum : uint32_t { KEPT_INSIDE = 0x1, KEPT_CONTINUES = 0x2, KEPT_WRITTEN = 0x4 };

class DlgKeptLines;

// A source line that is not an object or attribute (a comment, text between
// objects), kept to be written back where it stood.
class DlgKeptLine {
 public:
  // Appends to `list`.
  DlgKeptLine(DlgKeptLines* list, const char* text, int32_t blanks, int32_t position, uint32_t flags);
  virtual ~DlgKeptLine();
  DlgKeptLine(const DlgKeptLine&) = delete;
  DlgKeptLine& operator=(const DlgKeptLine&) = delete;

  const std::string& Text() const { return text_; }
  void SetText(const char* text) { text_ = text ? text : ""; }
  void AppendText(const char* text) { text_ += text ? text : ""; }

  DlgKeptLines* list;
  DlgKeptLine* prev = nullptr;
  DlgKeptLine* next = nullptr;
  int32_t blanks;    // empty lines written before the text
  int32_t position;  // source line it belongs to
  uint32_t flags;    // KEPT_*
  // A reference of the file itself (an include or an import) with a
  // relative name: the name as it was read (the text writes it quoted the
  // way its list says), and the file it leads to (DlgRef_Resolve) from where
  // the file was read.
  std::string include_name;
  std::string include_target;

 private:
  std::string text_;
};

class DlgKeptLines {
 public:
  DlgKeptLines() = default;
  ~DlgKeptLines();
  DlgKeptLines(const DlgKeptLines&) = delete;
  DlgKeptLines& operator=(const DlgKeptLines&) = delete;
  // Makes every reference of the file lead to its file from `dir`, where
  // the file is about to be written: a name that leads there from `dir` is
  // kept as it is (a save in place writes it as read); another is replaced
  // by the name that leads there from `dir` (DlgRef_NameFrom). Returns the
  // lines changed with their previous texts and names, for RestoreIncludes.
  // When a name needed cannot be written in the file, nothing changes and
  // `refused` says which reference and why.
  struct Retargeted {
    DlgKeptLine* line;
    std::string text;
    std::string name;
  };
  std::vector<Retargeted> RetargetIncludes(const std::string& dir, std::string* refused);
  static void RestoreIncludes(const std::vector<Retargeted>& changed);

  DlgKeptLine* head = nullptr;
  DlgKeptLine* tail = nullptr;
  // How the file's lines write the names of their references.
  DlgRefQuoting quoting = DlgRefQuoting::literal;
};

class DlgRootAnchor {
 public:
  // `measurer` measures the fonts (null: the one in force).
  explicit DlgRootAnchor(DlgFontMeasurer* measurer = nullptr);
  // Deletes every anchor (and its tree), the redo and the undo list, then
  // the fonts, kept lines and constants.
  ~DlgRootAnchor();
  DlgRootAnchor(const DlgRootAnchor&) = delete;
  DlgRootAnchor& operator=(const DlgRootAnchor&) = delete;

  DlgDocument* Document() const { return doc_; }
  void SetDocument(DlgDocument* doc) { doc_ = doc; }
  int32_t UnitX() const { return unit_x_; }
  int32_t UnitY() const { return unit_y_; }
  // Default units of root objects; 0 for a unit below 1.
  int SetUnits(int32_t x, int32_t y);
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  int32_t Levels() const { return levels_; }
  void SetLevels(int32_t levels) { levels_ = levels; }
  DlgConstTable& Consts() { return consts_; }
  DlgFontTable& Fonts() { return fonts_; }
  DlgKeptLines& Kept() { return kept_; }
  int32_t ActionCount() const { return action_count_; }

  // The undo history the document hands down (null: none, and nothing is
  // recorded). The root anchor clears it as it goes; it must outlive the
  // root anchor or be taken back first.
  DlgUndoSink* UndoSink() const { return sink_; }
  void SetUndoSink(DlgUndoSink* sink) { sink_ = sink; }

  // Undo. Every edit records in this order: ClearRedo and BeginUndo (both
  // must answer 1), the records, the document's modified flag, EndUndo. A
  // read-only dialog records nothing; while an undo or redo runs (busy)
  // ClearRedo, BeginUndo and EndUndo do nothing either.
  int BeginUndo();
  // Closes the group; when it made an action, the oldest actions beyond the
  // limit go first.
  int EndUndo();
  int ClearRedo();
  // 1 while a group is open.
  int IsRecording() const;
  int CanUndo() const;
  int CanRedo() const;
  void Undo();
  void Redo();
  // Drops the oldest actions while there are DLG_UNDO_LIMIT or more.
  void TrimUndo();
  // Takes an object that an undo record held and let go. It is deleted
  // when the record's list has let go of all it drops (TrimUndo,
  // ClearRedo), unless an object that stays (in a dialog or held by a
  // record) is made from it or from an object inside it: then it is kept,
  // as long as the dialog is, for that object's template values.
  void ReleaseHeld(DlgObject* obj);
  // Whether an object that stays in the dialogs is made from one of `going`,
  // from an object inside one, or from a copy of one of those that goes with
  // it (the copies in the objects made from its parent). A dialog saved so
  // would name a template it does not hold, and not load.
  bool MadeFromAny(const std::vector<const DlgObject*>& going) const;

  DlgAnchor* FindAnchor(uint32_t id) const;
  // What the anchors tell the root, to keep its indexes by id and by root
  // object name in step with the chain (a dialog of many windows loads in
  // time linear in their number): an anchor linked into the chain or
  // going, a root object set on an anchor or taken off it, a root object
  // renamed.
  void AnchorLinked(DlgAnchor* anchor);
  void AnchorUnlinked(DlgAnchor* anchor);
  void RootObjectSet(DlgAnchor* anchor);
  void RootNamesChanged() { roots_.valid = false; }
  // The id of an anchor made next (ids are the document's own; an anchor
  // made again with its old id does not move the counter).
  uint32_t NewAnchorId() { return ++anchor_ids_; }
  // The first root object of that name among the anchors, in order.
  DlgObject* FindRootObject(const char* name) const;
  // Whether a root object other than `except` has that name.
  bool RootNameTaken(const char* name, const DlgObject* except) const;
  // Each anchor's temporary objects, the constants defined again and the
  // temporary fonts go.
  void CleanUp();

  // Counts for the save's progress display.
  int32_t CountSavedObjects() const;
  int32_t CountOutputLines() const;

  // Writes the dialog through a writable file type; 1 on success, 0 when a
  // writer failed. `ctx` must have its two callbacks set; its Depth starts
  // at 0 and ends at 0.
  int Save(const PluginFileType* type, psave* ctx);

  DlgAnchor* head = nullptr;
  DlgAnchor* tail = nullptr;

 private:
  // Gives each object made from a template a copy of every child of the
  // template, in the template's order and ahead of its own children, as a
  // load makes it; copies of children the template no longer has go. The
  // changes are recorded in the open group.
  void SyncTemplateCopies();
  bool SyncTemplateCopiesOf(DlgObject* made);
  // Deletes the objects released since the last call that no object that
  // stays is made from; keeps the others.
  void DisposeReleased();
  // Every window on the document ends what a held button was doing.
  void EndMouseActions();

  DlgDocument* doc_ = nullptr;
  int32_t unit_x_ = 1;
  int32_t unit_y_ = 1;
  DlgConstTable consts_;
  DlgKeptLines kept_;
  DlgFontTable fonts_;
  DlgUndoSink* sink_ = nullptr;
  int32_t action_count_ = 0;
  uint32_t anchor_ids_ = 0;
  uint32_t flags_ = 0;
  int32_t levels_ = 0;
  bool closing_ = false;
  // The anchors holding a root object of each name (folded unless names
  // compare exactly), in chain order; built on the first look-up after a
  // change other than a root set on the last anchor.
  struct RootNames {
    bool valid = false;
    bool exact = false;
    std::unordered_map<std::string, std::vector<DlgAnchor*>> by_name;
  };
  const std::vector<DlgAnchor*>* AnchorsNamed(const char* name, size_t len) const;
  mutable RootNames roots_;
  // The anchors by id: a cache of the chain too, made again on the next
  // look-up when there was no room to add one as it was linked.
  mutable std::unordered_map<uint32_t, DlgAnchor*> anchors_by_id_;
  mutable bool ids_valid_ = true;
  // Objects let go by undo records, not yet disposed of.
  std::vector<DlgObject*> released_;
  // Objects gone from the dialog and its history that other objects are
  // still made from.
  std::vector<std::unique_ptr<DlgObject>> kept_templates_;
};
