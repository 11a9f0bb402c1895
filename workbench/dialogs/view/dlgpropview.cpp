/*
 * Shows and edits the properties of one dialog object in a grid drawn by hand. The rows come from
 * rows_; paintEvent draws them under a separate header, and Relayout sizes the Value column and
 * places the two scroll bars. A double click, Enter or the Edit command asks rows_ how the row is
 * edited and opens an in-place line edit or combo box over the Value cell. The InPlaceKeys filter
 * posts Enter and Escape back as messages, which customEvent turns into Commit or EndEdit. A
 * change of rows, size or scroll position ends an open edit first, and the Handlers table sends
 * save, undo, file properties and palette commands to the shown object's document.
 */
#include "workbench/dialogs/view/dlgpropview.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "workbench/base/shellsink.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/framework/fwwindowkind.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/fwmessage.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/controls/indicator.h"

namespace {

// Colours of the rows.
constexpr unsigned kGridLine = 0xC0C0C0;   // cell edges
// paintEvent fills a non-container row's Value cell with this grey when GetStrValue reports a
// nonzero mark for it.
constexpr unsigned kInherited = 0xC0C0C0;  // a value not set on the object
// The tree's cell inside the Property column's cell, as in the Variables
// view.
constexpr int kCellInset = 2;
// The row height over the text height.
constexpr int kRowExtra = 4;
// The padding of a value in the column width: twice the average character
// and 8 pixels.
constexpr int kValuePad = 8;
// kTextInset is the gap left of the value text. kMenuInset is where a keyboard-opened context menu
// appears when no row is selected.
constexpr int kTextInset = 2;
constexpr int kMenuInset = 5;

// The Create New Array Member dialog; true with the index on OK.
bool AskIndex(QWidget* parent, int32_t proposed, int32_t* index) {
  // Runs modally. It returns false on Cancel or when the text does not parse as an int (an empty
  // field, a lone "-"), and leaves *index untouched in both cases.
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("CreateNewArrayMember"));
  dlg.setWindowTitle(QStringLiteral("Create New Array Member"));
  auto* edit = new QLineEdit(QString::number(proposed), &dlg);
  edit->setObjectName(QStringLiteral("Index"));
  // The validator has no range, so any int is allowed; toInt below still rejects text that is
  // accepted only as intermediate input.
  edit->setValidator(new QIntValidator(&dlg));
  auto* label = new QLabel(QStringLiteral("&Index:"), &dlg);
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dlg);
  auto* form = new QFormLayout;
  form->addRow(label, edit);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dlg.exec() != QDialog::Accepted) return false;
  bool ok = false;
  const int v = edit->text().toInt(&ok);
  if (!ok) return false;
  *index = v;
  return true;
}

// The in-place editors tell the grid of Enter and Escape.
class InPlaceKeys : public QObject {
 public:
  // Parented to the grid, so each filter is deleted with the grid rather than with its editor.
  explicit InPlaceKeys(QWidget* grid) : QObject(grid), grid_(grid) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Keys typed into an open editor are the editor's: none of them is a
    // shortcut of the windows around it (Ctrl+A selects the text, not
    // every object of the dialog).
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt deliver the key to the editor as an ordinary key press
      // instead of firing a shortcut.
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // The message is posted, not sent, so the grid commits and destroys the editor only after
        // this key event has returned.
        Fw_PostMessage(grid_, FW_MSG_INPLACE_ACCEPTED);
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        Fw_PostMessage(grid_, FW_MSG_INPLACE_ENDED);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* grid_;
};

}  // namespace

// Each entry maps a range of command ids to a handler and an update handler. Undo and Redo share
// one range and OnUndo tells them apart by id; Save and Save As share OnSave the same way.
std::span<const FwCmdEntry<CDlgPropView>> CDlgPropView::Handlers() {
  using V = CDlgPropView;
  static const FwCmdEntry<V> table[] = {
      {ID_FILE_SAVE, ID_FILE_SAVE, &V::OnSave, &V::OnUpdateSave},
      {ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, &V::OnSave, &V::OnUpdateFileCommand},
      {ID_EDIT_UNDO, ID_EDIT_REDO, &V::OnUndo, &V::OnUpdateUndo},
      {ID_FILE_PROPERTIES, ID_FILE_PROPERTIES, &V::OnFileProperties, &V::OnUpdateFileProperties},
      {ID_DLG_PALETTE, ID_DLG_PALETTE, &V::OnPalette, &V::OnUpdateShown},
      {ID_PROP_EDIT, ID_PROP_EDIT, &V::OnEdit, &V::OnUpdateEdit},
      {ID_PROP_RESTORE, ID_PROP_RESTORE, &V::OnRestore, &V::OnUpdateEdit},
      {ID_PROP_EXPAND, ID_PROP_EXPAND, &V::OnExpand, &V::OnUpdateExpand},
  };
  return table;
}

// The header is a standalone QHeaderView over an empty two-column model and only draws the
// captions. The rows themselves are painted by paintEvent.
CDlgPropView::CDlgPropView(QWidget* parent) : FwHandlers<CDlgPropView, CItemListView>(nullptr, parent) {
  Fw_RegisterMessages();
  setObjectName(QStringLiteral("DlgPropertyGrid"));
  // The rows are in the editor font, as the in-place editors are.
  const QFontMetrics fm(GUI_SetEditFont(this));
  // The average character width is the horizontal scroll step and part of a value's padding. The
  // row height is, for example, 13 (height) + 0 (leading) + 4 = 17 pixels.
  char_width_ = fm.averageCharWidth();
  row_height_ = fm.height() + std::max(0, fm.leading()) + kRowExtra;
  auto* model = new QStandardItemModel(0, 2, this);
  model->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  header_ = new QHeaderView(Qt::Horizontal, this);
  header_->setModel(model);
  // Fixed sections: the user cannot drag the columns, and Relayout sets the Value width itself.
  header_->setSectionResizeMode(QHeaderView::Fixed);
  header_->setStretchLastSection(false);
  header_->resizeSection(0, kPropertyColumn);
  header_->setFocusPolicy(Qt::NoFocus);
  GUI_SetStandardFont(header_);
  // A fixed header height keeps the top of RowsArea stable.
  header_->setFixedHeight(header_->sizeHint().height());
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  // The bars stay hidden until Relayout finds the rows or values overflow.
  vbar_->hide();
  hbar_->hide();
  // A scroll ends editing, as a click does.
  for (QScrollBar* bar : {vbar_, hbar_})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      EndEdit();
      // The header's offset follows the horizontal bar so the captions stay over their columns.
      header_->setOffset(hbar_->value());
      update();
    });
  // The header plus two rows.
  setMinimumHeight(header_->height() + row_height_ * 2);
  Relayout();
}

CDlgPropView::~CDlgPropView() {
  // The editor goes before the rows it was editing are cleared.
  EndEdit();
  rows_.Clear();
}

CDlgPropFrame::CDlgPropFrame(QWidget* parent)
    : QDockWidget(QStringLiteral("Dialog Object Properties"), parent), view_(new CDlgPropView(this)) {
  setObjectName(QStringLiteral("DlgPropertyDock"));
  setWidget(view_);
  // Only the starting width; Open sizes the dock within the main frame.
  resize(CDlgPropView::kWidth, height());
  // A window of the designer: the window keys visit it.
  view_->setProperty(FW_WINDOW_KEYS_PROPERTY, true);
}

CDlgPropView* CDlgPropView::Open() {
  FwApp* app = Fw_App();
  // The registry opens or shows the window of kind IDR_DLGPROPTYPE. A window of another type casts
  // to null and the method returns null.
  auto* frame = app ? dynamic_cast<CDlgPropFrame*>(app->Windows().Open(IDR_DLGPROPTYPE)) : nullptr;
  if (!frame) return nullptr;
  FwMainFrame* main = app->MainFrame();
  // Only the first Open sizes the bar to kWidth; later openings keep whatever width it has, since
  // Placed stays true.
  if (main && !frame->Placed()) main->resizeDocks({frame}, {kWidth}, Qt::Horizontal);
  frame->SetPlaced();
  return frame->View();
}

CDlgPropView* CDlgPropView::Find() {
  FwApp* app = Fw_App();
  if (!app) return nullptr;
  QPointer<CDlgPropFrame> frame = app->Windows().Window<CDlgPropFrame>();
  // A frame that exists but is hidden counts as closed.
  return frame && !frame->isHidden() ? frame->View() : nullptr;
}

QDockWidget* CDlgPropView::Dock() const { return qobject_cast<QDockWidget*>(parentWidget()); }

QString CDlgPropView::Title() const {
  // With no object the generic caption; otherwise the object's path plus " Properties".
  if (!rows_.Object()) return QStringLiteral("Dialog Object Properties");
  return GUI_WindowText(rows_.Object()->GetPath() + " Properties");
}

void CDlgPropView::Retitle() {
  if (QDockWidget* d = Dock()) d->setWindowTitle(Title());
}

void CDlgPropView::SetObject(CDlgEditDoc* doc, DlgObject* obj) {
  // A null object leaves the grid showing what it showed.
  if (!obj) return;
  // The object shown stays as it is; its path may have changed (moved
  // into a group), and the title follows it.
  if (obj == rows_.Object()) {
    Retitle();
    return;
  }
  // An open editor is dropped without committing before the rows are filled for the new object.
  EndEdit();
  rows_.Fill(doc, obj);
  // A new object starts with no selection and both bars at the top left.
  selected_ = -1;
  vbar_->setValue(0);
  hbar_->setValue(0);
  RowsChanged();
  Retitle();
}

void CDlgPropView::ShowNothing() {
  // Already empty: nothing to clear or retitle.
  if (!rows_.Object()) return;
  EndEdit();
  rows_.Clear();
  selected_ = -1;
  vbar_->setValue(0);
  hbar_->setValue(0);
  RowsChanged();
  Retitle();
}

void CDlgPropView::Refresh() {
  Retitle();
  update();
}

void CDlgPropView::ShowProperty(DlgObject* obj, const prop_def* def, bool select) {
  // Requests for any object but the shown one are ignored.
  if (obj != rows_.Object()) return;
  const int row = rows_.ShowProperty(def);
  // Remeasuring and relayout come before the scroll, so EnsureVisible sees the current bar range;
  // a row of -1 is ignored there.
  RowsChanged();
  if (row >= 0 && select) SelectRow(row);
  EnsureVisible(row);
  update();
}

void CDlgPropView::ObjectRemoved(DlgObject* obj) {
  // The object shown goes, or a container it lies in (with it).
  bool shown = false;
  // Walks up from the shown object through its parents and stops on a match or at the top. Showing
  // a button in group G and removing G matches on the second step; a null obj never matches.
  for (DlgObject* o = rows_.Object(); o && obj && !shown; o = o->Parent()) shown = o == obj;
  if (!shown) return;
  EndEdit();
  rows_.Clear();
  // The grid has nothing left to show, so its window closes.
  if (QDockWidget* d = Dock()) d->close();
}

void CDlgPropView::ForgetDocument(CDlgEditDoc* doc) {
  // Only when the grid shows that document; its object then goes as if removed.
  if (doc && rows_.Doc() == doc) ObjectRemoved(rows_.Object());
}

void CDlgPropView::TakeKeys() {
  if (QDockWidget* dock = Dock()) {
    dock->show();
    dock->raise();
  }
  // With no rows SelectRow leaves the selection at -1.
  if (SelectedRow() < 0) SelectRow(0);
  setFocus(Qt::OtherFocusReason);
}

void CDlgPropView::SelectRow(int row) {
  // A row out of range clears the selection: with 5 rows, row 5 gives -1.
  selected_ = row >= 0 && row < rows_.Count() ? row : -1;
  update();
}

// ------------------------------------------------------------------ geometry

QRect CDlgPropView::RowsArea() const {
  // The client area below the header, less the width or height of each visible bar.
  QRect r = rect();
  r.setTop(header_->height());
  if (vbar_->isVisible()) r.setRight(r.right() - vbar_->width());
  if (hbar_->isVisible()) r.setBottom(r.bottom() - hbar_->height());
  return r;
}

QRect CDlgPropView::RowRect(int row) const {
  const QRect area = RowsArea();
  // Content coordinates shifted by the scroll positions. Row 3 with height 17, area top 20 and
  // vertical scroll 20 gives y = 20 + 51 - 20 = 51.
  const int x = area.left() - (hbar_->isVisible() ? hbar_->value() : 0);
  const int y = area.top() + row * row_height_ - (vbar_->isVisible() ? vbar_->value() : 0);
  // The Value cell reaches the client's right edge.
  return QRect(x, y, std::max(kPropertyColumn + value_width_, area.right() + 1 - x), row_height_);
}

QRect CDlgPropView::ValueRect(int row) const {
  QRect r = RowRect(row);
  r.setLeft(r.left() + kPropertyColumn);
  // Clipped to the rows area, so an editor placed here never covers the header or a bar.
  return r & RowsArea();
}

int CDlgPropView::RowAt(int y) const {
  const QRect area = RowsArea();
  // Points above or below the rows area, or a zero row height, give no row.
  if (row_height_ <= 0 || y < area.top() || y > area.bottom()) return -1;
  // Adds the scroll back before dividing: y = 60, area top 20, scroll 17, height 17 gives (40 +
  // 17) / 17 = row 3.
  const int row = (y - area.top() + (vbar_->isVisible() ? vbar_->value() : 0)) / row_height_;
  return row < rows_.Count() ? row : -1;
}

bool CDlgPropView::OnGlyph(int row, int x) const {
  DlgPropItem* it = rows_.Row(row);
  const int content_x = x - RowsArea().left() + (hbar_->isVisible() ? hbar_->value() : 0);
  // The same kCellInset offset paintEvent gives the tree, so the box hit matches the box drawn.
  return it && ItemList_OnBox(content_x - kCellInset, it->Depth());
}

void CDlgPropView::Relayout() {
  const int bw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int head = header_->height();
  const int rows_height = rows_.Count() * row_height_;
  // Which bars are needed: each one shown takes room from the other way.
  bool need_v = rows_height > height() - head;
  bool need_h = kPropertyColumn + widest_ > width() - (need_v ? bw : 0);
  if (need_h && !need_v) need_v = rows_height > height() - head - bw;
  const int area_w = std::max(0, width() - (need_v ? bw : 0));
  const int area_h = std::max(0, height() - head - (need_h ? bw : 0));
  // The Value column: the widest value, or the rest of the client width.
  const int fitted = std::max(widest_, area_w - kPropertyColumn);
  if (fitted != value_width_) {
    // An open editor was placed by the old ValueRect, so it ends when the column width changes.
    EndEdit();
    value_width_ = fitted;
  }
  header_->resizeSection(1, value_width_);
  header_->setGeometry(0, 0, area_w, head);
  vbar_->setVisible(need_v);
  hbar_->setVisible(need_h);
  if (need_v) vbar_->setGeometry(area_w, head, bw, area_h);
  if (need_h) hbar_->setGeometry(0, head + area_h, area_w, bw);
  vbar_->setSingleStep(row_height_);
  // A page scrolls one row less than the area, so one row stays in sight, and never less than one
  // row.
  vbar_->setPageStep(std::max(row_height_, area_h - row_height_));
  // The scroll range is the overhang of the rows, or 0 when the bar is hidden.
  vbar_->setRange(0, need_v ? std::max(0, rows_height - area_h) : 0);
  hbar_->setSingleStep(char_width_);
  hbar_->setPageStep(std::max(1, area_w));
  // The horizontal range is how far both columns reach past the area.
  hbar_->setRange(0, need_h ? std::max(0, kPropertyColumn + value_width_ - area_w) : 0);
  header_->setOffset(need_h ? hbar_->value() : 0);
}

void CDlgPropView::EnsureVisible(int row) {
  // Without a vertical bar every row already fits.
  if (row < 0 || !vbar_->isVisible()) return;
  const QRect area = RowsArea();
  const QRect r = RowRect(row);
  // Scrolls only by the overhang. Setting the bar fires its valueChanged handler, which ends any
  // open edit.
  if (r.top() < area.top())
    vbar_->setValue(vbar_->value() - (area.top() - r.top()));
  else if (r.bottom() > area.bottom())
    vbar_->setValue(vbar_->value() + (r.bottom() - area.bottom()));
}

void CDlgPropView::RowsChanged() {
  // MeasureValues only grows widest_, so it starts again from zero for the new rows.
  widest_ = 0;
  MeasureValues();
  Relayout();
  update();
}

void CDlgPropView::wheelEvent(QWheelEvent* event) {
  // Wheel turns go to the vertical bar, and are dropped when it is hidden.
  if (vbar_->isVisible()) QApplication::sendEvent(vbar_, event);
}

void CDlgPropView::MeasureValues() {
  for (int r = 0; r < rows_.Count(); ++r) MeasureRow(r);
}

void CDlgPropView::MeasureRow(int row) {
  DlgPropItem* it = rows_.Row(row);
  // Leaf rows are measured only while a document and object are shown; container rows are measured
  // without them.
  if (!it || (!it->IsContainer() && (!rows_.Doc() || !rows_.Object()))) return;
  const std::string text = it->GetStrValue(rows_.Doc(), rows_.Object(), nullptr);
  const QFontMetrics fm(font());
  // Text width plus two average characters plus kValuePad: 100 pixels of text with 6-pixel
  // characters gives 120.
  widest_ = std::max(widest_, fm.horizontalAdvance(GUI_WindowText(text)) + 2 * char_width_ + kValuePad);
}

void CDlgPropView::resizeEvent(QResizeEvent* event) {
  // The resize only schedules the relayout; OnUpdateTimer runs it once resizing stops.
  EndEdit();
  CItemListView::resizeEvent(event);
  ScheduleUpdate();
}

// The column fit of a resize, once the resizing has come to rest.
void CDlgPropView::OnUpdateTimer() {
  Relayout();
  update();
}

// ------------------------------------------------------------------ painting

void CDlgPropView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect area = RowsArea();
  const QRect clip = event->rect() & area;
  // The header and scroll bars paint themselves; nothing is drawn outside the rows area.
  if (clip.isEmpty()) return;
  p.setClipRect(clip);
  p.fillRect(clip, Qt::white);
  DlgObject* obj = rows_.Object();
  CDlgEditDoc* doc = rows_.Doc();
  // RowAt gives -1 when the clip lies below the last row; starting at 0 then breaks at once on the
  // bottom test.
  const int first = std::max(0, RowAt(clip.top()));
  for (int r = first; r < rows_.Count(); ++r) {
    const QRect row = RowRect(r);
    if (row.top() > clip.bottom()) break;
    DlgPropItem* it = rows_.Row(r);
    const QRect name(row.left(), row.top(), kPropertyColumn, row_height_);
    const QRect value(row.left() + kPropertyColumn, row.top(), std::max(0, row.width() - kPropertyColumn), row_height_);
    int mark = 0;
    // mark is set by GetStrValue; with no object every value is drawn empty.
    const std::string text = obj ? it->GetStrValue(doc, obj, &mark) : "";
    if (mark && !it->IsContainer()) p.fillRect(value, QColor::fromRgb(kInherited));
    p.setPen(QColor::fromRgb(kGridLine));
    p.drawLine(name.right(), name.top(), name.right(), name.bottom());
    p.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    // The tree lines and the box, as the Variables view draws them.
    ItemTreeRow tree;
    tree.depth = it->Depth();
    // For each tree level, the vertical line goes on when the ancestor that many levels up has a
    // later sibling.
    tree.ancestor_goes_on = [it, depth = tree.depth](int level) {
      const DlgPropItem* anc = it->Ancestor(depth - level);
      return anc && DlgPropRows::HasLaterSibling(anc);
    };
    tree.later_sibling = DlgPropRows::HasLaterSibling(it);
    tree.has_children = rows_.IsGroupRow(r);
    tree.expanded = tree.has_children && rows_.IsExpanded(r);
    const QRect inner = name.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    ItemList_PaintTree(p, inner, tree, kCellInset);
    p.setPen(Qt::black);
    const QRect label(inner.left() + ItemList_TextLeft(tree.depth), row.top(),
                      std::max(0, name.right() - inner.left() - ItemList_TextLeft(tree.depth)), row_height_);
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GUI_WindowText(it->GetName()));
    p.drawText(value.adjusted(kTextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               GUI_WindowText(text));
    if (r == selected_) {
      // XOR with white inverts the row's pixels, which marks the selection. Normal drawing is
      // restored before the next row.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(row, Qt::white);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      // The dotted focus frame outlines only the Property cell, and only while the grid has the
      // focus.
      if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(name.adjusted(0, 0, -1, -1));
      }
    }
  }
}

// --------------------------------------------------------------------- input

void CDlgPropView::mousePressEvent(QMouseEvent* event) {
  // Any press ends an open edit without committing it. The right button selects the row too, so
  // the context menu acts on it.
  EndEdit();
  setFocus(Qt::MouseFocusReason);
  const QPoint pt = event->position().toPoint();
  const int row = RowAt(pt.y());
  if (row < 0) return;
  SelectRow(row);
  // Only a left press on the box of a group row opens or closes the group.
  if (event->button() == Qt::LeftButton && OnGlyph(row, pt.x()) && rows_.IsGroupRow(row)) {
    rows_.Toggle(row);
    RowsChanged();
  }
}

void CDlgPropView::mouseDoubleClickEvent(QMouseEvent* event) {
  EndEdit();
  const QPoint pt = event->position().toPoint();
  const int row = RowAt(pt.y());
  if (row < 0) return;
  // On the box a double click toggles the group; elsewhere on the row it begins editing.
  if (OnGlyph(row, pt.x()) && rows_.IsGroupRow(row)) {
    rows_.Toggle(row);
    RowsChanged();
    return;
  }
  BeginEdit(row);
}

bool CDlgPropView::event(QEvent* event) {
  // Shift+F10 and the Menu key open the context menu here in event(), ahead of keyPressEvent. The
  // menu appears at the middle of the selected row's Property cell, or near the top-left corner
  // when no row is selected.
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool shift_f10 = k->key() == Qt::Key_F10 && (k->modifiers() & Qt::ShiftModifier) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (shift_f10 || k->key() == Qt::Key_Menu) {
      const QPoint at = selected_ >= 0 ? QPoint(kPropertyColumn / 2, RowRect(selected_).center().y())
                                       : QPoint(kMenuInset, kMenuInset);
      ShowContextMenu(at);
      return true;
    }
  }
  return CItemListView::event(event);
}

void CDlgPropView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // A key held down acts once.
  if (event->isAutoRepeat() && key == held_key_) return;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      held_key_ = key;
      BeginEdit(selected_);
      return;
    case Qt::Key_Space:
      held_key_ = key;
      if (rows_.IsGroupRow(selected_)) {
        rows_.Toggle(selected_);
        RowsChanged();
      }
      return;
    case Qt::Key_Delete:
      // Delete restores the default only while no editor is open.
      if (!edit_ && !combo_) RestoreRow(selected_);
      return;
    // The selection moves and stays in sight.
    case Qt::Key_Up: MoveSelection(std::max(0, selected_ - 1)); return;
    // On an empty grid Down and End select row -1, which clears the selection; Up from no
    // selection goes to row 0.
    case Qt::Key_Down: MoveSelection(std::min(rows_.Count() - 1, selected_ + 1)); return;
    case Qt::Key_PageUp: MoveSelection(std::max(0, selected_ - PageRows())); return;
    case Qt::Key_PageDown: MoveSelection(std::min(rows_.Count() - 1, selected_ + PageRows())); return;
    case Qt::Key_Home: MoveSelection(0); return;
    case Qt::Key_End: MoveSelection(rows_.Count() - 1); return;
    default: CItemListView::keyPressEvent(event);
  }
}

// Whole rows that fit, minus one, at least one: a 170-pixel area of 17-pixel rows gives 9.
int CDlgPropView::PageRows() const { return std::max(1, RowsArea().height() / std::max(1, row_height_) - 1); }

void CDlgPropView::MoveSelection(int row) {
  SelectRow(row);
  EnsureVisible(selected_);
}

void CDlgPropView::keyReleaseEvent(QKeyEvent* event) {
  // Only a real release clears the held key, not the synthetic releases of auto-repeat.
  if (!event->isAutoRepeat() && event->key() == held_key_) held_key_ = 0;
  CItemListView::keyReleaseEvent(event);
}

// ------------------------------------------------------------------- editing

void CDlgPropView::BeginEdit(int row) {
  EndEdit();
  if (!rows_.Row(row)) return;
  // rows_ decides how the row is edited, and may refuse.
  const DlgEditStart start = rows_.BeginEdit(row);
  // Scrolling first, because a scroll ends editing through the bars' handler and would close the
  // editor just opened.
  if (start.kind == DlgEditKind::Edit || start.kind == DlgEditKind::Combo) EnsureVisible(row);
  switch (start.kind) {
    case DlgEditKind::None:
    case DlgEditKind::Refused: return;
    // An array group asks for a new member's index in a dialog instead of opening an editor.
    case DlgEditKind::ArrayMember: NewArrayMember(static_cast<DlgPropContainer*>(rows_.Row(row))); return;
    case DlgEditKind::Edit: {
      // The editor covers the row's Value cell.
      CInPlaceEdit* e = CInPlaceEdit::Create(GUI_WindowText(start.text), ValueRect(row), this);
      e->installEventFilter(new InPlaceKeys(this));
      edit_ = e;
      break;
    }
    case DlgEditKind::Combo: {
      CInPlaceEditCB* c =
          CInPlaceEditCB::Create(GUI_WindowText(start.text), ValueRect(row), this, start.editable, DLG_COMBO_LINES);
      for (const std::string& s : start.choices) c->addItem(GUI_WindowText(s));
      // The entry equal to the value, or none: the first entry a box
      // selects as it is filled is no value of the object (an inherited
      // empty value stays empty until the user chooses).
      c->setCurrentIndex(start.selected);
      // An editable box whose value matches no entry still shows the value as its text.
      if (start.selected < 0 && start.editable) c->setEditText(GUI_WindowText(start.text));
      c->installEventFilter(new InPlaceKeys(this));
      // In an editable box the keys go to its line edit, so that needs the filter as well.
      if (c->lineEdit()) c->lineEdit()->installEventFilter(new InPlaceKeys(this));
      // An entry picked from the list is the user's choice, as Enter is: a
      // click elsewhere afterwards ends the edit and would drop it. One
      // selected by typing its name into the closed list waits for Enter.
      QObject::connect(c, &QComboBox::activated, this, [this, c] {
        if (!c->Browsing()) Fw_PostMessage(this, FW_MSG_INPLACE_ACCEPTED);
      });
      // The editor is stored after it is set up, so EndEdit and Commit find it.
      combo_ = c;
      break;
    }
  }
  // The edited row is painted as selected.
  SelectRow(row);
}

void CDlgPropView::EndEdit() {
  // The fields are cleared before the editors are destroyed.
  rows_.EndEdit();
  // The editors are the shared in-place ones; going, each tells the grid
  // (which ends nothing more by then).
  QPointer<QLineEdit> edit = edit_;
  QPointer<QComboBox> combo = combo_;
  edit_ = nullptr;
  combo_ = nullptr;
  // An editor that has the keys (Esc, a refused value) gives them back to
  // the grid: they are not lost with it.
  const QWidget* focus = QApplication::focusWidget();
  // Checked before the editor goes, since the focus leaves a destroyed editor.
  const bool had_keys = focus != nullptr && ((edit && (focus == edit || edit->isAncestorOf(focus))) ||
                                             (combo && (focus == combo || combo->isAncestorOf(focus))));
  // Only an editor that is still the current in-place one is destroyed.
  if (edit && CInPlaceEdit::Current() == edit) CInPlaceEdit::DestroyCurrent();
  if (combo && CInPlaceEditCB::Current() == combo) CInPlaceEditCB::DestroyCurrent();
  if (had_keys) setFocus();
  update();
}

void CDlgPropView::Commit() {
  const int row = rows_.EditingRow();
  // No row is being edited: the editor just closes.
  if (row < 0) {
    EndEdit();
    return;
  }
  QString text;
  int index = -1;
  if (edit_) {
    text = edit_->text();
  } else if (combo_) {
    text = combo_->currentText();
    // The entry index of the typed text, or -1 when it matches no entry exactly.
    index = combo_->findText(text, Qt::MatchExactly);
  }
  rows_.CommitTyped(row, GUI_Chars(text), index);
  EndEdit();
  // Only the committed row is measured: the column widens when it needs to.
  MeasureRow(row);
  Relayout();
  // The keys go back to the grid after a commit.
  setFocus();
}

void CDlgPropView::customEvent(QEvent* event) {
  // Messages posted by InPlaceKeys and the combo box's activated handler.
  if (static_cast<int>(event->type()) == FW_MSG_INPLACE_ACCEPTED) {
    Commit();
    return;
  }
  if (static_cast<int>(event->type()) == FW_MSG_INPLACE_ENDED) {
    EndEdit();
    // An edit ended by a click into another window leaves the focus there.
    if (GUI_FocusWithin(this)) setFocus();
    return;
  }
  CItemListView::customEvent(event);
}

void CDlgPropView::NewArrayMember(DlgPropContainer* group) {
  int32_t index = 0;
  // A cancelled dialog or an unparsable index adds nothing.
  if (!AskIndex(this, rows_.ProposedIndex(group), &index)) return;
  const int row = rows_.AddArrayMember(group, index);
  RowsChanged();
  // A negative row means nothing was added, so the selection stays.
  if (row >= 0) MoveSelection(row);
  update();
}

void CDlgPropView::RestoreRow(int row) {
  // Nothing happens when the row's value cannot be restored.
  if (!rows_.RestoreDefault(row)) return;
  if (QDockWidget* d = Dock()) d->raise();
  setFocus();
  update();
}

// -------------------------------------------------------------- context menu

void CDlgPropView::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->pos()); }

void CDlgPropView::ShowContextMenu(QPoint at) {
  // A point outside the rows gives -1, and the commands then use the selected row.
  context_row_ = RowAt(at.y());
  QMenu menu(window());
  struct Entry {
    int id;
    QString text;
  };
  QString expand = QStringLiteral("&Expand\tSpace");
  // An expanded group offers Collapse.
  if (rows_.IsGroupRow(context_row_) && rows_.IsExpanded(context_row_)) expand = QStringLiteral("Collaps&e\tSpace");
  const Entry entries[] = {{ID_PROP_EDIT, QStringLiteral("&Edit\tEnter")},
                           {0, QString()},
                           {ID_PROP_EXPAND, expand},
                           {0, QString()},
                           {ID_PROP_RESTORE, QStringLiteral("&Restore Default Value\tDel")}};
  for (const Entry& e : entries) {
    // An id of 0 stands for a separator.
    if (!e.id) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(e.text);
    FwCmdUI ui;
    ui.id = e.id;
    // Each entry is enabled by the same update handler as in the Handlers table.
    OnUpdateCommand(ui);
    a->setEnabled(ui.enabled);
    const int id = e.id;
    // A chosen entry runs through OnCommand and the Handlers table.
    QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  // menu_ points at the menu only while exec runs; the menu lives on the stack.
  menu_ = &menu;
  menu.exec(mapToGlobal(at));
  menu_ = nullptr;
}

// ------------------------------------------------------------------ commands

void CDlgPropView::OnSave(int id) {
  // The same handler serves Save As, which saves under a new name.
  if (CDlgEditDoc* d = rows_.Doc()) d->Save(id == ID_FILE_SAVE_AS);
}

void CDlgPropView::OnUpdateSave(FwCmdUI& ui) { ui.Enable(rows_.Doc() && rows_.Doc()->IsModified()); }

void CDlgPropView::OnUpdateFileCommand(FwCmdUI& ui) { ui.Enable(rows_.Doc() != nullptr); }

void CDlgPropView::OnUpdateFileProperties(FwCmdUI& ui) {
  OnUpdateFileCommand(ui);
  // The prompt describes the command for the status bar.
  ui.SetPrompt(DLG_FILE_PROPERTIES_PROMPT);
}

void CDlgPropView::OnUndo(int id) {
  CDlgEditDoc* d = rows_.Doc();
  if (!d) return;
  DlgRootAnchor& root = d->Root();
  const bool undo = id == ID_EDIT_UNDO;
  // Undo or Redo with nothing to do does nothing, not even the status text.
  if (undo ? !root.CanUndo() : !root.CanRedo()) return;
  // An open editor goes before the values change beneath it.
  EndEdit();
  d->StatusText(undo ? "Undoing..." : "Redoing...");
  DlgWinNotify* n = CDlgDocWin::NotifyOf(d);
  if (n) n->WaitCursor(true);
  if (undo)
    root.Undo();
  else
    root.Redo();
  if (n) n->WaitCursor(false);
  d->StatusText(undo ? "Undo completed." : "Redo completed.");
  update();
}

void CDlgPropView::OnUpdateUndo(FwCmdUI& ui) {
  CDlgEditDoc* d = rows_.Doc();
  // One handler for both: ui.id tells whether Undo or Redo is checked.
  ui.Enable(d && (ui.id == ID_EDIT_UNDO ? d->Root().CanUndo() : d->Root().CanRedo()));
}

void CDlgPropView::OnFileProperties(int) {
  // Nothing happens when the document has no notifier.
  if (DlgWinNotify* n = CDlgDocWin::NotifyOf(rows_.Doc())) n->FileProperties(rows_.Doc());
}

void CDlgPropView::OnUpdateShown(FwCmdUI& ui) { ui.Enable(rows_.Object() != nullptr); }

void CDlgPropView::OnPalette(int) {
  DlgObject* obj = rows_.Object();
  DlgWinNotify* n = CDlgDocWin::NotifyOf(rows_.Doc());
  // The palette opens on the anchor of the shown object.
  if (obj && n) n->OpenPalette(rows_.Doc(), obj->Anchor());
}

// The row under the context menu takes precedence over the selected row.
void CDlgPropView::OnEdit(int) { BeginEdit(context_row_ >= 0 ? context_row_ : selected_); }

void CDlgPropView::OnUpdateEdit(FwCmdUI& ui) {
  const int row = context_row_ >= 0 ? context_row_ : selected_;
  DlgPropItem* it = rows_.Row(row);
  ui.Enable(rows_.Object() && it && it->CanEdit(rows_.Object()));
}

void CDlgPropView::OnRestore(int) { RestoreRow(context_row_ >= 0 ? context_row_ : selected_); }

void CDlgPropView::OnExpand(int) {
  const int row = context_row_ >= 0 ? context_row_ : selected_;
  if (rows_.IsGroupRow(row)) rows_.Toggle(row);
  // The rows are remeasured and laid out even when the row is no group.
  RowsChanged();
}

void CDlgPropView::OnUpdateExpand(FwCmdUI& ui) {
  // Enabled only when the row under the menu, or else the selected row, is a group.
  ui.Enable(rows_.IsGroupRow(context_row_ >= 0 ? context_row_ : selected_));
}
