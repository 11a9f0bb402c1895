// The text view of the environment: paints an EditorModel (margin markers,
// coloured runs, half-bright, inverse, underline, line-draw glyphs, the wrap
// glyph, the caret) and turns keys, characters, the mouse, scroll bars and
// commands into model calls. Views of one document tell each other of
// changes with the hints 0 (range), 1 (all), 2 (margins) and 3 (drop the
// selection); two panes of one frame mirror their horizontal scrolling.
#pragma once

#include <array>

#include <QBasicTimer>
#include <QFont>
#include <QRawFont>
#include <QPointer>

#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/editshared.h"
#include "workbench/editor/editmodel.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwview.h"
#include "workbench/shell/controls/indicator.h"

class CEditorDoc;
class FwSplitBox;
class QScrollBar;

class CEditorView : public FwHandlers<CEditorView, FwView>,
                    public EditorHost,
                    public IndicatorEditorView,
                    public EditorDialogView {
 public:
  // shared: what the editor windows of the application share (null: none;
  // no Find text is kept, no history and no keyword help).
  // doc_slots: the operations the view asks of its document (null: the
  // document's own, which must be an editor document).
  explicit CEditorView(FwDocument* doc, QWidget* parent = nullptr, EditorShared* shared = nullptr,
                       EditDocSlots* doc_slots = nullptr);
  ~CEditorView() override;

  EditorModel& Model() { return model_; }
  EditDocSlots* Slots() const { return slots_; }
  // What the view shares with the other views and the search dialogs of
  // its application (null: none).
  EditorShared* Shared() const { return shared_; }
  CEditorDoc* EditorDoc() const;
  // The editor view commands go to: the first of the application's command
  // route (the active window's view), or null.
  static CEditorView* LastFocused();
  // What the Find, Replace and Line Draw dialogs work on.
  EditorModel& DialogModel() override { return model_; }
  EditorShared* DialogShared() const override { return shared_; }
  QWidget* DialogWidget() override { return this; }

  // The other pane of the frame's splitter showing the same document.
  CEditorView* Sibling() const;
  // The text area's left edge and the cell of a visible row and column.
  QRect CellRect(uint32_t screen_row, uint32_t screen_col) const;
  int CharWidth() const { return model_.CharWidth(); }
  int LineHeight() const { return model_.LineHeight(); }
  QScrollBar* VerticalBar() const { return vbar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }
  // Line wrap on or off in both panes.
  void SetLineWrap(bool on);
  // The editor font: its advance rounded to whole pixels is the cell width,
  // and every character is painted at its own cell.
  void SetEditFont(const QFont& font);
  const QFont& EditFont() const { return font_; }
  // 80 columns by 25 rows of the editor font.
  QSize sizeHint() const override;

  void OnUpdate(const FwUpdate& change) override;
  void OnInitialUpdate() override;
  void OnRowsChanged() override;
  // The split box above the vertical scroll bar (shown while the frame
  // offers a split).
  FwSplitBox* SplitBox() const { return split_box_; }
  static std::span<const FwCmdEntry<CEditorView>> Handlers();

  // EditorHost.
  void Beep() override;
  void Status(int kind, const std::string& text) override;
  void Repaint(FwUpdateKind kind, bool local) override;
  std::u32string FindText() override;
  void AddFindHistory(const std::string& text) override;
  void CaretChanged() override;
  void Scrolled() override;

  // IndicatorEditorView.
  void GoToLine(unsigned line) override;
  void GoToColumn(unsigned column) override;
  void GoToLineNumber(int line_number) override;
  bool TakeSearchText(const QString& text, std::string* bytes) override;
  void FindForward(const std::string& text) override;
  void TakeFocus() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  static const FwCmdEntry<CEditorView> kMap[];
  void OnEditCommand(int id);
  void OnUpdateEditCommand(FwCmdUI& ui);
  void OnViewCommand(int id);
  void OnUpdateViewCommand(FwCmdUI& ui);
  // The steps of the view commands.
  // Ends the open undo action and opens one of the editor's dialogs.
  template <class Dialog>
  void OpenEditorDialog(Dialog* (*open)(EditorDialogView* view));
  void FindNextFromView();
  void FocusLineField();
  void CompileProgram();
  void ToggleBreakpoint();
  // Run to cursor runs after the current message, as a posted message would.
  void PostRunToCursor();
  void RunToCursor();
  void ToggleAutoScroll();
  void EditFileProperties();
  void OnUpdatePanes(FwCmdUI& ui);
  void OnPrintCommand(int id);

  void Layout();
  void SyncScrollBars();
  void PointToRowCol(QPoint pos, uint32_t* row, uint32_t* col, bool* in_margin) const;
  void ShowContextMenu(QPoint global);
  // The steps of paintEvent. The area outside the text (under the scroll
  // bars and the corner between them) and the text's background; false
  // when nothing of the text is to be painted.
  bool PaintBackground(QPainter& p, const QRect& area, int text_right, int text_bottom);
  // One row of the text at `top`; false past the text.
  bool PaintTextRow(QPainter& p, uint32_t row, int top, int ascent);
  void PaintRun(QPainter& p, const EditorRun& run, int x, int top, int ascent);
  // A bent arrow in the wrap column: down from the top, then left.
  void PaintWrapGlyph(QPainter& p, int x, int top);
  // The caret, drawn inverted.
  void PaintCaret(QPainter& p);
  void PaintMarkers(QPainter& p, uint32_t markers, int top);
  // A run of characters from x on, each at its own cell, in the pen's colour.
  void PaintChars(QPainter& p, int x, int baseline, const std::string& text);

  EditDocSlots* slots_;
  EditorShared* shared_;
  EditorModel model_;
  QScrollBar* vbar_;
  QScrollBar* hbar_;
  FwSplitBox* split_box_;
  QFont font_;
  // The font's glyph of each byte (0 where the font has none: such a
  // character is drawn as text, through the fonts that stand in for it).
  QRawFont raw_font_;
  std::array<quint32, 256> glyphs_{};
  QBasicTimer drag_timer_;
  QPoint last_point_;
  bool dragging_ = false;
  bool syncing_ = false;
};

// What a document template makes its editor views with: each is handed
// `shared` (Editor_Shared of the template's application).
FwDocTemplate::ViewFactory Editor_ViewFactory(EditorShared& shared);
