// Indicator and in-place controls: labels, edit fields and combo boxes in
// the standard font that bars and panes place into themselves; numeric
// fields that move the editor or set a designer object's coordinates; the
// find-history combo; one in-place edit and one in-place combo for editing
// a cell of a list (Enter sends the parent FW_MSG_INPLACE_ACCEPTED,
// destruction FW_MSG_INPLACE_ENDED).
#pragma once

#include <string>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "workbench/framework/fwcommandids.h"
#include "workbench/shell/neighbours.h"

class FindHistory;

// What the numeric and history controls need of the current editor view.
class IndicatorEditorView {
 public:
  virtual ~IndicatorEditorView() = default;
  virtual void GoToLine(unsigned line) = 0;          // 0-based
  virtual void GoToColumn(unsigned column) = 0;      // 0-based
  virtual void GoToLineNumber(int line_number) = 0;  // program line number
  // A search text as the view's bytes: false when its file cannot hold
  // it (the view says what it cannot hold).
  virtual bool TakeSearchText(const QString& text, std::string* bytes) = 0;
  // Searches forward for `text` (the view's bytes).
  virtual void FindForward(const std::string& text) = 0;
  virtual void TakeFocus() = 0;
};

// The editor view the fields act on: the first target of the application's
// command route that is one (the active window's view), or null.
IndicatorEditorView* Indicator_EditorView();

class CIndicatorLabel : public QLabel {
 public:
  // Sized to the text, placed at the rectangle's left edge and centred
  // vertically in it; the rectangle's right edge becomes the label's end
  // (its left + text width + half a character), where the caller places the
  // next control.
  bool Create(const char* text, QRect* rect, QWidget* parent, int id);
};

class CIndicatorEdit : public QLineEdit {
 public:
  explicit CIndicatorEdit(QWidget* parent = nullptr);
  bool Create(const QRect& rect, QWidget* parent, int id);
  // Sets the text unless the field holds text typed since it was last set
  // or entered, or shows it already.
  void UpdateText(const QString& text);

  virtual void OnEnter(const QString& text) { (void)text; }
  virtual void OnEscape() {}
  virtual bool IsValidChar(QChar c) const {
    (void)c;
    return true;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // The width sample of the numeric fields ("000000" or "0000").
  virtual const char* WidthSample() const { return nullptr; }
  // A typed character IsValidChar refused (after the beep).
  virtual void CharRefused() {}
};

// A numeric field: reads its number (unsigned or signed); a number that does
// not fit beeps.
class CNumericIndicator : public CIndicatorEdit {
 public:
  explicit CNumericIndicator(QWidget* parent = nullptr);
  void OnEnter(const QString& text) override;
  void OnEscape() override;
  bool IsValidChar(QChar c) const override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  // In a coordinate field a refused character spoils what is being typed:
  // Enter refuses it whole instead of taking the digits around it.
  void CharRefused() override { spoiled_ = ForDesigner(); }
  virtual bool Signed() const { return false; }
  virtual bool MinusAllowed() const { return false; }
  virtual bool ZeroAllowed() const { return false; }
  virtual bool ForDesigner() const { return false; }
  // Acts on the number; false beeps.
  virtual bool Act(long long number) = 0;
  const char* WidthSample() const override { return "0000"; }

 private:
  // A coordinate field refuses text that is no number it takes: the
  // designer shows why, and the field shows the object's value again.
  void RefuseCoord(const char* error);
  bool spoiled_ = false;
};

class CLineIndicator : public CNumericIndicator {
 protected:
  bool Act(long long number) override;
  const char* WidthSample() const override { return "000000"; }
};
class CLineNumberIndicator : public CLineIndicator {
 protected:
  bool Signed() const override { return true; }
  bool Act(long long number) override;
};
class CColumnIndicator : public CNumericIndicator {
 protected:
  bool Act(long long number) override;
};
class CCoordIndicator : public CNumericIndicator {
 public:
  explicit CCoordIndicator(DesignerCoord index) : index_(index) {}

 protected:
  bool Signed() const override { return true; }
  bool ZeroAllowed() const override { return true; }
  bool ForDesigner() const override { return true; }
  // A place may be negative; a size typed negative is the designer's to
  // refuse, with its reason.
  bool MinusAllowed() const override { return true; }
  bool Act(long long number) override;

 private:
  DesignerCoord index_;
};
class CCoordXIndicator : public CCoordIndicator {
 public:
  CCoordXIndicator() : CCoordIndicator(DESIGNER_COORD_X) {}
};
class CCoordYIndicator : public CCoordIndicator {
 public:
  CCoordYIndicator() : CCoordIndicator(DESIGNER_COORD_Y) {}
};
class CCoordWidthIndicator : public CCoordIndicator {
 public:
  CCoordWidthIndicator() : CCoordIndicator(DESIGNER_COORD_WIDTH) {}
};
class CCoordHeightIndicator : public CCoordIndicator {
 public:
  CCoordHeightIndicator() : CCoordIndicator(DESIGNER_COORD_HEIGHT) {}
};

class CIndicatorCombo : public QComboBox {
 public:
  explicit CIndicatorCombo(QWidget* parent = nullptr);
  bool Create(const QRect& rect, QWidget* parent, int id, int lines);
};

// An editable combo over a history list: Enter adds the text to the front
// and runs Execute on the current editor view with it. A text the view's
// file cannot hold is refused whole (the view says so) and kept out of the
// history.
class CHistoryCombo : public CIndicatorCombo {
 public:
  explicit CHistoryCombo(FindHistory* history, QWidget* parent = nullptr);
  void Refill();
  virtual void OnEnter(const QString& text);
  virtual void OnEscape();
  virtual void Execute(IndicatorEditorView* view, const std::string& text) = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FindHistory* history_;
};

class CFindCombo : public CHistoryCombo {
 public:
  using CHistoryCombo::CHistoryCombo;
  void Execute(IndicatorEditorView* view, const std::string& text) override;
};

// The in-place editors: at most one of each lives in the application (the
// open ones are one of its parts); creating either closes both live ones
// first. They show and give back the window's text: the caller takes it
// into its bytes by its own kind's step (workbench/base/wintext.h).

class CInPlaceEdit : public QLineEdit {
 public:
  static CInPlaceEdit* Create(const QString& text, const QRect& rect, QWidget* parent);
  static void DestroyCurrent();
  static bool GetCurrentText(QString* text);
  // The one open now, or null.
  static CInPlaceEdit* Current();
  ~CInPlaceEdit() override;

 protected:
  explicit CInPlaceEdit(QWidget* parent);
  void keyPressEvent(QKeyEvent* event) override;
};

class CInPlaceEditCB : public QComboBox {
 public:
  static CInPlaceEditCB* Create(const QString& text, const QRect& rect, QWidget* parent, bool editable, int lines);
  static void DestroyCurrent();
  // The text and the index: for an editable combo the exact match of the
  // text in the list (-1 for none or an empty text), else the selection.
  static bool GetCurrentText(QString* text, int* index);
  // The one open now, or null.
  static CInPlaceEditCB* Current();
  ~CInPlaceEditCB() override;
  // Whether the entry shown is changing by a key typed into the closed box
  // (the first letters of an entry's name, an arrow) or by the wheel: such
  // a change only selects the entry, which Enter takes; an entry picked
  // from the open list is chosen.
  bool Browsing() const { return browsing_; }

 protected:
  explicit CInPlaceEditCB(QWidget* parent);
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool browsing_ = false;
};
