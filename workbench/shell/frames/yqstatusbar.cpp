/*
 * Builds the environment's status bar on FwStatusBar, where every pane is a YqPane that reads the
 * StatusModel held by the bar. Changes go to the model first and are then pushed out to the panes.
 * Message, Info, Warning and Error format their text and pass it to SetMessage with a kind.
 * ShowProgress and StepProgress drive the progress text pane and the bar. The line, line-number
 * and coordinate groups get their fields on first show and are marked active in the model.
 * UpdatePaneInfo carries the model's active set, styles and texts over to the panes, and Create
 * must run first because it makes the panes and the progress bar the rest rely on.
 */
#include "workbench/shell/frames/yqstatusbar.h"

#include <algorithm>
#include <cstdarg>

#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>

#include "workbench/framework/fwstatuspane.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/controls/indicator.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"

namespace {

// The progress text takes at most this part of the bar: an open or a save
// of a deep path shows the path shortened in its middle, and the window
// that holds the bar keeps its width.
constexpr int kProgressTextShare = 3;
// Room beside the progress text for the pane's border and margins.
constexpr int kProgressTextPadding = 8;

// A pane of the environment's bar: the message pane paints its kind's
// colours, the network pane its circle.
class YqPane : public FwStatusPane {
 public:
  // The pane's id, style and width come from row `index` of kStatusPanes, so `index` must lie in 0
  // to SP_COUNT - 1. The model is borrowed from the bar, not owned.
  YqPane(int index, const StatusModel* model)
      : FwStatusPane(kStatusPanes[index].id, kStatusPanes[index].style, kStatusPanes[index].width),
        index_(index),
        model_(model) {
    if (index == SP_NETWORK) setMouseTracking(true);
  }

  QSize sizeHint() const override {
    // For a pane 24 pixels high the width becomes at least 24 - 10 + 4 = 18: the 14-pixel circle
    // plus 4.
    QSize s = FwStatusPane::sizeHint();
    // The circle needs its diameter (the height less 10) and a margin.
    if (index_ == SP_NETWORK) s.setWidth(std::max(s.width(), s.height() - 10 + 4));
    return s;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (index_ == SP_NETWORK) {
      FwStatusPane::paintEvent(event);
      PaintCircle();
      return;
    }
    // The coloured look is used only for a non-plain kind, with no progress shown, and while the
    // pane still shows the model's message. Once the pane's text is set to anything else, the base
    // class paints it plainly.
    if (index_ == SP_MESSAGE && model_->Kind() != SK_PLAIN && !model_->ProgressShown() &&
        Text() == QString::fromStdString(model_->Message())) {
      QPainter p(this);
      p.fillRect(Inner(), CYqStatusBar::KindBackground(model_->Kind()));
      // Black text on the yellow warning background; white on the navy notice and red error
      // backgrounds.
      p.setPen(model_->Kind() == SK_WARNING ? Qt::black : Qt::white);
      p.setFont(font());
      // The text is inset 3 pixels on the left and 2 on the right of the pane's inner rectangle.
      p.drawText(Inner().adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, Text());
      return;
    }
    FwStatusPane::paintEvent(event);
  }

  void PaintCircle() {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The diameter is the height less 10, never under 4: a 24-pixel pane gets 14 and a 12-pixel
    // pane gets 4.
    int d = std::max(4, height() - 10);
    QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(CYqStatusBar::NetFill(model_->NetStateNow()));
    p.drawEllipse(circle);
    // The highlight sits in the upper left quarter, off the centre.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The highlight's side is a fifth of the diameter, placed a fifth in from the circle's left
    // and top.
    p.drawEllipse(QRectF(circle.left() + d * 0.2, circle.top() + d * 0.2, d * 0.2, d * 0.2));
  }

  void mousePressEvent(QMouseEvent* event) override {
    // Other panes and other buttons go to the base class; a left press on the network pane counts
    // as a click.
    if (index_ != SP_NETWORK || event->button() != Qt::LeftButton) return FwStatusPane::mousePressEvent(event);
    Click(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // On the network pane a double click of any button is handled as a click as well.
    if (index_ != SP_NETWORK) return FwStatusPane::mouseDoubleClickEvent(event);
    Click(event);
  }
  bool event(QEvent* e) override {
    // The tooltip text is built when it is shown, so it follows the server link's current state;
    // passing rect() keeps it tied to this pane.
    if (index_ == SP_NETWORK && e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      QToolTip::showText(help->globalPos(), ToolTipText(), this, rect());
      return true;
    }
    return FwStatusPane::event(e);
  }

 public:
  // The checks run in order: no active connection gives INACTIVE even when something is pending,
  // then pending gives BUSY, and anything else is CONNECTED.
  static QString ToolTipText() {
    ServerLink* s = Shell_Neighbours().server;
    if (!s->AnyActive()) return "Network Status: INACTIVE";
    if (s->AnyPending()) return "Network Status: BUSY";
    return "Network Status: CONNECTED (click to disconnect)";
  }

 private:
  // Acts on the state the model last recorded through UpdateServerPane, not on a fresh query.
  // Connected closes every connection and busy beeps. Any other state leaves the event ignored so
  // it passes on.
  void Click(QMouseEvent* event) {
    switch (model_->NetStateNow()) {
      case NET_CONNECTED: Shell_Neighbours().server->CloseAll(); break;
      case NET_BUSY: Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION); break;
      default: event->ignore(); return;
    }
    event->accept();
  }

  int index_;
  const StatusModel* model_;
};

// Formats printf-style arguments through Status_Format; the va_list is used up, so each caller
// ends it right after.
std::string Formatted(const char* format, va_list args) { return Status_Format(format, args); }

}  // namespace

CYqStatusBar::CYqStatusBar(QWidget* parent) : FwStatusBar(parent) {}

// SK_PLAIN and unknown kinds give an invalid QColor. The message pane paints its own background
// only for non-plain kinds.
QColor CYqStatusBar::KindBackground(int kind) {
  switch (kind) {
    case SK_NOTICE: return QColor(0, 0, 128);
    case SK_WARNING: return QColor(255, 255, 0);
    case SK_ERROR: return QColor(255, 0, 0);
    default: return QColor();
  }
}

// Every state other than connected or busy, inactive included, is grey.
QColor CYqStatusBar::NetFill(int state) {
  switch (state) {
    case NET_CONNECTED: return QColor(0, 255, 0);
    case NET_BUSY: return QColor(255, 255, 0);
    default: return QColor(192, 192, 192);
  }
}

// Always returns true. Panes are added in index order, so a pane's index is its kStatusPanes row.
// The progress bar sits in the progress pane and runs from 0 to 100.
bool CYqStatusBar::Create(QWidget* parent, int id) {
  setParent(parent);
  setObjectName(QString::number(id));
  GUI_SetStandardFont(this);
  for (int i = 0; i < SP_COUNT; ++i) AddPane(new YqPane(i, &model_));
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  // The progress pane must not yet hold a child when the bar is placed there.
  SYS_ASSERT(!Pane(SP_PROGRESS_BAR)->Child());
  Pane(SP_PROGRESS_BAR)->SetChild(progress_);
  // Only these panes are activated here; the progress, line, line-number and coordinate groups are
  // turned on later by their own calls.
  for (int p : {SP_MESSAGE, SP_OVR, SP_CAP, SP_NUM, SP_NETWORK, SP_RUN}) model_.Activate(p, true);
  // Applies the activations above to the panes, then records the network state before the first
  // paint.
  UpdatePaneInfo();
  UpdateServerPane();
  return true;
}

// A pane outside 0 to SP_COUNT - 1 gives null rather than reading past fields_.
CIndicatorEdit* CYqStatusBar::Field(int pane) const { return pane >= 0 && pane < SP_COUNT ? fields_[pane] : nullptr; }

void CYqStatusBar::MakeFields(int first, int last) {
  for (int pane = first; pane <= last; ++pane) {
    // A field made once is kept, so a group that is shown, hidden and shown again reuses its
    // widgets.
    if (fields_[pane] != nullptr) continue;
    CIndicatorEdit* field = nullptr;
    switch (pane) {
      case SP_LINENUMBER: field = new CLineNumberIndicator; break;
      case SP_LINE: field = new CLineIndicator; break;
      case SP_COLUMN: field = new CColumnIndicator; break;
      case SP_X: field = new CCoordXIndicator; break;
      case SP_Y: field = new CCoordYIndicator; break;
      case SP_WIDTH: field = new CCoordWidthIndicator; break;
      case SP_HEIGHT: field = new CCoordHeightIndicator; break;
      default: continue;  // a label
    }
    SYS_ASSERT(!Pane(pane)->Child());
    // Each field starts 0 wide and 16 high inside its pane and takes the pane's id from
    // kStatusPanes.
    field->Create(QRect(0, 0, 0, 16), Pane(pane), kStatusPanes[pane].id);
    // The pane takes the field's own width before the field is fitted into
    // the pane, which has no size of its own yet.
    Pane(pane)->SetPaneWidth(field->width() + 2);
    Pane(pane)->SetChild(field);
    fields_[pane] = field;
  }
}

// The four printf-style entry points differ only in the kind they pass: plain here, then notice,
// warning and error.
void CYqStatusBar::Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Formatted(format, args);
  va_end(args);
  SetMessage(SK_PLAIN, text.c_str());
}

void CYqStatusBar::Info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Formatted(format, args);
  va_end(args);
  SetMessage(SK_NOTICE, text.c_str());
}

void CYqStatusBar::Warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Formatted(format, args);
  va_end(args);
  SetMessage(SK_WARNING, text.c_str());
}

void CYqStatusBar::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Formatted(format, args);
  va_end(args);
  SetMessage(SK_ERROR, text.c_str());
}

void CYqStatusBar::SetMessage(int kind, const char* text) {
  // A null text is a failed check.
  SYS_ASSERT(text);
  bool had_progress = model_.ProgressShown();
  model_.SetMessage(kind, text);
  // The layout is redone only when a progress display was up, since the model's message replaces
  // it.
  if (had_progress) UpdatePaneInfo();
  FwStatusPane* pane = Pane(SP_MESSAGE);
  pane->SetText(QString::fromStdString(model_.Message()));
  // repaint rather than update draws the text at once, before control returns to the event loop.
  pane->repaint();
}

void CYqStatusBar::GiveWay() {
  // The menu prompt is cleared every time; the message pane is blanked only when the model reports
  // that its message gave way.
  ShowPrompt(QString());
  if (!model_.GiveWay()) return;
  FwStatusPane* pane = Pane(SP_MESSAGE);
  pane->SetText(QString());
  pane->update();
}

void CYqStatusBar::ShowProgress(const char* text, int64_t lower, int64_t upper) {
  // A non-empty text with a nonzero upper bound starts a progress display. Any other call ends
  // one, and it does nothing when none is shown.
  if (text != nullptr && *text != '\0' && upper != 0) {
    model_.ShowProgress(text, lower, upper);
    Pane(SP_MESSAGE)->SetText(QString());
    // Example: on a 900-pixel bar the text pane is at most 300 wide. A text 420 wide gets a 300
    // pane and is elided in the middle to 292 pixels. A text 100 wide gets a 108 pane.
    const int widest = width() / kProgressTextShare;
    const QString whole = QString::fromUtf8(text);
    Pane(SP_PROGRESS_TEXT)
        ->SetPaneWidth(std::min(GUI_GetTextExtent(this, text).width() + kProgressTextPadding, widest));
    Pane(SP_PROGRESS_TEXT)->SetText(fontMetrics().elidedText(whole, Qt::ElideMiddle, widest - kProgressTextPadding));
    progress_->setValue(0);
    // Each setValue on the bar is counted for ProgressRepaints.
    ++progress_repaints_;
  } else {
    if (!model_.ProgressShown()) return;
    model_.HideProgress();
    // The model's message returns to the message pane that the progress display blanked.
    Pane(SP_MESSAGE)->SetText(QString::fromStdString(model_.Message()));
  }
  // Both branches change which panes are active, so the layout is rebuilt.
  UpdatePaneInfo();
}

void CYqStatusBar::StepProgress(int64_t position) {
  // The bar moves only when the model's StepProgress returns true; repaint then draws it at once.
  if (!model_.StepProgress(position)) return;
  progress_->setValue(model_.LastPercent());
  ++progress_repaints_;
  progress_->repaint();
}

void CYqStatusBar::ShowLineColumn(bool show) {
  if (show) MakeFields(SP_LINE_LABEL, SP_COLUMN);
  // Label panes have no field and so are never editable; a field is editable only while it is
  // shown.
  for (int p = SP_LINE_LABEL; p <= SP_COLUMN; ++p) model_.Activate(p, show, show && fields_[p] != nullptr);
}

void CYqStatusBar::ShowLineNumber(bool show) {
  if (show) MakeFields(SP_LINENUMBER, SP_LINENUMBER);
  model_.Activate(SP_LINENUMBER_LABEL, show);
  // The line-number field is editable whenever it is shown.
  model_.Activate(SP_LINENUMBER, show, show);
}

void CYqStatusBar::SetCurrentObject(const void* object, bool editable) {
  // Fields are made only when an object is current; with none, every coordinate pane is
  // deactivated.
  if (object != nullptr) MakeFields(SP_X_LABEL, SP_HEIGHT);
  for (int p = SP_X_LABEL; p <= SP_HEIGHT; ++p)
    model_.Activate(p, object != nullptr, object != nullptr && editable && fields_[p] != nullptr);
  if (object == nullptr) {
    object_ = nullptr;
    return;
  }
  // The designer hears only of a change. Because a null resets object_, the next object after none
  // is always announced.
  if (object != object_) {
    object_ = object;
    Shell_Neighbours().designer->CurrentObject(object);
  }
}

void CYqStatusBar::UpdateServerPane() {
  ServerLink* s = Shell_Neighbours().server;
  // No active connection is inactive even while exchanges are pending; after that, pending means
  // busy.
  int state = !s->AnyActive() ? NET_INACTIVE : s->AnyPending() ? NET_BUSY : NET_CONNECTED;
  // The pane repaints only when the model reports that the state changed.
  if (model_.SetNetState(state)) Pane(SP_NETWORK)->update();
}

void CYqStatusBar::UpdatePaneInfo() {
  // Returns at once unless the model says its pane set must be rebuilt, so repeated calls cost
  // little.
  if (!model_.Rebuild()) return;
  std::vector<bool> active(SP_COUNT);
  // The styles first: the bar lays a pane out as its style stretches it
  // when it takes the pane in.
  for (int i = 0; i < SP_COUNT; ++i) {
    active[static_cast<size_t>(i)] = model_.IsActive(i);
    if (!model_.IsActive(i)) continue;
    FwStatusPane* pane = Pane(i);
    unsigned style = model_.Style(i);
    // A pane whose table style is normal loses its border when it holds a child or has the id
    // ID_NONE.
    if (kStatusPanes[i].style == FW_PANE_NORMAL && (pane->Child() != nullptr || kStatusPanes[i].id == ID_NONE))
      style = FW_PANE_NOBORDERS;
    pane->SetStyle(style);
  }
  // The active flags go to the base class in one call, after every style is set.
  SetActivePanes(active);
  for (int i = 0; i < SP_COUNT; ++i) {
    if (!model_.IsActive(i)) continue;
    FwStatusPane* pane = Pane(i);
    // The message and progress texts come from the model. A pane with a child is blanked and its
    // child enabled by the model's editable flag. Any other pane shows the table's fixed text.
    if (i == SP_MESSAGE)
      pane->SetText(QString::fromStdString(model_.Message()));
    else if (i == SP_PROGRESS_TEXT)
      pane->SetText(QString::fromStdString(model_.ProgressText()));
    else if (pane->Child() != nullptr) {
      pane->SetText(QString());
      pane->Child()->setEnabled(model_.IsEditable(i));
    } else
      pane->SetText(QString::fromUtf8(kStatusPanes[i].text));
  }
  update();
}

void CYqStatusBar::UpdatePanes() {
  // Updates in this order: network state, then the base class's update, then a single
  // UpdatePaneInfo that applies whatever those changed in the model.
  UpdateServerPane();
  FwStatusBar::UpdatePanes();
  UpdatePaneInfo();
}

// The field of a group says whether the group is shown; a field shows the
// record's text (not while the user types in it).
void CYqStatusBar::ApplyPaneUpdate(int index, const FwCmdUI& ui) {
  // The SP_LINE, SP_LINENUMBER and SP_X updates decide whether their whole groups show; the
  // designer is asked for its object only while the X pane is shown.
  switch (index) {
    case SP_LINE: ShowLineColumn(ui.shown); break;
    case SP_LINENUMBER: ShowLineNumber(ui.shown); break;
    case SP_X: {
      bool editable = false;
      const void* object = ui.shown ? Shell_Neighbours().designer->PrimaryObject(&editable) : nullptr;
      SetCurrentObject(object, editable);
      break;
    }
    default: break;
  }
  CIndicatorEdit* field = Field(index);
  if (field == nullptr) {
    FwStatusBar::ApplyPaneUpdate(index, ui);
    return;
  }
  // The base class gets a copy without the text, so it leaves the field's text alone; the field
  // takes the text itself, and only while shown.
  FwCmdUI pane_ui = ui;
  pane_ui.text.reset();
  FwStatusBar::ApplyPaneUpdate(index, pane_ui);
  if (ui.text && ui.shown) field->UpdateText(QString::fromStdString(*ui.text));
}
