/*
 * Runs the editor's Find, Replace and Line Draw tool dialogs. These dialogs are not modal and act
 * on the editor view nearest the start of the app's command route. CEditorDialog saves and
 * restores each dialog's place in the shared config. CSearchDialog holds the find combo and the
 * options shared by Find and Replace. Each button converts the combo texts into the file's bytes,
 * records them in the shared histories and then calls the view's model. The Open functions
 * register the dialog kinds with the app's windows, then bring an already open dialog forward or
 * create and track a new one.
 */
#include "workbench/editor/view/editdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwplacement.h"
#include "workbench/editor/editmodel.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/frames/editbar.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/editor/view/editshared.h"
#include "workbench/base/settings/findutil.h"
#include "workbench/base/shellsink.h"

namespace {

void Beep() { Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION); }

void FillCombo(QComboBox* combo, const FindHistory& history) {
  combo->clear();
  for (const std::string& s : history.Texts()) combo->addItem(GUI_WindowText(s));
  // At least one item is kept visible so that an empty history still gives a valid value.
  // Otherwise the list shows every entry without scrolling.
  combo->setMaxVisibleItems(std::max(1, combo->count()));
}

// A text into its history; the dialog's combo and the Edit bar's Find combo
// show the newest entry afterwards.
void TakeText(FindHistory* history, QComboBox* combo, const std::string& text, bool find) {
  if (history == nullptr) return;
  const bool changed = history->AddText(text.c_str());
  // The combo is refilled and set to its first entry only when AddText reports that the history
  // changed.
  if (changed) {
    FillCombo(combo, *history);
    combo->setCurrentIndex(0);
  }
  // Only find texts reach the Edit bar's Find combo. Its edit text is set even when the history
  // did not change.
  if (!find) return;
  if (CEditBar* bar = Shell_EditBar(); bar && bar->FindBox()) {
    if (changed) bar->FindBox()->Refill();
    bar->FindBox()->setCurrentIndex(0);
    bar->FindBox()->setCurrentText(GUI_WindowText(text));
  }
}

// Without shared state there is no history, and TakeText then returns at once.
FindHistory* FindHist(const EditorShared* shared) { return shared != nullptr ? shared->find_history : nullptr; }
FindHistory* ReplaceHist(const EditorShared* shared) { return shared != nullptr ? shared->replace_history : nullptr; }

// The text of `combo` as the bytes of the file of `view`: false, with the
// view's word on what its file cannot hold (a beep without a view), when
// it holds such a character. Without a view only the window code page's
// characters are taken.
bool TakeBoxText(EditorDialogView* view, const QComboBox* combo, const char* refused, std::string* text) {
  if (view != nullptr) return view->DialogModel().TakeUserText(GUI_Chars(combo->currentText()), refused, text);
  if (GUI_Latin1Text(combo->currentText(), text)) return true;
  Beep();
  return false;
}

QComboBox* MakeCombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Entries come only from the history through TakeText; pressing Enter in the combo does not add
  // one.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumWidth(220);
  return combo;
}

}  // namespace

// ------------------------------------------------------------ Base

CEditorDialog::CEditorDialog(int position_index, QWidget* parent, EditorShared* shared)
    : QDialog(parent, Qt::Tool), position_index_(position_index), shared_(shared) {
  // Closing deletes the dialog, which runs the destructor that saves its position.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
}

CEditorDialog::~CEditorDialog() {
  // The place is saved under this dialog's position index, and the table is marked modified.
  // Without a config nothing is saved.
  if (shared_ == nullptr || shared_->config == nullptr) return;
  CfgWindowPositions& places = shared_->config->WindowPositions;
  places.entries[position_index_].Save(this);
  places.modified = 1;
}

void CEditorDialog::Present() {
  show();
  raise();
  activateWindow();
  // FirstInput may also prepare the input; the search dialogs select the find text so that typing
  // replaces it.
  if (QWidget* first = FirstInput()) first->setFocus(Qt::ActiveWindowFocusReason);
}

void CEditorDialog::RestorePosition() {
  if (shared_ == nullptr || shared_->config == nullptr) return;
  shared_->config->WindowPositions.entries[position_index_].Restore(this, false);
}

bool CEditorDialog::GetPlacement(CfgPlacement* p) { return Fw_PlacementOf(geometry(), false, p); }

bool CEditorDialog::SetPlacement(const CfgPlacement& p) {
  const CfgRect& r = p.rcNormalPosition;
  // A normal rectangle with no width or height is refused; for example, left 100 and right 100
  // give a width of 0. Only the position is applied, not the size.
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return false;
  move(r.left, r.top);
  return true;
}

EditorDialogView* CEditorDialog::ActiveView() {
  EditorDialogView* view = EditorDialogs_LastFocused();
  // Without a view the user hears a beep, and every caller then returns false.
  if (view == nullptr) Beep();
  return view;
}

// ------------------------------------------------------------ Search

CSearchDialog::CSearchDialog(int position_index, QWidget* parent, EditorShared* shared)
    : CEditorDialog(position_index, parent, shared) {
  find_ = MakeCombo(this);
  word_ = new QCheckBox("Match whole &word only", this);
  case_ = new QCheckBox("Match &case", this);
  up_ = new QRadioButton("&Up", this);
  down_ = new QRadioButton("&Down", this);
  down_->setChecked(true);
  if (FindHistory* history = FindHist(Shared())) FillCombo(find_, *history);
  // Shows the newest history entry, or nothing (index -1) when the history is empty.
  find_->setCurrentIndex(find_->count() ? 0 : -1);
}

QWidget* CSearchDialog::FirstInput() {
  find_->lineEdit()->selectAll();
  return find_;
}

void CSearchDialog::SetOptions(bool match_case, bool whole_word, bool down) {
  case_->setChecked(match_case);
  word_->setChecked(whole_word);
  (down ? down_ : up_)->setChecked(true);
}

QGroupBox* CSearchDialog::MakeDirectionGroup() {
  auto* dir = new QGroupBox("Direction", this);
  auto* dl = new QHBoxLayout(dir);
  dl->addWidget(up_);
  dl->addWidget(down_);
  return dir;
}

bool CSearchDialog::TakeFindText(std::string* text) {
  text->clear();
  // An empty find text beeps and leaves focus in the combo; neither the history nor a view is
  // touched.
  if (find_->currentText().isEmpty()) {
    Beep();
    find_->setFocus();
    return false;
  }
  // The text is converted through the last focused view; when there is none, only Latin-1 text is
  // accepted.
  if (!TakeBoxText(EditorDialogs_LastFocused(), find_, kEditNotSearched, text)) {
    find_->setFocus();
    return false;
  }
  // The text enters the history before any view is checked, so it is recorded even when no view
  // can search.
  TakeText(FindHist(Shared()), find_, *text, true);
  return true;
}

bool CSearchDialog::FindNextIn(EditorDialogView* view) {
  // The view is repainted and focus returns to the find combo whether or not a match was found.
  bool found = view->DialogModel().FindNextEx(down_->isChecked(), case_->isChecked(), word_->isChecked());
  view->DialogWidget()->update();
  find_->setFocus();
  return found;
}

void CSearchDialog::KeepFindText(const std::string& text) {
  // Without shared state the find text is not kept.
  if (Shared() != nullptr) Shared()->find_text.Set(text);
}

bool CSearchDialog::event(QEvent* event) {
  // F3 is the dialog's Find Next while it has the focus, before the
  // main window's.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting the override makes Qt deliver a plain F3 as a key press, which keyPressEvent below
    // handles.
    if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
      event->accept();
      return true;
    }
  }
  return CEditorDialog::event(event);
}

void CSearchDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
    // Runs the Find or Replace dialog's own OnFindNext.
    OnFindNext();
    return;
  }
  CEditorDialog::keyPressEvent(event);
}

// ------------------------------------------------------------ Find

CFindDlg::CFindDlg(QWidget* parent, EditorShared* shared) : CSearchDialog(CfgWnd_FindDialog, parent, shared) {
  setWindowTitle("Find");
  auto* next = new QPushButton("&Find Next", this);
  auto* cancel = new QPushButton("Cancel", this);
  // Enter in the combo presses the default button, Find Next.
  next->setDefault(true);
  auto* grid = new QGridLayout(this);
  auto* label = new QLabel("Fi&nd what:", this);
  label->setBuddy(find_);
  grid->addWidget(label, 0, 0);
  grid->addWidget(find_, 0, 1);
  grid->addWidget(next, 0, 2);
  grid->addWidget(word_, 1, 0, 1, 2);
  grid->addWidget(cancel, 1, 2);
  grid->addWidget(case_, 2, 0);
  grid->addWidget(MakeDirectionGroup(), 2, 1);
  connect(next, &QPushButton::clicked, this, [this] { OnFindNext(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  // The saved position is applied after the layout is built.
  RestorePosition();
}

CFindDlg::~CFindDlg() = default;

bool CFindDlg::OnFindNext() {
  std::string text;
  if (!TakeFindText(&text)) return false;
  // The text is checked before the view, so an empty text beeps without looking for a view.
  EditorDialogView* view = ActiveView();
  if (view == nullptr) return false;
  KeepFindText(text);
  return FindNextIn(view);
}

// ------------------------------------------------------------ Replace

CReplaceDlg::CReplaceDlg(QWidget* parent, EditorShared* shared) : CSearchDialog(CfgWnd_ReplaceDialog, parent, shared) {
  setWindowTitle("Replace");
  replace_ = MakeCombo(this);
  // Tab order as the dialog reads: find what, replace with, the options.
  setTabOrder(find_, replace_);
  setTabOrder(replace_, word_);
  auto* next = new QPushButton("&Find Next", this);
  auto* repl = new QPushButton("&Replace", this);
  auto* all = new QPushButton("Replace &All", this);
  auto* cancel = new QPushButton("Cancel", this);
  next->setDefault(true);
  auto* grid = new QGridLayout(this);
  auto* l1 = new QLabel("Fi&nd what:", this);
  l1->setBuddy(find_);
  auto* l2 = new QLabel("Re&place with:", this);
  l2->setBuddy(replace_);
  grid->addWidget(l1, 0, 0);
  grid->addWidget(find_, 0, 1);
  grid->addWidget(next, 0, 2);
  grid->addWidget(l2, 1, 0);
  grid->addWidget(replace_, 1, 1);
  grid->addWidget(repl, 1, 2);
  grid->addWidget(word_, 2, 0, 1, 2);
  grid->addWidget(all, 2, 2);
  grid->addWidget(case_, 3, 0);
  grid->addWidget(MakeDirectionGroup(), 3, 1);
  grid->addWidget(cancel, 3, 2);
  connect(next, &QPushButton::clicked, this, [this] { OnFindNext(); });
  connect(repl, &QPushButton::clicked, this, [this] { OnReplace(); });
  connect(all, &QPushButton::clicked, this, [this] { OnReplaceAll(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  if (FindHistory* history = ReplaceHist(Shared())) FillCombo(replace_, *history);
  // The replace combo starts at its newest history entry, or empty when there is none.
  replace_->setCurrentIndex(replace_->count() ? 0 : -1);
  RestorePosition();
}

CReplaceDlg::~CReplaceDlg() = default;

bool CReplaceDlg::TakeTexts(bool with_replace, std::string* repl) {
  std::string text;
  if (!TakeFindText(&text)) return false;
  // The find text is kept before the replace text is converted, so it stays even when the replace
  // text is refused.
  KeepFindText(text);
  if (!with_replace) return true;
  if (!TakeBoxText(EditorDialogs_LastFocused(), replace_, kEditNotReplaced, repl)) {
    replace_->setFocus();
    return false;
  }
  // An empty replacement is still used, but it is not added to the history.
  if (!repl->empty()) TakeText(ReplaceHist(Shared()), replace_, *repl, false);
  return true;
}

bool CReplaceDlg::OnFindNext() {
  std::string repl;
  // Find Next converts only the find text; the replace combo is not read.
  if (!TakeTexts(false, &repl)) return false;
  EditorDialogView* view = ActiveView();
  if (view == nullptr) return false;
  return FindNextIn(view);
}

bool CReplaceDlg::OnReplace() {
  std::string repl;
  if (!TakeTexts(true, &repl)) return false;
  EditorDialogView* view = ActiveView();
  if (view == nullptr) return false;
  // Replace honours the direction option, and its result is passed back to the caller.
  bool done = view->DialogModel().Replace(repl, down_->isChecked(), case_->isChecked(), word_->isChecked());
  view->DialogWidget()->update();
  find_->setFocus();
  return done;
}

bool CReplaceDlg::OnReplaceAll() {
  std::string repl;
  if (!TakeTexts(true, &repl)) return false;
  EditorDialogView* view = ActiveView();
  if (view == nullptr) return false;
  // Replace All takes no direction. The dialog reports success when at least one match was
  // replaced.
  uint32_t n = view->DialogModel().ReplaceAll(repl, case_->isChecked(), word_->isChecked());
  view->DialogWidget()->update();
  find_->setFocus();
  return n > 0;
}

// ------------------------------------------------------------ Line draw

CLineDrawTable::CLineDrawTable(int cx, int cy, QWidget* parent) : QWidget(parent), cx_(cx), cy_(cy) {
  // The table's size comes from the character cell, so it matches the editor's characters.
  setFixedSize(linedraw::TableSize(cx, cy));
}

void CLineDrawTable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  linedraw::PaintTable(&p, QPoint(0, 0), cx_, cy_, Qt::black, Qt::white);
  // The pressed character is drawn a second time with the colours swapped.
  if (pressed_) linedraw::PaintTable(&p, QPoint(0, 0), cx_, cy_, Qt::white, Qt::black, pressed_);
}

int CLineDrawTable::Click(QPoint pos) {
  EditorDialogView* view = EditorDialogs_LastFocused();
  if (view == nullptr) {
    Beep();
    return -1;
  }
  // A negative code from the hit test means the click fell outside every character.
  const int code = linedraw::HitTest(pos.x(), pos.y(), cx_, cy_);
  if (code < 0) return -1;
  pressed_ = code;
  // repaint, rather than update, draws the highlight at once, so it shows while the character is
  // inserted and is cleared right after.
  repaint();
  view->DialogModel().InsertLineDrawChar(static_cast<uint8_t>(code));
  view->DialogWidget()->update();
  pressed_ = 0;
  repaint();
  return code;
}

void CLineDrawTable::mousePressEvent(QMouseEvent* event) { Click(event->position().toPoint()); }

CLineDrawDlg::CLineDrawDlg(QWidget* parent, EditorShared* shared)
    : CEditorDialog(CfgWnd_LinedrawDialog, parent, shared) {
  setWindowTitle("Line Draw Characters");
  QFontMetrics fm(font());
  EditorDialogView* view = EditorDialogs_LastFocused();
  // The cell size comes from the view's model when there is a view, otherwise from the dialog's
  // own font.
  int cx = view ? view->DialogModel().CharWidth() : fm.horizontalAdvance('x');
  int cy = view ? view->DialogModel().LineHeight() : fm.height();
  table_ = new CLineDrawTable(cx, cy, this);
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* fl = new QVBoxLayout(frame);
  fl->addWidget(table_);
  auto* l = new QVBoxLayout(this);
  l->addWidget(frame);
  // The table alone is narrower than the caption in a title bar.
  GUI_FitCaption(this);
  RestorePosition();
}

CLineDrawDlg::~CLineDrawDlg() = default;

// ------------------------------------------------------------ Commands

namespace {

QWidget* DialogParent(EditorDialogView* view) {
  // The main frame is the preferred parent, then the view's window. With neither, the dialog has
  // no parent.
  if (CMainFrame* main = Shell_MainFrame()) return main;
  return view ? view->DialogWidget()->window() : nullptr;
}

template <class Dlg>
void RegisterKind(FwWindows& windows, int kind, EditorShared* shared) {
  // Each kind is registered once, so EditorDialogs_Register can run every time a dialog opens.
  if (windows.Kind(kind) != nullptr) return;
  // The command is the view's (it ends the typing action first); the
  // dialogs keep their own places in the window positions.
  windows.Register({kind, ID_NONE, nullptr, FwKindScope::Single, FwKindHost::Dialog,
                    [shared] { return new Dlg(DialogParent(EditorDialogs_LastFocused()), shared); }});
}

// The open dialog of a kind comes forward with the keyboard; else a new one.
template <class Dlg>
Dlg* OpenOnce(int kind, EditorDialogView* view) {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  EditorShared* shared = view != nullptr ? view->DialogShared() : nullptr;
  // The kinds are registered before the lookup, so the app's windows know them even on the first
  // open.
  EditorDialogs_Register(app->Windows(), shared);
  Dlg* dlg = app->Windows().Window<Dlg>();
  if (dlg == nullptr) {
    dlg = new Dlg(DialogParent(view), shared);
    // The new dialog is tracked under its kind, so the next open finds it through Window<Dlg>.
    app->Windows().Track(kind, dlg);
  }
  // An already open dialog is also raised and given the keyboard focus.
  dlg->Present();
  return dlg;
}

}  // namespace

EditorDialogView* EditorDialogs_LastFocused() {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  // The first EditorDialogView on the command route wins.
  for (FwCmdTarget* target : app->RouteChain())
    if (auto* view = dynamic_cast<EditorDialogView*>(target)) return view;
  return nullptr;
}

void EditorDialogs_Register(FwWindows& windows, EditorShared* shared) {
  // Each kind is keyed by the command id that opens it.
  RegisterKind<CFindDlg>(windows, ID_EDIT_FIND, shared);
  RegisterKind<CReplaceDlg>(windows, ID_EDIT_REPLACE, shared);
  RegisterKind<CLineDrawDlg>(windows, ID_LINE_DRAW, shared);
}

CFindDlg* EditorDialogs_OpenFind(EditorDialogView* view) { return OpenOnce<CFindDlg>(ID_EDIT_FIND, view); }
CReplaceDlg* EditorDialogs_OpenReplace(EditorDialogView* view) { return OpenOnce<CReplaceDlg>(ID_EDIT_REPLACE, view); }
// All three Open functions share OpenOnce, so each kind has at most one tracked dialog.
CLineDrawDlg* EditorDialogs_OpenLineDraw(EditorDialogView* view) { return OpenOnce<CLineDrawDlg>(ID_LINE_DRAW, view); }
