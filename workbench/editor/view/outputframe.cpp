/*
 * Builds the output pane's tab window, with one editor view per tab, and gets each view's slots,
 * the opening tab and the state restore from the OutputTabSource. It marks itself painted as soon
 * as it or any tab view paints; the output document waits for that before writing through a view.
 * A tab view being hidden reports the current tab as last active. On the first show it places
 * itself at the bottom unless a saved placement exists. The destructor frees the views together
 * with their slots.
 */
#include "workbench/editor/view/outputframe.h"

#include <QEvent>
#include <QMdiArea>
#include <QTabBar>
#include <QSplitter>
#include <QTabWidget>

#include "workbench/editor/view/editview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/base/sysassert.h"

COutputFrame::COutputFrame(FwDocument* doc, OutputTabSource tabs) : FwHandlers(doc), source_(std::move(tabs)) {
  SYS_ASSERT(source_.make_slots && source_.opening_tab && source_.activated && source_.restore_state);
}

COutputFrame::~COutputFrame() {
  // The views go before the operations they ask.
  if (tabs_) tabs_->disconnect();
  SetActiveView(nullptr);
  for (CEditorView*& v : views_) {
    if (!v) continue;
    // The slots are read before the view is deleted, because the view is the only holder of them.
    EditDocSlots* doc_slots = v->Slots();
    delete v;
    v = nullptr;
    delete doc_slots;
  }
}

void COutputFrame::CreateClient(FwDocTemplate* tmpl) {
  // May run only once per frame.
  if (tabs_ != nullptr) SYS_FAIL("COutputFrame::OnCreateClient() illegally called twice");
  tabs_ = new QTabWidget(Splitter());
  tabs_->setTabPosition(QTabWidget::South);
  static const char* const kNames[OUTPUT_TABS] = {"Build", "Debug", "Find in Files"};
  for (int i = 0; i < OUTPUT_TABS; ++i) {
    views_[i] = new CEditorView(Document(), nullptr, source_.shared, source_.make_slots(i));
    tabs_->addTab(views_[i], kNames[i]);
  }
  Splitter()->addWidget(tabs_);
  // Used unchecked as an index into views_, so the source must answer 0 to 2.
  const int last_active = source_.opening_tab();
  tabs_->setCurrentIndex(last_active);
  for (CEditorView* v : views_) {
    v->OnInitialUpdate();
    // The filter lets the frame see each view's paint and hide events.
    v->installEventFilter(this);
  }
  SetActiveView(views_[last_active]);
  QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int i) {
    if (i >= 0 && i < OUTPUT_TABS) SetActiveView(views_[i]);
  });
  source_.restore_state(last_active);
  // The frame's kind and icon: the tabs are its client already.
  CChildFrame::CreateClient(tmpl);
  // Wide and low, at the bottom of the main frame's area, unless it has a
  // place of its own (showEvent).
  const QSize one = views_[0]->sizeHint();
  // 80 columns wide and two fifths of 25 rows high, plus the tab bar. With 16-pixel lines, for
  // example, that is 160 pixels plus the bar.
  resize(one.width(), one.height() * 2 / 5 + tabs_->tabBar()->sizeHint().height());
}

void COutputFrame::showEvent(QShowEvent* event) {
  CChildFrame::showEvent(event);
  // Placement happens only on the first show.
  if (placed_) return;
  placed_ = true;
  // The place it was closed at, which the application's windows gave it;
  // the first time wide and low at the bottom.
  FwApp* app = Fw_App();
  if (app != nullptr && app->Windows().HasPlacement(IDR_OUTPUTTYPE)) return;
  if (QMdiArea* area = mdiArea(); area && area->viewport()->height() > height())
    move(0, area->viewport()->height() - height());
}

int COutputFrame::ActiveTab() const { return tabs_ ? tabs_->currentIndex() : -1; }

CEditorView* COutputFrame::TabView(int tab) const { return tab >= 0 && tab < OUTPUT_TABS ? views_[tab] : nullptr; }

// The source hears of the switch, which the output document records as the tab that opens next
// time.
void COutputFrame::ActivateTab(int tab) {
  SYS_ASSERT(tabs_);
  tabs_->setCurrentIndex(tab);
  source_.activated(tab);
}

void COutputFrame::paintEvent(QPaintEvent* event) {
  painted_ = true;
  CChildFrame::paintEvent(event);
}

bool COutputFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) painted_ = true;
  // Hiding a tab view, for example when the pane closes, records the current tab as the last
  // active one.
  if (event->type() == QEvent::Hide && ActiveTab() >= 0) source_.activated(ActiveTab());
  return CChildFrame::eventFilter(watched, event);
}

std::span<const FwCmdEntry<COutputFrame>> COutputFrame::Handlers() {
  // Both new window and split are disabled and do nothing, because the pane is a single window.
  static const FwCmdEntry<COutputFrame> handlers[] = {
      {ID_WINDOW_NEW, ID_WINDOW_NEW, &COutputFrame::OnOneWindowOnly, &COutputFrame::OnUpdateOneWindowOnly},
      {ID_WINDOW_SPLIT, ID_WINDOW_SPLIT, &COutputFrame::OnOneWindowOnly, &COutputFrame::OnUpdateOneWindowOnly},
  };
  return handlers;
}
