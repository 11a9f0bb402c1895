// The editor's modeless dialogs: Find, Replace and Line Draw Characters.
// Each exists at most once; opening it again gives the focus to the one
// that is open. They act on the editor view that last had the focus, share
// their histories with the Edit bar's Find combo, and keep their window
// positions in the configuration.
#pragma once

#include <QDialog>

#include "workbench/base/settings/config.h"

#include <string>

class EditorModel;
struct EditorShared;
class FwWindows;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// The editor view a dialog works on, as the dialogs see it: its model, what
// the application's editor windows share (null: nothing), and its widget,
// repainted after a change and the parent of a dialog when there is no main
// window. The editor's view is one.
class EditorDialogView {
 public:
  virtual EditorModel& DialogModel() = 0;
  virtual EditorShared* DialogShared() const = 0;
  virtual QWidget* DialogWidget() = 0;

 protected:
  ~EditorDialogView() = default;
};

// The editor view the user worked in last (the first of the application's
// command route), or null.
EditorDialogView* EditorDialogs_LastFocused();

// A modeless dialog whose position is kept under a WindowPositions entry of
// the application's places.
class CEditorDialog : public QDialog, public CfgWindow {
 public:
  // shared: what the editor windows of the application share (null: none;
  // the dialog keeps no place and no history).
  CEditorDialog(int position_index, QWidget* parent, EditorShared* shared);
  ~CEditorDialog() override;

  bool GetPlacement(CfgPlacement* placement) override;
  bool IsMaximized() override { return false; }
  bool SetPlacement(const CfgPlacement& placement) override;
  // Brought forward by its command: the window becomes active and the
  // control a user types into first takes the keyboard.
  void Present();

 protected:
  // The control that takes the keyboard when the dialog is brought forward
  // (null: the dialog's own choice).
  virtual QWidget* FirstInput() { return nullptr; }
  void RestorePosition();
  // The view the dialog works on; beeps and answers null when none.
  EditorDialogView* ActiveView();
  EditorShared* Shared() const { return shared_; }

 private:
  int position_index_;
  EditorShared* shared_;
};

// What Find and Replace share: the find-what combo with the find history,
// the two match options, the direction and F3 for Find Next. The text they
// search for is left in the application's fallback Find text too, for the
// views to search on with when there is no Edit bar.
class CSearchDialog : public CEditorDialog {
 public:
  CSearchDialog(int position_index, QWidget* parent, EditorShared* shared);

  QComboBox* FindCombo() const { return find_; }
  void SetOptions(bool match_case, bool whole_word, bool down);
  // Find Next: false when nothing was searched or found.
  virtual bool OnFindNext() = 0;

 protected:
  QWidget* FirstInput() override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The "Direction" group holding the Up and Down buttons.
  QGroupBox* MakeDirectionGroup();
  // The find-what text into the history and the Edit bar's Find combo; an
  // empty one beeps, takes the focus back and answers false.
  bool TakeFindText(std::string* text);
  // Searches `view` with the dialog's options and gives the focus back.
  bool FindNextIn(EditorDialogView* view);
  // The text searched for becomes the fallback Find text.
  void KeepFindText(const std::string& text);

  QComboBox* find_;
  QCheckBox* word_;
  QCheckBox* case_;
  QRadioButton* up_;
  QRadioButton* down_;
};

class CFindDlg : public CSearchDialog {
 public:
  CFindDlg(QWidget* parent, EditorShared* shared);
  ~CFindDlg() override;

  bool OnFindNext() override;
};

class CReplaceDlg : public CSearchDialog {
 public:
  CReplaceDlg(QWidget* parent, EditorShared* shared);
  ~CReplaceDlg() override;

  QComboBox* ReplaceCombo() const { return replace_; }
  bool OnFindNext() override;
  bool OnReplace();
  bool OnReplaceAll();

 private:
  // The find text and, `with_replace`, the replacement into `repl`.
  bool TakeTexts(bool with_replace, std::string* repl);
  QComboBox* replace_;
};

// The 16 x 4 table of line-draw codes; a click inserts the code at the
// caret of the active editor view.
class CLineDrawTable : public QWidget {
 public:
  CLineDrawTable(int cx, int cy, QWidget* parent);
  int CellWidth() const { return cx_; }
  int CellHeight() const { return cy_; }
  // The code a click at pos inserted (-1: none).
  int Click(QPoint pos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int cx_, cy_;
  int pressed_ = 0;
};

class CLineDrawDlg : public CEditorDialog {
 public:
  CLineDrawDlg(QWidget* parent, EditorShared* shared);
  ~CLineDrawDlg() override;
  CLineDrawTable* Table() const { return table_; }

 private:
  CLineDrawTable* table_;
};

// The three dialogs are single-window kinds of the application's registry
// (kind ids ID_EDIT_FIND, ID_EDIT_REPLACE, ID_LINE_DRAW): Window<CFindDlg>()
// finds the open one. Registers them once; they are handed `shared`, where
// Find and Replace keep what they search for.
void EditorDialogs_Register(FwWindows& windows, EditorShared* shared);
// The commands: open the dialog, or focus the open one. Return the dialog.
CFindDlg* EditorDialogs_OpenFind(EditorDialogView* view);
CReplaceDlg* EditorDialogs_OpenReplace(EditorDialogView* view);
CLineDrawDlg* EditorDialogs_OpenLineDraw(EditorDialogView* view);
