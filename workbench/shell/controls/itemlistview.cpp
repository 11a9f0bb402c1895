/*
 * Draws the tree lines and expand boxes in the first cell of a tree list's rows. It also runs the
 * list views' deferred update through a zero-delay timer whose id is kept in update_timer_.
 * ScheduleUpdate replaces any pending timer, so many requests made before the event loop turns
 * collapse into one OnUpdateTimer call. timerEvent clears the id before calling the subclass, so a
 * ScheduleUpdate made inside OnUpdateTimer starts a new cycle.
 */
#include "workbench/shell/controls/itemlistview.h"

#include <QPainter>
#include <QTimerEvent>

#include "workbench/framework/fwcommandids.h"

void ItemList_PaintTree(QPainter& painter, const QRect& cell, const ItemTreeRow& row, int inset) {
  const int depth = row.depth;
  const int mid = cell.top() + cell.height() / 2;
  const int half = ITEMLIST_BOX_SIZE / 2;
  // The x of a level's vertical line: for level 2 it is left + 13 * 2 + 4 = left + 30.
  auto centre = [&cell](int level) { return cell.left() + ITEMLIST_LEVEL_INDENT * level + half; };
  painter.save();
  painter.setPen(QColor(ITEMLIST_TREE));
  // Ancestors' lines go on where they have later siblings.
  for (int level = 0; level < depth; ++level)
    if (row.ancestor_goes_on && row.ancestor_goes_on(level))
      painter.drawLine(centre(level), cell.top() - inset, centre(level), cell.bottom() + inset);
  const int x = centre(depth);
  // The row's own line stops at the middle when it has no later sibling, drawing a corner instead
  // of a straight run.
  painter.drawLine(x, cell.top() - inset, x, row.later_sibling ? cell.bottom() + inset : mid);
  painter.drawLine(x, mid, cell.left() + ItemList_TextLeft(depth) - 4, mid);
  if (row.has_children) {
    // An expanded row starts its children's line below its box, at the next level's centre.
    if (row.expanded) painter.drawLine(centre(depth + 1), mid, centre(depth + 1), cell.bottom() + inset);
    const QRect box(x - half, mid - half, ITEMLIST_BOX_SIZE, ITEMLIST_BOX_SIZE);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawLine(x - 2, mid, x + 2, mid);
    if (!row.expanded) painter.drawLine(x, mid - 2, x, mid + 2);
  }
  painter.restore();
}

CItemListView::CItemListView(FwDocument* doc, QWidget* parent) : FwView(doc, parent) {}

CItemListView::~CItemListView() { timers_.KillAll(); }

void CItemListView::ScheduleUpdate() {
  if (update_timer_ != 0) timers_.KillTimer(update_timer_);
  update_timer_ = timers_.SetTimer(ID_LIST_UPDATE_TIMER, 0);
}

void CItemListView::timerEvent(QTimerEvent* event) {
  if (timers_.IdOf(event->timerId()) != ID_LIST_UPDATE_TIMER) {
    FwView::timerEvent(event);
    return;
  }
  // An event that arrives after the id was cleared is ignored.
  if (update_timer_ == 0) return;
  timers_.KillTimer(update_timer_);
  update_timer_ = 0;
  OnUpdateTimer();
}
