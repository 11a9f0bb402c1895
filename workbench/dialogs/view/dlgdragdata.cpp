#include "workbench/dialogs/view/dlgdragdata.h"

#include <cstring>
#include <random>

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/framework/fwapp.h"

const char* const kDlgDragMime = "application/x-qx.yq.dlgobj.local";

namespace {

// The token of this process: a drop of data made by another one is refused.
uint32_t ProcessToken() {
  static const uint32_t token = [] {
    std::random_device rd;
    uint32_t t = rd();
    return t ? t : 1u;
  }();
  return token;
}

// The payload: token, object id, both little-endian u32.
constexpr int kPayloadSize = 8;

void PutU32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// The property that marks a window taking the pick with its presses.
constexpr const char* kPickTarget = "dlgPickTarget";

// Ends a pending pick at a press of the left or right button anywhere but
// in a window that takes it (as the next press ends a drag begun with no
// button held): the press in the empty area of the application or in
// another window cancels it.
class PickWatcher : public QObject {
 public:
  explicit PickWatcher(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (DlgPick_Pending() && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
                              t == QEvent::NonClientAreaMouseButtonPress)) {
      // The press goes to the innermost window first: one on a canvas's
      // scroll bar is a press elsewhere too. The top-level window that
      // hands every press on to its widgets is no window of its own.
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && !w->property(kPickTarget).toBool()) DlgPick_Clear();
    }
    return QObject::eventFilter(watched, event);
  }
};

struct Pick {
  Pick() = default;
  Pick(const Pick&) = delete;
  Pick& operator=(const Pick&) = delete;
  // The watcher goes with the pick it clears.
  ~Pick() { delete watcher.data(); }
  bool pending = false;
  uint32_t id = 0;
  QPointer<PickWatcher> watcher;
};

// The pending pick is one of the application's parts; with no application
// there is none.
Pick* ThePick() {
  FwApp* app = Fw_App();
  return app != nullptr ? &app->Part<Pick>() : nullptr;
}

}  // namespace

QMimeData* DlgDragData_Encode(const DlgObject* obj) {
  auto* data = new QMimeData;
  char buf[kPayloadSize];
  PutU32(buf, ProcessToken());
  PutU32(buf + 4, obj ? obj->Id() : 0);
  data->setData(QString::fromLatin1(kDlgDragMime), QByteArray(buf, kPayloadSize));
  return data;
}

DlgObject* DlgDoc_FindObjectById(CDlgEditDoc* doc, uint32_t id) {
  if (!doc || !id) return nullptr;
  for (DlgAnchor* a = doc->Root().head; a; a = a->next)
    if (DlgObject* r = a->RootObject())
      if (DlgObject* found = r->FindById(id)) return found;
  return nullptr;
}

DlgObject* DlgDragData_Decode(const QMimeData* data, CDlgEditDoc* doc) {
  if (!data || !doc) return nullptr;
  const QByteArray bytes = data->data(QString::fromLatin1(kDlgDragMime));
  if (bytes.size() != kPayloadSize) return nullptr;
  if (GetU32(bytes.constData()) != ProcessToken()) return nullptr;
  return DlgDoc_FindObjectById(doc, GetU32(bytes.constData() + 4));
}

DlgDropDecision DlgDropSource_Query(bool escape, unsigned buttons, unsigned cancel_mask, unsigned drop_mask,
                                    bool started) {
  if (escape || (buttons & cancel_mask)) return DlgDropDecision::Cancel;
  const bool ends = drop_mask ? !(buttons & drop_mask) : (buttons & (DLG_BUTTON_LEFT | DLG_BUTTON_RIGHT)) != 0;
  if (!ends) return DlgDropDecision::Continue;
  return started ? DlgDropDecision::Drop : DlgDropDecision::Cancel;
}

void DlgPick_Set(const DlgObject* obj) {
  Pick* pick = ThePick();
  if (pick == nullptr) return;
  pick->pending = obj != nullptr;
  pick->id = obj ? obj->Id() : 0;
  if (pick->pending && !pick->watcher && qApp) {
    pick->watcher = new PickWatcher(qApp);
    qApp->installEventFilter(pick->watcher);
  }
}

void DlgPick_Clear() {
  if (Pick* pick = ThePick()) {
    pick->pending = false;
    pick->id = 0;
  }
}

void DlgPick_MarkTarget(QWidget* w) { w->setProperty(kPickTarget, true); }

bool DlgPick_Pending() {
  const Pick* pick = ThePick();
  return pick != nullptr && pick->pending;
}

DlgObject* DlgPick_Take(CDlgEditDoc* doc) {
  if (!DlgPick_Pending()) return nullptr;
  const uint32_t id = ThePick()->id;
  DlgPick_Clear();
  return DlgDoc_FindObjectById(doc, id);
}
