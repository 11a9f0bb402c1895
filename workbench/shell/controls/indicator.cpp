/*
 * Builds the status-bar fields and the in-place list editors, all of them sized in the shared
 * standard or editor font. The edit fields filter typed characters through IsValidChar and send
 * Enter and Escape to OnEnter and OnEscape. The numeric fields parse the text when Enter is
 * pressed, then act either on the editor view found on the command route or on the designer
 * neighbour; after either, the keyboard focus goes back to that view. The history combo records
 * each text it accepts before it runs a search. The in-place editors are registered in an
 * application part, so Current finds them. Creating one destroys any open editor of either kind.
 * Destroying one removes it from the registry, sends FW_MSG_INPLACE_ENDED and hands the focus back
 * to its parent.
 */
#include "workbench/shell/controls/indicator.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/settings/findutil.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"

namespace {

// This is the exclamation sound, used by every refusal in these controls.
void WarningBeep() { Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION); }

// After an in-place control is done: the parent's frame comes to the top
// and the parent takes the focus.
void BackToParent(QWidget* parent) {
  if (parent == nullptr) return;
  // The parent's nearest MDI sub-window is made the active one in its area, so that the parent's
  // frame comes to the top. A parent that is not inside any MDI sub-window only takes the focus.
  for (QWidget* w = parent; w != nullptr; w = w->parentWidget())
    if (auto* sub = dynamic_cast<QMdiSubWindow*>(w)) {
      if (sub->mdiArea() != nullptr) sub->mdiArea()->setActiveSubWindow(sub);
      break;
    }
  parent->setFocus();
}

}  // namespace

IndicatorEditorView* Indicator_EditorView() {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  // The route is searched in its own order, so the first view on the route wins over any later
  // one.
  for (FwCmdTarget* target : app->RouteChain())
    if (auto* view = dynamic_cast<IndicatorEditorView*>(target)) return view;
  return nullptr;
}

// ------------------------------------------------------------ label

bool CIndicatorLabel::Create(const char* text, QRect* rect, QWidget* parent, int id) {
  SYS_ASSERT(rect);
  setParent(parent);
  setObjectName(QString::number(id));
  GUI_SetStandardFont(this);
  // A null text is shown, and measured, as an empty string.
  setText(QString::fromUtf8(text ? text : ""));
  QSize size = GUI_GetTextExtent(this, text ? text : "");
  int cell = 0;
  GUI_GetCellSize(this, &cell, nullptr);
  // For example, a rectangle 20 px high holding a 14 px line places the label 3 px below the
  // rectangle's top.
  setGeometry(rect->left(), rect->top() + (rect->height() - size.height()) / 2, size.width(), size.height());
  // For example, with the left edge at 10, a 40 px text and an 8 px cell, the right edge becomes
  // 54.
  rect->setRight(rect->left() + size.width() + cell / 2);
  show();
  return true;
}

// ------------------------------------------------------------ edit fields

CIndicatorEdit::CIndicatorEdit(QWidget* parent) : QLineEdit(parent) {}

bool CIndicatorEdit::Create(const QRect& rect, QWidget* parent, int id) {
  SYS_ASSERT(parent);
  setParent(parent);
  setObjectName(QString::number(id));
  GUI_SetStandardFont(this);
  QRect r = rect;
  // A field with a width sample is only as wide as that sample plus 8 px of margin, whatever width
  // the rectangle had; a field without one keeps the rectangle's width.
  if (const char* sample = WidthSample()) r.setWidth(GUI_GetTextExtent(parent, sample).width() + 8);
  setGeometry(r);
  show();
  return true;
}

void CIndicatorEdit::UpdateText(const QString& t) {
  // What the user is typing stays; a field that only holds the focus shows
  // the value as it is now (after an undo, say), ready to be typed over.
  if ((hasFocus() && isModified()) || text() == t) return;
  setText(t);
  if (hasFocus()) selectAll();
}

void CIndicatorEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    // Enter is used up here and never reaches QLineEdit.
    case Qt::Key_Enter: OnEnter(text()); return;
    case Qt::Key_Escape: OnEscape(); return;
    case Qt::Key_Backspace: break;
    default: {
      QString typed = event->text();
      // Only a printable character is checked. Keys that produce no text, such as the arrows, and
      // control characters go straight to the line edit.
      if (!typed.isEmpty() && typed[0].isPrint() && !IsValidChar(typed[0])) {
        WarningBeep();
        // A shortcut (Ctrl+A, say) is no character typed into the text.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) CharRefused();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

// The selection is made on a zero timer, so it runs after the focus event has been handled.
// end(true) then leaves the cursor at the end while keeping the whole text selected.
void CIndicatorEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  QTimer::singleShot(0, this, [this] {
    selectAll();
    end(true);
  });
}

CNumericIndicator::CNumericIndicator(QWidget* parent) : CIndicatorEdit(parent) {
  // Everything typed erased, the field starts over.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t.isEmpty()) spoiled_ = false;
  });
}

void CNumericIndicator::focusInEvent(QFocusEvent* event) {
  // Each new visit to the field starts with an unspoiled text.
  spoiled_ = false;
  CIndicatorEdit::focusInEvent(event);
}

void CNumericIndicator::RefuseCoord(const char* error) {
  spoiled_ = false;
  WarningBeep();
  Shell_Neighbours().designer->CoordRefused(error);
  // The next update of the status bar shows the object's value again,
  // selected to be typed over.
  setModified(false);
}

bool CNumericIndicator::IsValidChar(QChar c) const {
  if (c.isDigit()) return true;
  if (c == '-' && MinusAllowed()) {
    // Only as the first character: the field empty, or the selection from
    // 0 to the end.
    if (text().isEmpty()) return true;
    // IsValidChar sees the text as it was before the key, so a minus is accepted only where it
    // would replace the whole text or start an empty field.
    return hasSelectedText() && selectionStart() == 0 && selectedText().size() == text().size();
  }
  return false;
}

void CNumericIndicator::OnEnter(const QString& t) {
  std::string s = t.trimmed().toStdString();
  // errno is cleared first, so that an ERANGE left by an earlier call cannot make this parse look
  // out of range.
  errno = 0;
  char* end = nullptr;
  long long number = 0;
  bool ok = !s.empty();
  if (ok && Signed()) {
    number = std::strtoll(s.c_str(), &end, 10);
    // The whole string must be consumed and the value must fit an int. For example, "12a" stops at
    // 'a' and is refused.
    ok = errno == 0 && *end == '\0' && number >= INT_MIN && number <= INT_MAX;
  } else if (ok) {
    // strtoull would accept a leading minus and wrap the value around, so a minus is refused
    // before the parse.
    ok = s[0] != '-';
    unsigned long long u = std::strtoull(s.c_str(), &end, 10);
    ok = ok && errno == 0 && *end == '\0' && u <= UINT_MAX;
    number = static_cast<long long>(u);
  }
  IndicatorEditorView* editor = ForDesigner() ? nullptr : Indicator_EditorView();
  bool have_view = ForDesigner() ? Shell_Neighbours().designer->HasView() : editor != nullptr;
  // A designer field with no view does not show a message; it falls through to the plain beep.
  if (ForDesigner() && have_view && (spoiled_ || !ok)) {
    // Digits alone that do not fit are out of range; anything else (a sign
    // or a character refused on the way) is no number at all.
    const bool digits = !spoiled_ && !s.empty() && s.find_first_not_of("-0123456789") == std::string::npos &&
                        s.find('-', 1) == std::string::npos && s != "-";
    RefuseCoord(digits ? "Object coordinate out of range." : "Object coordinate must be a whole number.");
    return;
  }
  // Zero is refused in every field except the coordinates. Act returning false ends in the same
  // beep as the other refusals.
  if (!ok || (!ZeroAllowed() && number == 0) || !have_view || !Act(number)) {
    WarningBeep();
    return;
  }
  // Entered: the field follows the value from here on, and the view the
  // number acted on has the keys again.
  setModified(false);
  if (ForDesigner())
    Shell_Neighbours().designer->FocusView();
  else
    editor->TakeFocus();
}

void CNumericIndicator::OnEscape() {
  if (ForDesigner()) {
    // Back to the canvas unchanged: the field shows the object's value
    // again once it has lost the focus.
    Shell_Neighbours().designer->FocusView();
    return;
  }
  if (IndicatorEditorView* editor = Indicator_EditorView())
    editor->TakeFocus();
  else
    WarningBeep();
}

bool CLineIndicator::Act(long long number) {
  Indicator_EditorView()->GoToLine(static_cast<unsigned>(number - 1));
  return true;
}

bool CLineNumberIndicator::Act(long long number) {
  // The line number is passed on as it was typed, with no shift, because it is a program line
  // number rather than a 0-based line.
  Indicator_EditorView()->GoToLineNumber(static_cast<int>(number));
  return true;
}

bool CColumnIndicator::Act(long long number) {
  Indicator_EditorView()->GoToColumn(static_cast<unsigned>(number - 1));
  return true;
}

bool CCoordIndicator::Act(long long number) {
  // The value has been checked to fit an int, and index_ picks which coordinate is set: X, Y,
  // width or height.
  Shell_Neighbours().designer->SetCoord(static_cast<int>(number), index_);
  return true;
}

// ------------------------------------------------------------ combos

CIndicatorCombo::CIndicatorCombo(QWidget* parent) : QComboBox(parent) {}

bool CIndicatorCombo::Create(const QRect& rect, QWidget* parent, int id, int lines) {
  setParent(parent);
  setObjectName(QString::number(id));
  GUI_SetStandardFont(this);
  setGeometry(rect);
  // Passing 0 for `lines` keeps the combo box's default number of visible items.
  if (lines != 0) setMaxVisibleItems(lines);
  show();
  return true;
}

CHistoryCombo::CHistoryCombo(FindHistory* history, QWidget* parent) : CIndicatorCombo(parent), history_(history) {
  // Editable through a line edit of its own: setEditable(true) would also
  // make the drop-down list now, which the first look at the list makes
  // just the same.
  auto* edit = new QLineEdit(this);
  edit->setPalette(palette());
  setLineEdit(edit);
  // The combo box never inserts an entry by itself; entries come only from the history, through
  // Refill.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(15);
  // Keys reach the combo box or its edit field, whichever holds the focus.
  installEventFilter(this);
  lineEdit()->installEventFilter(this);
  Refill();
}

void CHistoryCombo::Refill() {
  // The typed text is restored only when the history is empty. Otherwise the first history entry
  // becomes the current text.
  QString keep = currentText();
  clear();
  if (history_ != nullptr)
    for (const std::string& t : history_->Texts()) addItem(GUI_WindowText(t));
  if (count() > 0)
    setCurrentIndex(0);
  else
    setEditText(keep);
}

void CHistoryCombo::OnEnter(const QString& text) {
  if (text.isEmpty()) {
    // An empty text is not searched for: the focus goes back to the view and the field beeps.
    OnEscape();
    WarningBeep();
    return;
  }
  IndicatorEditorView* editor = Indicator_EditorView();
  std::string bytes;
  // With a view, the view converts the text into its own file's bytes and reports any refusal
  // itself. Without a view, the text is converted to Latin-1, and only a failure there beeps.
  if (editor != nullptr ? !editor->TakeSearchText(text, &bytes) : !GUI_Latin1Text(text, &bytes)) {
    if (editor == nullptr) WarningBeep();
    return;
  }
  if (history_ != nullptr) {
    auto before = history_->Texts();
    history_->AddText(bytes.c_str());
    // The list is refilled only when adding actually changed the history. For example, re-entering
    // a text that is already at the front leaves the list and its selection as they are.
    if (history_->Texts() != before) Refill();
  }
  // Without a view, the text is still recorded in the history, but no search runs.
  if (editor == nullptr) {
    WarningBeep();
    return;
  }
  editor->TakeFocus();
  Execute(editor, bytes);
}

void CHistoryCombo::OnEscape() {
  if (IndicatorEditorView* editor = Indicator_EditorView())
    editor->TakeFocus();
  else
    WarningBeep();
}

bool CHistoryCombo::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed on both the combo box and its line edit, so Enter and Escape are
  // caught whichever one has the focus. Returning true keeps QComboBox from also handling them.
  if ((watched == lineEdit() || watched == this) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OnEnter(currentText());
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      OnEscape();
      return true;
    }
  }
  return CIndicatorCombo::eventFilter(watched, event);
}

void CFindCombo::Execute(IndicatorEditorView* view, const std::string& text) {
  SYS_ASSERT(view);
  view->FindForward(text);
}

// ------------------------------------------------------------ in-place editors

namespace {

// The in-place editors open now, one of the application's parts.
struct InPlaceEditors {
  CInPlaceEdit* edit = nullptr;
  CInPlaceEditCB* combo = nullptr;
};

// Null once the application is gone (a window may outlive it).
InPlaceEditors* OpenEditors() {
  FwApp* app = Fw_App();
  // Each application has one InPlaceEditors part, which holds at most one editor of each kind.
  return app != nullptr ? &app->Part<InPlaceEditors>() : nullptr;
}

}  // namespace

CInPlaceEdit* CInPlaceEdit::Current() {
  InPlaceEditors* open = OpenEditors();
  return open != nullptr ? open->edit : nullptr;
}

CInPlaceEditCB* CInPlaceEditCB::Current() {
  InPlaceEditors* open = OpenEditors();
  return open != nullptr ? open->combo : nullptr;
}

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent) {}

CInPlaceEdit* CInPlaceEdit::Create(const QString& text, const QRect& rect, QWidget* parent) {
  // Both kinds of editor are closed first, so only one in-place editor is open after this,
  // whichever kind it is.
  DestroyCurrent();
  CInPlaceEditCB::DestroyCurrent();
  auto* edit = new CInPlaceEdit(parent);
  edit->setObjectName(QString::number(ID_INPLACE_CONTROL));
  GUI_SetEditFont(edit);
  edit->setGeometry(rect);
  edit->setText(text);
  edit->show();
  edit->setFocus();
  edit->selectAll();
  // Without an application the editor is not registered, so Current will not find it.
  if (InPlaceEditors* open = OpenEditors()) open->edit = edit;
  return edit;
}

void CInPlaceEdit::DestroyCurrent() {
  // Deleting a null pointer does nothing. The destructor clears the registration, which is what
  // the assertion checks.
  delete Current();
  SYS_ASSERT(!Current());
}

bool CInPlaceEdit::GetCurrentText(QString* text) {
  CInPlaceEdit* edit = Current();
  if (edit == nullptr) {
    // With no editor open, the text is cleared and the call returns false.
    text->clear();
    return false;
  }
  *text = edit->text();
  return true;
}

CInPlaceEdit::~CInPlaceEdit() {
  if (InPlaceEditors* open = OpenEditors()) {
    if (open->edit != nullptr) SYS_ASSERT(open->edit == this);
    open->edit = nullptr;
  }
  // The parent is held in a QPointer because handling FW_MSG_INPLACE_ENDED may delete it;
  // BackToParent then receives null and does nothing.
  QPointer<QWidget> parent = parentWidget();
  // The focus is checked before the message is sent. The parent takes the focus back only if this
  // editor had it, or if nothing had it.
  const bool had_focus = GUI_FocusWithin(this);
  Fw_SendMessage(parent, FW_MSG_INPLACE_ENDED);
  if (had_focus) BackToParent(parent);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QPointer<QWidget> parent = parentWidget();
    // Enter does not close the editor itself; the parent is told the value was accepted and is
    // given the focus back.
    Fw_SendMessage(parent, FW_MSG_INPLACE_ACCEPTED);
    BackToParent(parent);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

CInPlaceEditCB::CInPlaceEditCB(QWidget* parent) : QComboBox(parent) {}

CInPlaceEditCB* CInPlaceEditCB::Create(const QString& text, const QRect& rect, QWidget* parent, bool editable,
                                       int lines) {
  CInPlaceEdit::DestroyCurrent();
  DestroyCurrent();
  auto* combo = new CInPlaceEditCB(parent);
  combo->setObjectName(QString::number(ID_INPLACE_CONTROL));
  GUI_SetEditFont(combo);
  combo->setEditable(editable);
  combo->setInsertPolicy(QComboBox::NoInsert);
  if (lines > 0) combo->setMaxVisibleItems(lines);
  combo->setGeometry(rect);
  if (editable)
    combo->setEditText(text);
  else
    combo->setCurrentIndex(combo->findText(text));
  combo->show();
  combo->setFocus();
  if (InPlaceEditors* open = OpenEditors()) open->combo = combo;
  return combo;
}

void CInPlaceEditCB::DestroyCurrent() {
  delete Current();
  SYS_ASSERT(!Current());
}

bool CInPlaceEditCB::GetCurrentText(QString* text, int* index) {
  CInPlaceEditCB* c = Current();
  if (c == nullptr) {
    text->clear();
    if (index != nullptr) *index = -1;
    return false;
  }
  *text = c->currentText();
  if (index != nullptr) {
    if (c->isEditable())
      *index = text->isEmpty() ? -1 : c->findText(*text, Qt::MatchExactly);
    else
      *index = c->currentIndex();
  }
  return true;
}

CInPlaceEditCB::~CInPlaceEditCB() {
  if (InPlaceEditors* open = OpenEditors()) {
    if (open->combo != nullptr) SYS_ASSERT(open->combo == this);
    open->combo = nullptr;
  }
  QPointer<QWidget> parent = parentWidget();
  const bool had_focus = GUI_FocusWithin(this);
  Fw_SendMessage(parent, FW_MSG_INPLACE_ENDED);
  if (had_focus) BackToParent(parent);
}

void CInPlaceEditCB::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QPointer<QWidget> parent = parentWidget();
    Fw_SendMessage(parent, FW_MSG_INPLACE_ACCEPTED);
    BackToParent(parent);
    return;
  }
  // Handling the key may delete the combo, so browsing_ is reset only while the combo still
  // exists.
  QPointer<CInPlaceEditCB> alive(this);
  browsing_ = true;
  QComboBox::keyPressEvent(event);
  if (alive) browsing_ = false;
}

void CInPlaceEditCB::wheelEvent(QWheelEvent* event) {
  QPointer<CInPlaceEditCB> alive(this);
  // A wheel turn counts as browsing in the same way as a key: the entry is selected but not yet
  // chosen.
  browsing_ = true;
  QComboBox::wheelEvent(event);
  if (alive) browsing_ = false;
}
