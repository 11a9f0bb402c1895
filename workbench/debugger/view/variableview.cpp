/*
 * Builds and drives the Variables view: a toolbar with its Refresh button, a fixed header naming
 * the three columns, and a Canvas scroll area that hands its paint, mouse, context-menu and scroll
 * events to the view. The VariableRowList owns the rows and their selection, expansion and edit
 * state, and calls back through the VariableListHost methods here to repaint, rescroll or resize
 * the Value column. Row geometry is in viewport coordinates, shifted by the two scroll bars'
 * values. The rows are restored from the saved chain in the constructor and written back exactly
 * once, in OnLeaveDocument or else in the destructor.
 */
#include "workbench/debugger/view/variableview.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "workbench/debugger/view/variablesdoc.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/controls/indicator.h"

// The scrolled area that shows the rows; the view does its work.
class CVariableView::Canvas : public QAbstractScrollArea {
 public:
  // The canvas takes no focus, so keys reach the view's HandleKey; the viewport is not auto-filled
  // because PaintRows fills the exposed area itself.
  explicit Canvas(CVariableView* view) : QAbstractScrollArea(view), view_(view) {
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    view_->PaintRows(painter, event->rect());
  }
  // Focus is taken first so that later keys act on the row just clicked; only the left button
  // selects or toggles.
  void mousePressEvent(QMouseEvent* event) override {
    view_->setFocus();
    if (event->button() == Qt::LeftButton) view_->ClickAt(event->position().toPoint(), false);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) view_->ClickAt(event->position().toPoint(), true);
  }
  // The row under the pointer is selected before the menu opens; below the last row the menu gets
  // -1, and ContextMenu then disables both actions.
  void contextMenuEvent(QContextMenuEvent* event) override {
    view_->setFocus();
    const int row = view_->RowAt(event->pos().y());
    if (row >= 0) view_->rows_.SetSelectedRow(row);
    viewport()->update();
    view_->OpenContextMenu(row, event->pos());
  }
  // The in-place edit sits at fixed viewport coordinates, so any scroll cancels it; the header is
  // offset by the horizontal value so its titles stay over their columns.
  void scrollContentsBy(int dx, int dy) override {
    view_->CancelEdit();
    view_->header_->setOffset(horizontalScrollBar()->value());
    QAbstractScrollArea::scrollContentsBy(dx, dy);
  }

 private:
  CVariableView* view_;
};

CVariableView::CVariableView(FwDocument* doc, VariableTarget& target, VariableChain& saved, QWidget* parent)
    : CItemListView(doc, parent), saved_(saved), rows_(target, *this) {
  header_model_ = new QStandardItemModel(0, 3, this);
  header_model_->setHorizontalHeaderLabels({"Name", "Type", "Value"});
  header_ = new QHeaderView(Qt::Horizontal, this);
  header_->setModel(header_model_);
  header_->setSectionResizeMode(QHeaderView::Fixed);
  header_->setStretchLastSection(false);
  // Only the Name and Type sections are set here; ValueWidthChanged sizes the Value section.
  header_->resizeSection(0, VARVIEW_NAME_WIDTH);
  header_->resizeSection(1, VARVIEW_TYPE_WIDTH);
  header_->setFocusPolicy(Qt::NoFocus);
  // One line of text high: as a scroll area of its own a header view would
  // ask a layout for room for two scroll bars.
  header_->setFixedHeight(header_->sizeHint().height());
  canvas_ = new Canvas(this);
  const QFont font = GUI_SetEditFont(canvas_);
  const QFontMetrics metrics(font);
  // Four pixels above the font's line height leave room for the 2-pixel inset PaintRows gives each
  // cell on every side; a 13-pixel font with no leading gives 17-pixel rows.
  row_height_ = metrics.height() + metrics.leading() + 4;
  avg_char_width_ = metrics.averageCharWidth();
  // The bar above the list: its Refresh button is the window's own, so it
  // asks this window's frame (active or not) for its state and command.
  // The main frame's idle update finds the frame by the bar's place.
  auto* bar = new QToolBar(this);
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* refresh = new QAction("Refresh", this);
  refresh->setData(ID_VARIABLES_REFRESH);
  // Without an application the action still works but has no status tip.
  if (FwApp* app = Fw_App()) {
    Variables_AddCommandRows();
    if (const FwCommandRow* row = app->Commands().Row(ID_VARIABLES_REFRESH)) refresh->setStatusTip(row->prompt);
  }
  // The frame's update handler is asked first, and the command is sent only when it handled the
  // query and reported the command enabled; otherwise the click does nothing.
  connect(refresh, &QAction::triggered, this, [this] {
    FwChildFrame* frame = Frame();
    FwCmdUI ui;
    ui.id = ID_VARIABLES_REFRESH;
    if (frame && frame->OnUpdateCommand(ui) && ui.enabled) frame->OnCommand(ID_VARIABLES_REFRESH);
  });
  bar->addAction(refresh);
  refresh_ = qobject_cast<QToolButton*>(bar->widgetForAction(refresh));
  refresh_->setObjectName(QString::number(ID_VARIABLES_REFRESH));
  refresh_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(header_);
  layout->addWidget(canvas_, 1);
  setFocusPolicy(Qt::StrongFocus);

  // The list gets the viewport width and average character width before the saved rows come back,
  // and the scroll ranges are then computed from the restored row count.
  rows_.SetGeometry(canvas_->viewport()->width(), avg_char_width_);
  rows_.RestoreRows(saved_);
  UpdateScrollRanges();
}

CVariableView::~CVariableView() {
  // Skipped when OnLeaveDocument already saved the rows, so they are written back once.
  if (!rows_saved_) rows_.SaveRows(saved_);
}

void CVariableView::OnLeaveDocument() {
  // Closing ends editing; the rows wait in the saved chain, expansion and all.
  rows_.SaveRows(saved_);
  rows_saved_ = true;
}

QWidget* CVariableView::RowsWidget() const { return canvas_->viewport(); }

// Scroll ranges and the whole viewport are refreshed whether or not the list's refresh succeeded;
// its result is passed through.
bool CVariableView::RefreshAll() {
  const bool ok = rows_.Refresh(true);
  UpdateScrollRanges();
  canvas_->viewport()->update();
  return ok;
}

// ---- geometry ----

QRect CVariableView::RowRect(int row) const {
  // x and y subtract the scroll values; with 17-pixel rows and the vertical bar at 34, row 3
  // starts at y 17. The width is the three columns' total, or more when the viewport reaches
  // further right.
  const int x = -canvas_->horizontalScrollBar()->value();
  const int y = row * row_height_ - canvas_->verticalScrollBar()->value();
  const int width =
      std::max(VARVIEW_NAME_WIDTH + VARVIEW_TYPE_WIDTH + rows_.ValueWidth(), canvas_->viewport()->width() - x);
  return QRect(x, y, width, row_height_);
}

int CVariableView::RowAt(int y) const {
  // With the bar at 34 and 17-pixel rows, y 20 gives (20+34)/17 = 3; negative y or a row past the
  // last gives -1.
  const int row = (y + canvas_->verticalScrollBar()->value()) / row_height_;
  return y < 0 || row >= rows_.GetItemCount() ? -1 : row;
}

bool CVariableView::OnBoxArea(int row, int x) const {
  const int depth = rows_.GetRowVariable(row)->CountChildren();
  const int content_x = x + canvas_->horizontalScrollBar()->value();
  // The box area runs from the content's left edge to VARVIEW_LEVEL_INDENT times the row's
  // CountChildren() plus VARVIEW_BOX_MARGIN, the same offset where PaintRows starts the name text.
  return content_x >= 0 && content_x < VARVIEW_LEVEL_INDENT * depth + VARVIEW_BOX_MARGIN;
}

void CVariableView::UpdateScrollRanges() {
  QWidget* port = canvas_->viewport();
  QScrollBar* vertical = canvas_->verticalScrollBar();
  vertical->setSingleStep(row_height_);
  // A page is the viewport less one row but never under one row; 10 rows of 17 pixels in a
  // 100-pixel viewport give a range of 0 to 70 and a page of 83.
  vertical->setPageStep(std::max(row_height_, port->height() - row_height_));
  vertical->setRange(0, std::max(0, rows_.GetItemCount() * row_height_ - port->height()));
  QScrollBar* horizontal = canvas_->horizontalScrollBar();
  const int total = VARVIEW_NAME_WIDTH + VARVIEW_TYPE_WIDTH + rows_.ValueWidth();
  horizontal->setPageStep(port->width());
  horizontal->setRange(0, std::max(0, total - port->width()));
}

// ---- VariableListHost ----

int CVariableView::MeasureText(const std::string& text) {
  // Measured with the canvas font and the same GUI_WindowText conversion PaintRows draws with, so
  // widths match the painted text.
  return QFontMetrics(canvas_->font()).horizontalAdvance(GUI_WindowText(text));
}

void CVariableView::RowsChanged() {
  UpdateScrollRanges();
  canvas_->viewport()->update();
}

void CVariableView::RedrawRow(int row) {
  // A row of -1 is ignored, so callers may pass a selection that was empty.
  if (row >= 0) canvas_->viewport()->update(RowRect(row));
}

// Scrolls the least needed: a row above the top becomes the top row, a row below the bottom
// becomes the bottom one; row 10 at 17 pixels in a 100-pixel viewport scrolled to 0 moves the bar
// to 87.
void CVariableView::EnsureVisible(int row) {
  if (row < 0) return;
  QScrollBar* vertical = canvas_->verticalScrollBar();
  const int top = row * row_height_;
  const int height = canvas_->viewport()->height();
  if (top < vertical->value())
    vertical->setValue(top);
  else if (top + row_height_ > vertical->value() + height)
    vertical->setValue(top + row_height_ - height);
}

void CVariableView::DestroyEditControl() {
  // Only the current in-place edit whose parent is this view is destroyed, leaving another
  // window's edit open.
  if (CInPlaceEdit::Current() && CInPlaceEdit::Current()->parentWidget() == this) CInPlaceEdit::DestroyCurrent();
}

void CVariableView::ValueWidthChanged(int width) {
  // The Value header section follows the list's value width, so titles and painted columns line
  // up.
  header_->resizeSection(2, width);
  UpdateScrollRanges();
  canvas_->viewport()->update();
}

void CVariableView::OnUpdateTimer() {
  // Passes the current viewport width to the list before it applies its value column width.
  rows_.SetGeometry(canvas_->viewport()->width(), avg_char_width_);
  rows_.ApplyValueWidth();
}

// ---- painting ----

void CVariableView::PaintRows(QPainter& painter, const QRect& exposed) {
  painter.fillRect(exposed, Qt::white);
  const int count = rows_.GetItemCount();
  // Painting starts at the first row touching the exposed area and stops at the first row whose
  // top is below it.
  const int first = std::max(0, RowAt(exposed.top()));
  const int selected = rows_.SelectedRow();
  const int port_right = canvas_->viewport()->width();
  const int widths[3] = {VARVIEW_NAME_WIDTH, VARVIEW_TYPE_WIDTH, rows_.ValueWidth()};
  painter.setFont(canvas_->font());
  for (int row = first; row < count; ++row) {
    const QRect bounds = RowRect(row);
    if (bounds.top() > exposed.bottom()) break;
    Variable* var = rows_.GetRowVariable(row);
    const bool is_selected = row == selected;
    QColor text_colour = Qt::black;
    // A selected cell is XOR-inverted with white after drawing, so its changed colour is picked
    // for the result: 0x008080 inverts to 0xFF7F7F, a red, while black text inverts to white.
    if (var->TestFlag(Variable_CHANGED)) text_colour = QColor(is_selected ? VARVIEW_CHANGED_SEL : VARVIEW_CHANGED);
    int left = bounds.left();
    for (int column = 0; column < 3; ++column) {
      int right = left + widths[column];
      // The Value cell is widened to the viewport's right edge so no strip is left unpainted.
      if (column == 2) right = std::max(right, port_right);  // the last column reaches the edge
      const QRect cell(left, bounds.top(), right - left, bounds.height());
      painter.fillRect(cell, Qt::white);
      painter.setPen(QColor(VARVIEW_GRID));
      painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
      // Every cell gets a bottom grid line; only Name and Type get a right one.
      if (column < 2) painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
      const QRect inner = cell.adjusted(2, 2, -2, -2);
      if (column == 0) {
        PaintNameCell(painter, inner, var, is_selected);
        // The dotted focus rectangle is drawn only on the selected row's Name cell and only while
        // the view has focus.
        if (is_selected && hasFocus()) {
          painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
          painter.drawRect(inner.adjusted(0, 0, -1, -1));
        }
      }
      if (column > 0) {
        painter.setPen(text_colour);
        const std::string text = column == 1 ? var->GetTypeName() : var->GetValueText();
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GUI_WindowText(text));
      }
      if (column == 0) {
        painter.setPen(text_colour);
        const int depth = var->CountChildren();
        QRect name = inner;
        // The name text starts past the tree's indent and box, the same span OnBoxArea treats as
        // the box area, so a click on the text does not toggle.
        name.setLeft(inner.left() + VARVIEW_LEVEL_INDENT * depth + VARVIEW_BOX_MARGIN);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GUI_WindowText(var->GetName()));
      }
      if (is_selected) {
        // Inverted, cell by cell.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(cell, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
      left = right;
    }
  }
  ScheduleUpdate();
}

void CVariableView::PaintNameCell(QPainter& painter, const QRect& cell, Variable* var, bool selected) {
  (void)selected;
  // The tree drawer uses the item list's constants, so they must equal the ones OnBoxArea and
  // PaintRows use for indents.
  static_assert(VARVIEW_LEVEL_INDENT == ITEMLIST_LEVEL_INDENT && VARVIEW_BOX_MARGIN == ITEMLIST_BOX_MARGIN &&
                VARVIEW_BOX_SIZE == ITEMLIST_BOX_SIZE && VARVIEW_TREE == ITEMLIST_TREE);
  ItemTreeRow row;
  row.depth = var->CountChildren();
  row.ancestor_goes_on = [this, var, depth = row.depth](int level) {
    return rows_.HasLaterSibling(var->GetChild(depth - level));
  };
  row.later_sibling = rows_.HasLaterSibling(var);
  row.has_children = var->IsContainer();
  row.expanded = var->TestFlag(Variable_EXPANDED);
  ItemList_PaintTree(painter, cell, row, 2);
  // The pen goes back to black for the text drawn after the tree.
  painter.setPen(Qt::black);
}

// ---- input ----

void CVariableView::ClickAt(const QPoint& pos, bool double_click) {
  // Any edit is cancelled first; a click below the last row leaves the selection as it was.
  rows_.CancelEdit();
  const int row = RowAt(pos.y());
  if (row < 0) return;
  const int before = rows_.SelectedRow();
  rows_.SetSelectedRow(row);
  if (before != row) {
    RedrawRow(before);
    RedrawRow(row);
  }
  const bool on_box = OnBoxArea(row, pos.x());
  // Qt sends a press before a double click, so a double click on the box toggles once, on the
  // press, and a double click elsewhere edits.
  if (!double_click && on_box)
    rows_.ToggleRow(row);
  else if (double_click && !on_box)
    BeginEdit(row);
}

void CVariableView::BeginEdit(int row) {
  // The list decides whether the row can be edited; the control covers the Value cell clipped to
  // the viewport, mapped into view coordinates because the view is its parent.
  if (!rows_.BeginEdit(row)) return;
  QRect cell = RowRect(row);
  cell.setLeft(cell.left() + VARVIEW_NAME_WIDTH + VARVIEW_TYPE_WIDTH);
  cell.setWidth(rows_.ValueWidth());
  cell = cell.intersected(canvas_->viewport()->rect());
  const QRect in_view(canvas_->viewport()->mapTo(this, cell.topLeft()), cell.size());
  CInPlaceEdit::Create(GUI_WindowText(rows_.GetRowVariable(row)->GetValueText()), in_view, this);
}

void CVariableView::EndEdit() {
  QString text;
  // With no current edit control nothing is taken; the text goes to the list converted by
  // GUI_Chars.
  if (!CInPlaceEdit::GetCurrentText(&text)) return;
  rows_.EndEditTyped(GUI_Chars(text));
}

void CVariableView::customEvent(QEvent* event) {
  // edit_pending_ drops further accepted messages until the queued EndEdit has run.
  if (static_cast<int>(event->type()) == FW_MSG_INPLACE_ACCEPTED && !edit_pending_) {
    // The control sent this from its own key handler: take its text once
    // that handler has returned, then destroy it.
    edit_pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          edit_pending_ = false;
          EndEdit();
        },
        Qt::QueuedConnection);
    return;
  }
  // Every other event goes to the base view.
  CItemListView::customEvent(event);
}

bool CVariableView::HandleKey(QKeyEvent* event) {
  const int key = event->key();
  const int selected = rows_.SelectedRow();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter and Space are always consumed; keys_ lets a held key act only once.
    if (keys_.Accept(key) && selected >= 0) BeginEdit(selected);
    return true;
  }
  if (key == Qt::Key_Space) {
    if (keys_.Accept(key) && selected >= 0) rows_.ToggleRow(selected);
    return true;
  }
  // Any other key resets the guard.
  keys_.OtherKey();
  const int count = rows_.GetItemCount();
  // A page is the visible rows less one, at least one: a 100-pixel viewport with 17-pixel rows
  // gives 4.
  const int page = std::max(1, canvas_->viewport()->height() / row_height_ - 1);
  int target = -1;
  switch (key) {
    // With no selection (-1), Up and Down both land on row 0 and Page Up is clamped to 0.
    case Qt::Key_Up: target = selected < 0 ? 0 : selected - 1; break;
    case Qt::Key_Down: target = selected + 1; break;
    case Qt::Key_PageUp: target = selected - page; break;
    case Qt::Key_PageDown: target = selected + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    // Unhandled keys return false so keyPressEvent passes them to the base view.
    default: return false;
  }
  // In an empty list the navigation keys are consumed and do nothing.
  if (count == 0) return true;
  target = std::clamp(target, 0, count - 1);
  rows_.CancelEdit();
  rows_.SetSelectedRow(target);
  RedrawRow(selected);
  RedrawRow(target);
  EnsureVisible(target);
  return true;
}

std::unique_ptr<QMenu> CVariableView::ContextMenu(int row) {
  auto menu = std::make_unique<QMenu>(this);
  // A row out of range gives no variable, and both actions are disabled.
  Variable* var = row >= 0 && row < rows_.GetItemCount() ? rows_.GetRowVariable(row) : nullptr;
  QAction* edit = menu->addAction("&Edit\tEnter");
  // Only scalars, not containers, can be edited.
  edit->setEnabled(var && !var->IsContainer());
  const bool expanded = var && var->TestFlag(Variable_EXPANDED);
  QAction* expand = menu->addAction(expanded ? "Collaps&e\tSpace" : "&Expand\tSpace");
  expand->setEnabled(var && var->IsContainer());
  // The row is looked up again when the action runs: the menu's own event
  // loop may have changed the rows.
  const Variable* chosen = var;
  connect(edit, &QAction::triggered, this, [this, chosen] {
    const int at = rows_.FindRow(chosen);
    if (at >= 0) BeginEdit(at);
  });
  connect(expand, &QAction::triggered, this, [this, chosen] {
    const int at = rows_.FindRow(chosen);
    if (at >= 0) rows_.ToggleRow(at);
  });
  return menu;
}

// exec blocks until the menu closes; the menu is deleted when the pointer goes out of scope.
void CVariableView::OpenContextMenu(int row, const QPoint& pos) {
  rows_.CancelEdit();
  std::unique_ptr<QMenu> menu = ContextMenu(row);
  menu->exec(canvas_->viewport()->mapToGlobal(pos));
}

void CVariableView::OpenContextMenuByKey() {
  const int row = rows_.SelectedRow();
  QPoint pos(5, 5);
  if (row >= 0) {
    const QRect bounds = RowRect(row);
    const int depth = rows_.GetRowVariable(row)->CountChildren();
    const int name_left = bounds.left() + VARVIEW_LEVEL_INDENT * depth + VARVIEW_BOX_MARGIN;
    // The point lies halfway between the name text's left edge and the Name column's right edge,
    // at the row's vertical centre.
    pos = QPoint((name_left + bounds.left() + VARVIEW_NAME_WIDTH) / 2, bounds.center().y());
  }
  OpenContextMenu(row, pos);
}

void CVariableView::keyPressEvent(QKeyEvent* event) {
  const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Shift+F10 counts only with Ctrl and Alt released; other modifiers are ignored.
  if ((event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) || event->key() == Qt::Key_Menu) {
    keys_.OtherKey();
    OpenContextMenuByKey();
    return;
  }
  if (!HandleKey(event)) CItemListView::keyPressEvent(event);
}

void CVariableView::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat releases are skipped so the guard sees only the real release.
  if (!event->isAutoRepeat()) keys_.KeyUp(event->key());
  CItemListView::keyReleaseEvent(event);
}

void CVariableView::focusOutEvent(QFocusEvent* event) {
  // The guard is told focus went, since the key's release will not arrive here.
  keys_.FocusLost();
  CItemListView::focusOutEvent(event);
}

void CVariableView::resizeEvent(QResizeEvent* event) {
  CItemListView::resizeEvent(event);
  // A resize cancels the edit, whose control sits at fixed coordinates, and recomputes the scroll
  // ranges.
  rows_.CancelEdit();
  UpdateScrollRanges();
  ScheduleUpdate();
}
