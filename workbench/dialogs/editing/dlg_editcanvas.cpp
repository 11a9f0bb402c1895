#include "workbench/dialogs/editing/dlg_editcanvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_fileorder.h"
#include "workbench/dialogs/model/dlg_droptargets.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_selection.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"

namespace {

const char* const kCoordNames[4] = {"X", "Y", "Width", "Height"};
// The geometry property each status-bar coordinate sets.
const int32_t kCoordNatives[4] = {PROP_NATIVE_XLEFT, PROP_NATIVE_YTOP, PROP_NATIVE_WIDTH, PROP_NATIVE_HEIGHT};

bool ReadOnly(DlgAnchor* anchor) { return (anchor->Root()->Flags() & F_READ_ONLY) != 0; }

bool Shown(const DlgObject* obj) {
  for (const DlgObject* o = obj; o->Parent(); o = o->Parent()) {
    if (!o->HasFlag(DLG_F_SHOWN)) return false;
  }
  return true;
}

bool IsSelected(const DlgAnchor* anchor, const DlgObject* obj) {
  for (DlgSelection* s = anchor->sel_head; s; s = s->next) {
    if (s->Object() == obj) return true;
  }
  return false;
}

}  // namespace

DlgEditCanvas::DlgEditCanvas(CDlgEditDoc* doc, DlgAnchor* anchor) : doc_(doc), m_pAnchor(anchor) {
  SYS_ASSERT(doc);
  SYS_ASSERT(m_pAnchor);
  doc_->AddView(this);
  m_pAnchor->SetView(this);
  // The dialog takes its geometry from its properties when it is first
  // shown; that is no edit: the properties stay as they are (a value equal
  // to the template's is not dropped, with no undo step to bring it back).
  if (DlgObject* root_obj = m_pAnchor->RootObject()) {
    const bool modified = doc_->IsModified();
    const bool moving = doc_->IsMoving();
    DlgContextBracket bracket(m_pAnchor, this);
    doc_->SetMoving(1);
    root_obj->ApplyGeometryProps(1);
    doc_->SetMoving(moving ? 1 : 0);
    doc_->SetModifiedFlag(modified);
  }
}

DlgEditCanvas::~DlgEditCanvas() { Close(); }

DlgDocument* DlgEditCanvas::Document() { return doc_; }

void DlgEditCanvas::Close() {
  if (!m_pAnchor) return;
  doc_->RemoveView(this);
  m_pAnchor->ViewClosed(this);
  m_pAnchor = nullptr;
}

void DlgEditCanvas::SetOrigin(DlgPoint origin) {
  origin_ = origin;
  if (m_pAnchor) m_pAnchor->SetOrigin(origin);
}

DlgObject* DlgEditCanvas::Primary() const {
  return m_pAnchor && m_pAnchor->sel_head ? m_pAnchor->sel_head->Object() : nullptr;
}

void DlgEditCanvas::SelectObject(DlgObject* obj) {
  SYS_ASSERT(m_pAnchor);
  DlgContextBracket bracket(m_pAnchor, this);
  m_pAnchor->ClearSelection();
  if (obj && Shown(obj)) obj->Select();
  m_pAnchor->RefreshTrackers();
}

void DlgEditCanvas::SetCoord(int32_t value, int coord_idx) {
  SYS_ASSERT(m_pAnchor);
  SetObjectCoord(Primary(), value, coord_idx);
}

void DlgEditCanvas::SetObjectCoord(DlgObject* obj, int32_t value, int coord_idx) {
  SYS_ASSERT(coord_idx >= 0);
  SYS_ASSERT(coord_idx < 4);
  SYS_ASSERT(m_pAnchor);
  DlgRootAnchor* root = m_pAnchor->Root();
  if (ReadOnly(m_pAnchor) || !obj) return;
  DlgContextBracket bracket(m_pAnchor, this);
  int32_t v[4];
  obj->GetGeometry(&v[0], &v[1], &v[2], &v[3]);
  const int32_t old_value = v[coord_idx];
  // A size of 0 stands for none: the object takes at once the size a load
  // gives it then, so that the canvas, the grid and the file say one size.
  if (coord_idx >= 2 && value == 0) value = obj->SizeForNone(coord_idx == 2);
  // The value it has already is no edit (the redo list stays).
  if (value == old_value) return;
  // A value the dialog cannot hold is refused as a load or the grid refuses
  // it, and the object stays as it is.
  if (!obj->GeometryFits(kCoordNatives[coord_idx], value)) {
    doc_->StatusError("Object coordinate out of range.");
    doc_->Beep();
    return;
  }
  v[coord_idx] = value;
  if (root->ClearRedo() && root->BeginUndo()) {
    if (coord_idx >= 2 && value < 0) {
      doc_->StatusError("Unable to set negative object dimension.");
      doc_->Beep();
      root->EndUndo();
      return;
    }
    new DlgUndoItem_COORD(&doc_->History().UndoList(), obj, coord_idx, old_value, value);
    doc_->SetModifiedFlag(true);
    root->EndUndo();
    char msg[512];
    std::snprintf(msg, sizeof msg, "%s: %s set to %d.", obj->GetPath().c_str(), kCoordNames[coord_idx], value);
    doc_->StatusText(msg);
  }
  m_pAnchor->ClearSelection();
  obj->SetGeometry(v[0], v[1], v[2], std::max(0, v[3]));
  if (Shown(obj)) obj->Select();
}

int DlgEditCanvas::CanDeleteSelection() const {
  if (!m_pAnchor || ReadOnly(m_pAnchor)) return 0;
  for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next) {
    if (!s->Object()->HasFlag(DLG_F_TEMPLATE_CHILD)) return 1;
  }
  return 0;
}

int DlgEditCanvas::ConfirmDeleteDialog() {
  DlgObject* root_obj = m_pAnchor->RootObject();
  std::string text = std::string("You are about to delete the dialog ") + (root_obj ? root_obj->Name() : "") +
                     "\nand all its children.\n\nDo you want to continue?";
  int answer = Shell_Sink().message_box(nullptr, nullptr, text.c_str(),
                                        SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2);
  return answer == SHELL_IDYES ? 1 : 0;
}

void DlgEditCanvas::DeleteSelection() {
  SYS_ASSERT(m_pAnchor);
  SYS_ASSERT(m_pAnchor->Root());
  if (ReadOnly(m_pAnchor) || !m_pAnchor->sel_head) return;
  DlgObject* root_obj = m_pAnchor->RootObject();
  if (root_obj && IsSelected(m_pAnchor, root_obj)) {
    DeleteObject(root_obj);
    return;
  }
  std::vector<const DlgObject*> going;
  for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next)
    if (!s->Object()->HasFlag(DLG_F_TEMPLATE_CHILD)) going.push_back(s->Object());
  if (RefuseTemplateInUse(going)) return;
  DlgRootAnchor* root = m_pAnchor->Root();
  if (!root->ClearRedo() || !root->BeginUndo()) return;
  doc_->Notify().WaitCursor(true);
  {
    DlgContextBracket bracket(m_pAnchor, this);
    m_pAnchor->DeleteSelected();
  }
  doc_->Notify().WaitCursor(false);
  root->EndUndo();
}

void DlgEditCanvas::DeleteObject(DlgObject* pObj) {
  SYS_ASSERT(pObj);
  if (!m_pAnchor || ReadOnly(m_pAnchor) || pObj->HasFlag(DLG_F_TEMPLATE_CHILD)) return;
  if (RefuseTemplateInUse({pObj})) return;
  if (!pObj->Parent()) {
    // The whole dialog: its views close, and the document records its
    // removal when the last of them has gone. The file's only dialog stays:
    // without it the document could be neither saved nor kept open.
    if (!HasOtherDialog()) {
      doc_->StatusError(
          ("Unable to delete the dialog " + std::string(pObj->Name()) + ": it is the only dialog of the file.")
              .c_str());
      doc_->Beep();
      return;
    }
    if (!ConfirmDeleteDialog()) return;
    DlgAnchor* anchor = m_pAnchor;
    doc_->ActivateAnchorView(anchor, 0);
    anchor->ClearSelection();
    anchor->SetOptions(anchor->Options() | DLG_ANCHOR_REMOVE);
    doc_->CloseAnchorViews(anchor);
    return;
  }
  DlgRootAnchor* root = m_pAnchor->Root();
  if (!root->ClearRedo() || !root->BeginUndo()) return;
  {
    DlgContextBracket bracket(m_pAnchor, this);
    new DlgUndoItem_OBJECT(&doc_->History().UndoList(), pObj, 0);
  }
  doc_->SetModifiedFlag(true);
  root->EndUndo();
}

bool DlgEditCanvas::HasOtherDialog() const {
  for (DlgAnchor* a = m_pAnchor->Root()->head; a; a = a->next)
    if (a != m_pAnchor && a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE)) return true;
  return false;
}

bool DlgEditCanvas::RefuseTemplateInUse(const std::vector<const DlgObject*>& going) {
  if (going.empty() || !m_pAnchor->Root()->MadeFromAny(going)) return false;
  doc_->StatusError("Unable to delete an object that other objects are made from.");
  doc_->Beep();
  return true;
}

void DlgEditCanvas::ToggleHidden(DlgObject* obj) {
  SYS_ASSERT(obj);
  DlgContextBracket bracket(obj->Anchor(), this);
  obj->Invalidate();
  obj->SetShown(!obj->HasFlag(DLG_F_SHOWN));
  obj->Invalidate();
}

void DlgEditCanvas::ToggleVisibility() {
  DlgObject* obj = Primary();
  if (!obj || ReadOnly(m_pAnchor)) return;
  const bool shown = obj->HasFlag(DLG_F_SHOWN);
  doc_->ToggleVisible(obj);
  // A plug-in whose "visible" does not show on the object leaves the flip
  // to the designer.
  if (obj->HasFlag(DLG_F_SHOWN) == shown) ToggleHidden(obj);
  doc_->Notify().XrefSelect(doc_, obj);
}

void DlgEditCanvas::ReorderObject(DlgObject* pObj, DlgObject* parent, DlgObject* insert_after) {
  SYS_ASSERT(pObj);
  SYS_ASSERT(m_pAnchor == pObj->Anchor());
  if (ReadOnly(m_pAnchor)) return;
  DlgRootAnchor* root = m_pAnchor->Root();
  DlgContextBracket bracket(m_pAnchor, this);
  m_pAnchor->ClearSelection();
  const bool recording = root->ClearRedo() && root->BeginUndo();
  const int changed = pObj->Reorder(parent, insert_after);
  if (changed) doc_->SetModifiedFlag(true);
  if (recording) root->EndUndo();
  pObj->Select();
}

void DlgEditCanvas::SelectAll() {
  SYS_ASSERT(m_pAnchor);
  DlgObject* root_obj = m_pAnchor->RootObject();
  if (!root_obj) return;
  DlgContextBracket bracket(m_pAnchor, this);
  const DlgRect r = root_obj->GetCanvasRect();
  m_pAnchor->SelectInRect(&r);
  // Only the root's own selection goes (Deselect would take the children's).
  if (m_pAnchor->sel_head && m_pAnchor->sel_head->next) delete root_obj->Tracker();
  m_pAnchor->RefreshTrackers();
}

void DlgEditCanvas::DeselectAll() {
  if (m_pAnchor) m_pAnchor->ClearSelection();
}

void DlgEditCanvas::Undo() {
  DlgRootAnchor* root = m_pAnchor->Root();
  if (!root->CanUndo()) return;
  EndCapture();
  doc_->StatusText("Undoing...");
  doc_->Notify().WaitCursor(true);
  root->Undo();
  doc_->Notify().WaitCursor(false);
  doc_->StatusText("Undo completed.");
}

void DlgEditCanvas::Redo() {
  DlgRootAnchor* root = m_pAnchor->Root();
  if (!root->CanRedo()) return;
  EndCapture();
  doc_->StatusText("Redoing...");
  doc_->Notify().WaitCursor(true);
  root->Redo();
  doc_->Notify().WaitCursor(false);
  doc_->StatusText("Redo completed.");
}

DlgObject* DlgEditCanvas::ObjectAt(DlgPoint point, unsigned keys) {
  DlgContextBracket bracket(m_pAnchor, this);
  DlgObject* obj = m_pAnchor->HitTest(point);
  if (obj && (keys & DLG_KEY_ALT) && obj->Parent()) obj = obj->Parent();
  return obj;
}

void DlgEditCanvas::ClickSelect(DlgObject* obj, unsigned keys, bool dbl) {
  properties_requested_ = false;
  DlgContextBracket bracket(m_pAnchor, this);
  const bool shift = (keys & DLG_KEY_SHIFT) != 0;
  const bool ctrl = (keys & DLG_KEY_CTRL) != 0;
  if (!shift && !ctrl) m_pAnchor->ClearSelection();
  if (!obj) return;
  if (ctrl && obj->Tracker()) {
    obj->Deselect();
    m_pAnchor->RefreshTrackers();
    return;
  }
  if (shift && m_pAnchor->sel_tail) {
    const DlgRect r = m_pAnchor->sel_tail->Object()->GetCanvasRect().Union(obj->GetCanvasRect());
    m_pAnchor->SelectInRect(&r);
  } else {
    obj->Select();
    if (dbl && !ctrl) properties_requested_ = true;
  }
  m_pAnchor->RefreshTrackers();
}

void DlgEditCanvas::BandSelect(const DlgRect& band, unsigned keys) {
  DlgRect r{std::min(band.left, band.right), std::min(band.top, band.bottom), std::max(band.left, band.right),
            std::max(band.top, band.bottom)};
  if (r.Width() > 1 && r.Height() > 1) {
    DlgContextBracket bracket(m_pAnchor, this);
    if (!(keys & (DLG_KEY_SHIFT | DLG_KEY_CTRL))) m_pAnchor->ClearSelection();
    m_pAnchor->SelectInRect(&r);
    m_pAnchor->RefreshTrackers();
    return;
  }
  ClickSelect(ObjectAt({band.left, band.top}, keys), keys, false);
}

int DlgEditCanvas::Press(DlgPoint point, unsigned keys, bool dbl) {
  if (ReadOnly(m_pAnchor)) return 0;
  DlgContextBracket bracket(m_pAnchor, this);
  DlgSelection* hit = m_pAnchor->TrackerAt(this, point);
  if (!hit || !hit->Object()->Parent() || !hit->Rect().Contains(point)) return 0;
  DlgObject* under = ObjectAt(point, keys);
  if (under != hit->Object()) return 0;
  drag_obj_ = hit->Object();
  start_ = last_ = point;
  m_pAnchor->GetSelectionBounds(&drag_bounds_);
  drag_dbl_ = dbl;
  drag_started_ = false;
  captured_ = true;
  return 1;
}

void DlgEditCanvas::MouseMove(DlgPoint point) {
  if (!captured_) return;
  int32_t dx = point.x - last_.x;
  int32_t dy = point.y - last_.y;
  if (dx == 0 && dy == 0) return;
  if (!drag_started_) {
    if (std::abs(point.x - start_.x) <= 2 && std::abs(point.y - start_.y) <= 2) return;
    drag_started_ = true;
    for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next) s->SetDragSnapshot();
    drag_offset_ = {0, 0};
  }
  DlgObject* root_obj = m_pAnchor->RootObject();
  DlgContextBracket bracket(m_pAnchor, this);
  if (!drag_targets_) drag_targets_.emplace(m_pAnchor);
  const DlgRect limits = root_obj->GetCanvasRect();
  DlgRect moved = drag_bounds_.Offset(dx, dy);
  int32_t cx = 0, cy = 0;
  if (moved.left < limits.left) cx = limits.left - moved.left;
  if (moved.right + cx > limits.right) cx = limits.right - moved.right;
  if (moved.top < limits.top) cy = limits.top - moved.top;
  if (moved.bottom + cy > limits.bottom) cy = limits.bottom - moved.bottom;
  dx += cx;
  dy += cy;
  point = {point.x + cx, point.y + cy};
  if (point.x == last_.x && point.y == last_.y) return;
  drag_bounds_ = drag_bounds_.Offset(dx, dy);
  drag_offset_ = {drag_offset_.x + dx, drag_offset_.y + dy};
  if (m_pAnchor->sel_head) CatchUp(m_pAnchor->sel_head);
  last_ = point;
}

void DlgEditCanvas::CatchUp(DlgSelection* s) {
  const int32_t dx = drag_offset_.x - (s->DragRect().left - s->Rect().left);
  const int32_t dy = drag_offset_.y - (s->DragRect().top - s->Rect().top);
  if (dx != 0 || dy != 0) s->DragStep(dx, dy, drag_targets_ ? &*drag_targets_ : nullptr);
}

void DlgEditCanvas::Release(DlgPoint point, unsigned keys) {
  if (!captured_) return;
  MouseMove(point);
  captured_ = false;
  if (drag_started_) {
    if (point.x != start_.x || point.y != start_.y) {
      {
        DlgContextBracket bracket(m_pAnchor, this);
        for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next) CatchUp(s);
      }
      CommitDrag();
    } else {
      CancelDrag();
    }
  } else {
    ClickSelect(drag_obj_, keys, drag_dbl_);
  }
  drag_obj_ = nullptr;
  drag_started_ = false;
  drag_targets_.reset();
}

void DlgEditCanvas::EndCapture() {
  if (captured_ && drag_started_) CancelDrag();
  captured_ = false;
  drag_obj_ = nullptr;
  drag_started_ = false;
  drag_targets_.reset();
}

void DlgEditCanvas::CancelDrag() {
  for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next) s->SetDragSnapshot();
}

void DlgEditCanvas::CommitDrag() {
  DlgRootAnchor* root = m_pAnchor->Root();
  std::vector<DlgObject*> moved;
  const bool recording = root->ClearRedo() && root->BeginUndo();
  doc_->SetMoving(1);
  {
    DlgContextBracket bracket(m_pAnchor, this);
    for (DlgSelection* s = m_pAnchor->sel_tail; s; s = s->prev) {
      if (!(s->DragFlags() & DLG_DRAG_MOVED)) continue;
      s->Object()->MoveTo(s->SnappedRect());
      moved.push_back(s->Object());
    }
    for (DlgSelection* s = m_pAnchor->sel_head; s; s = s->next) {
      s->TakeParent(s->Object()->Parent());
      s->SyncFromObject();
      s->SetDragSnapshot();
    }
  }
  doc_->SetMoving(0);
  if (recording) root->EndUndo();
  for (DlgObject* obj : moved) doc_->SyncGeometryProps(obj);
}

bool DlgEditCanvas::TakesTemplate(const DlgObject* pTmplObj) const {
  if (!m_pAnchor || ReadOnly(m_pAnchor) || !pTmplObj) return false;
  const DlgRootAnchor* tmpl_root = pTmplObj->RootAnchor();
  return tmpl_root && tmpl_root->Document() == doc_;
}

DlgObject* DlgEditCanvas::DropTarget(DlgObject* pTmplObj, DlgPoint point, unsigned keys) {
  if (!TakesTemplate(pTmplObj)) return nullptr;
  // An object made from a template is read after the whole template: it
  // cannot go into the template itself or any object inside it, and goes
  // to the first container outside.
  auto inside_template = [pTmplObj](const DlgObject* o) {
    for (; o; o = o->Parent())
      if (o == pTmplObj) return true;
    return false;
  };
  for (DlgObject* o = ObjectAt(point, keys); o; o = o->Parent()) {
    if (o->IsContainer() && !inside_template(o)) return o;
  }
  return nullptr;
}

int DlgEditCanvas::Drop(DlgObject* pTmplObj, DlgPoint point, unsigned keys) {
  if (!TakesTemplate(pTmplObj)) return 0;
  DlgObject* container = DropTarget(pTmplObj, point, keys);
  return InsertFromTemplate(pTmplObj, point, container) ? 1 : 0;
}

namespace {

// An object dropped near or past an edge of its container is moved in so
// that it lies inside the container (as far as it fits).
void KeepInside(DlgObject* obj, const DlgObject* container, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Larger than the container, it takes the container's size.
  const int32_t cw = container->Rect().Width(), ch = container->Rect().Height();
  const bool wide = obj->Rect().Width() > cw, tall = obj->Rect().Height() > ch;
  if (wide) w = obj->SizeToUnitX(cw);
  if (tall) h = obj->SizeToUnitY(ch);
  if (wide || tall) obj->SetGeometry(x, y, w, h);
  // Past the right or bottom edge it moves back, before the left or top
  // edge (a press on a container's handle, which lies outside it) it moves
  // in; as far as it fits, the top-left corner wins.
  const DlgRect& r = obj->Rect();
  const int64_t over_x = int64_t{r.right} - container->Rect().Width();
  const int64_t over_y = int64_t{r.bottom} - container->Rect().Height();
  const int64_t px = std::max<int64_t>(0, over_x > 0 ? r.left - over_x : r.left);
  const int64_t py = std::max<int64_t>(0, over_y > 0 ? r.top - over_y : r.top);
  if (px == r.left && py == r.top) return;
  // Units are whole: the position is rounded toward the container's
  // top-left so that the object ends inside.
  if (px != r.left) x = obj->ToUnitX(static_cast<int32_t>(px));
  if (py != r.top) y = obj->ToUnitY(static_cast<int32_t>(py));
  obj->SetGeometry(x, y, w, h);
}

// The size in units an object made from the template takes: its width and
// height properties when set, else the class's default size.
void TemplateSize(CDlgEditDoc* doc, const DlgObject* tmpl, int32_t* w, int32_t* h) {
  *w = 10;
  *h = 1;
  const PluginCallbacks* cb = doc->Plugin();
  if (cb && cb->DefaultSize) {
    int dw = 10, dh = 1;
    cb->DefaultSize(tmpl->ClassName(), &dw, &dh);
    *w = dw;
    *h = dh;
  }
  DlgPropValue* pw = tmpl->Props().FindNative(PROP_NATIVE_WIDTH, true);
  DlgPropValue* ph = tmpl->Props().FindNative(PROP_NATIVE_HEIGHT, true);
  if (pw && pw->Val().type == VAL_INT) *w = pw->Val().data.num;
  if (ph && ph->Val().type == VAL_INT) *h = ph->Val().data.num;
}

// The container that takes an object made from the template, from the one
// asked for up through its parents: not a template's child inside an object
// made from the template (it is written as lines of that object, with no
// block to hold children), neither the template nor inside it (a dialog
// would hold a copy of itself), and for a template with children one that
// holds it whole (shrunk to a smaller one, its children would lie outside
// it), and not one whose new last child would be written ahead of the
// template (the file would name the template before it is read), nor one
// so deep that the file would nest the new object beyond what a load reads.
// Null when none is.
DlgObject* HoldingContainer(const DlgObject* tmpl, DlgObject* container, int32_t w, int32_t h) {
  const bool whole = tmpl->GetHead() != nullptr;
  const int64_t need_w = tmpl->SizeToPixelX(w), need_h = tmpl->SizeToPixelY(h);
  const bool made_from = tmpl->Name()[0] != '~';
  for (; container; container = container->Parent()) {
    if (container->HasFlag(DLG_F_TEMPLATE_CHILD) || container->IsWithin(tmpl)) continue;
    const DlgFilePlace place = DlgPlaceUnder(container, nullptr, true);
    if (made_from && !DlgWrittenAfter(place, tmpl)) continue;
    if (place.size() > kDlgMaxFileDepth) continue;
    if (whole && (need_w > container->Rect().Width() || need_h > container->Rect().Height())) continue;
    return container;
  }
  return nullptr;
}

}  // namespace

DlgObject* DlgEditCanvas::InsertFromTemplate(DlgObject* pTmplObj, DlgPoint point, DlgObject* container) {
  SYS_ASSERT(pTmplObj);
  if (pTmplObj->HasFlag(DLG_F_ALWAYS_ROOT)) container = nullptr;
  int32_t w = 10, h = 1;
  TemplateSize(doc_, pTmplObj, &w, &h);
  const bool asked_root = !container;
  container = HoldingContainer(pTmplObj, container, w, h);
  // Only a template may make a dialog; one without a container that holds
  // it is refused as any other that may not be a root.
  if (!container && (!pTmplObj->HasFlag(DLG_F_CAN_BE_ROOT | DLG_F_ALWAYS_ROOT) ||
                     (!asked_root && !pTmplObj->HasFlag(DLG_F_TEMPLATE | DLG_F_CLASS_DEFAULT)))) {
    doc_->StatusError("This object cannot be used as a root object");
    return nullptr;
  }
  if (!container) SYS_ASSERT(pTmplObj->HasFlag(DLG_F_TEMPLATE | DLG_F_CLASS_DEFAULT));
  // The insert's undo step records whether the dialog was modified before
  // it, so that undoing it returns to an unmodified dialog.
  const bool was_modified = doc_->IsModified();
  DlgRootAnchor* root = &doc_->Root();
  DlgAnchor* anchor = container ? container->Anchor() : new DlgAnchor(root);
  DlgView* pView = container ? doc_->ActivateAnchorView(anchor, 0) : nullptr;
  if (!pView) pView = this;

  DlgObject* obj = pTmplObj->Clone(anchor, container, DLG_LINK_LAST_CHILD, "Untitled1");
  // A class default object (named "~" and its class) is copied; any other
  // template becomes the new object's template, children and all.
  if (pTmplObj->Name()[0] != '~') {
    obj->SetTemplate(pTmplObj);
    pTmplObj->InstantiateChildren(anchor, obj);
  }
  obj->BecomePlaced();
  char name[32];
  for (int n = 1;; ++n) {
    std::snprintf(name, sizeof name, "%s%d", "Untitled", n);
    if (obj->SetName(name)) break;
  }
  if (!container) {
    pView = doc_->ActivateAnchorView(anchor, 1);
    SYS_ASSERT(pView);
  }

  {
    DlgContextBracket bracket(anchor, pView);
    int32_t x = 0, y = 0;
    if (container) {
      const DlgRect c = container->GetCanvasRect();
      x = obj->ToUnitX(point.x - c.left);
      y = obj->ToUnitY(point.y - c.top);
    }
    // The new object keeps its place and size in its geometry properties,
    // as a loaded one does: without them in use, a save would write it
    // without a position and later moves would not reach the file.
    obj->ResetGeometryTaken();
    obj->ApplyGeometryProps(0);
    obj->SetGeometry(x, y, w, h);
    if (container) KeepInside(obj, container, x, y, w, h);
    // The copies of the template's children take their places from their
    // properties as a load gives them (those of a template in a dialog not
    // shown yet have none to copy).
    for (DlgObject* c = obj->GetHead(); c; c = c->Next()) c->ApplyGeometryProps(1);
    doc_->SyncGeometryProps(obj);
    doc_->SetModifiedFlag(was_modified);
    anchor->ClearSelection();
    obj->Select();
    if (root->ClearRedo() && root->BeginUndo()) {
      if (!container) new DlgUndoItem_ANCHOR(&doc_->History().UndoList(), anchor, 1);
      new DlgUndoItem_OBJECT(&doc_->History().UndoList(), obj, 1);
      doc_->SetModifiedFlag(true);
      root->EndUndo();
    }
  }
  obj->ListInXref();
  doc_->SetModifiedFlag(true);
  // The view opened for a new dialog before the dialog had its size.
  if (!container) pView->DialogMade();
  return obj;
}
