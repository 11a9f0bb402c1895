// The property grid: the properties of one dialog object as an indented
// two-column list ("Property", "Value") in a docking window that follows
// the designer. Rows are the items of DlgPropRows, drawn with the tree
// lines of the list views; a value is edited in place with the
// environment's in-place edit field or combo box (named constants) and
// committed by Enter through the in-place message; Delete restores a default; groups
// expand and collapse by their box, Space or the context menu; Enter on an
// unbounded array asks for a new member. Values inherited from a template
// or a default are drawn on light grey.
#pragma once

#include <span>

#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include "workbench/shell/controls/itemlistview.h"
#include "workbench/dialogs/editing/dlg_proprows.h"
#include "workbench/dialogs/view/dlgwinparts.h"

class CDlgEditDoc;
class QScrollBar;
class QWheelEvent;

class CDlgPropView : public FwHandlers<CDlgPropView, CItemListView>, public DlgGridWindow {
 public:
  explicit CDlgPropView(QWidget* parent = nullptr);
  ~CDlgPropView() override;

  static std::span<const FwCmdEntry<CDlgPropView>> Handlers();

  // Opens the grid's docking window through the application's registry of
  // windows; the grid (null without an application).
  static CDlgPropView* Open();
  // The grid while its window is open, else null.
  static CDlgPropView* Find();
  QDockWidget* Dock() const;
  static constexpr int kWidth = 476;
  static constexpr int kPropertyColumn = 160;

  // Shows the object (nothing when it is shown already).
  void SetObject(CDlgEditDoc* doc, DlgObject* obj) override;
  // Shows no object: the window stays, empty.
  void ShowNothing() override;
  // Repaints the values.
  void Refresh() override;
  // The object's property is made visible and, with `select`, selected.
  void ShowProperty(DlgObject* obj, const prop_def* def, bool select) override;
  // The object goes: the window closes when it shows it.
  void ObjectRemoved(DlgObject* obj) override;
  void ForgetDocument(CDlgEditDoc* doc) override;
  void TakeKeys() override;
  DlgPropRows& Rows() { return rows_; }
  DlgObject* Object() const override { return rows_.Object(); }
  int SelectedRow() const { return selected_; }
  void SelectRow(int row);
  // The window's title: the object's path and " Properties", or "Dialog
  // Object Properties".
  QString Title() const;

  // Geometry of rows (tests drive the grid through them): the rows lie
  // below the column headers and left of and above the scroll bars shown.
  int RowHeight() const { return row_height_; }
  QRect RowsArea() const;
  QHeaderView* Header() const { return header_; }
  QScrollBar* VerticalBar() const { return vbar_; }
  QScrollBar* HorizontalBar() const { return hbar_; }
  // The width of the Value column: the widest value, or the rest of the
  // client width.
  int ValueWidth() const { return value_width_; }
  QRect RowRect(int row) const;
  QRect ValueRect(int row) const;
  int RowAt(int y) const;
  // The live in-place editors (null when none).
  QLineEdit* EditBox() const { return edit_.data(); }
  QComboBox* ComboBox() const { return combo_.data(); }
  QMenu* OpenMenu() const { return menu_.data(); }

  // Editing.
  void BeginEdit(int row);
  void EndEdit();
  void ShowContextMenu(QPoint at);

  // Commands.
  void OnSave(int id);
  void OnUpdateSave(FwCmdUI& ui);
  // Save As and File Properties of the shown document: enabled while one
  // is shown.
  void OnUpdateFileCommand(FwCmdUI& ui);
  void OnUpdateFileProperties(FwCmdUI& ui);
  void OnUndo(int id);
  void OnUpdateUndo(FwCmdUI& ui);
  void OnFileProperties(int);
  void OnUpdateShown(FwCmdUI& ui);
  void OnPalette(int);
  void OnEdit(int);
  void OnUpdateEdit(FwCmdUI& ui);
  void OnRestore(int);
  void OnExpand(int);
  void OnUpdateExpand(FwCmdUI& ui);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void customEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void OnUpdateTimer() override;

 private:
  void Commit();
  void Retitle();
  bool OnGlyph(int row, int x) const;
  void RestoreRow(int row);
  void NewArrayMember(DlgPropContainer* group);
  void MeasureValues();
  void MeasureRow(int row);
  // The rows changed (a new object, a group opened or closed): every value
  // is measured again and the bars and columns fitted.
  void RowsChanged();
  // Places the headers and the scroll bars and fits the Value column.
  void Relayout();
  void EnsureVisible(int row);
  void MoveSelection(int row);
  int PageRows() const;

  DlgPropRows rows_;
  int selected_ = -1;
  int row_height_ = 0;
  int char_width_ = 0;
  int widest_ = 0;
  int value_width_ = 0;
  QHeaderView* header_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int held_key_ = 0;
  int context_row_ = -1;
  QPointer<QLineEdit> edit_;
  QPointer<QComboBox> combo_;
  QPointer<QMenu> menu_;
};

// The grid's docking window (the kind the registry of windows opens).
class CDlgPropFrame : public QDockWidget {
 public:
  explicit CDlgPropFrame(QWidget* parent = nullptr);
  CDlgPropView* View() const { return view_; }
  // Whether the bar has its place: the main frame's kept bar layout gave
  // it one, or it took its first width.
  bool Placed() const { return placed_; }
  void SetPlaced() { placed_ = true; }

 private:
  CDlgPropView* view_;
  bool placed_ = false;
};
