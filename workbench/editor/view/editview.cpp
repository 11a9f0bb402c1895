/*
 * A Qt widget that shows and edits an EditorModel: key, mouse, wheel and focus events become model
 * calls, and painting asks the model for each visible row's runs and markers. The model keeps the
 * scroll position; SyncScrollBars copies it into two ViewScrollBars with syncing_ set so that
 * their valueChanged does not feed back, while a user's move of a bar moves the model. Two panes
 * of one document in a splitter find each other through Sibling and share line wrap and the left
 * column. Commands reach the view through kMap and go on to the model, the document's
 * EditDocSlots, the dialogs or printing.
 */
#include "workbench/editor/view/editview.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrinter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSplitter>
#include <QVarLengthArray>

#include "workbench/editor/txtline.h"
#include "workbench/editor/view/editdoc.h"
#include "workbench/editor/view/editorrows.h"
#include "workbench/editor/view/editprint.h"
#include "workbench/editor/view/printpreview.h"
#include "workbench/editor/view/editdialogs.h"
#include "workbench/editor/view/linedraw.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwsplitbox.h"
#include "workbench/shell/frames/editbar.h"
#include "workbench/shell/frames/mainframe.h"
#include "workbench/shell/frames/yqapp.h"
#include "workbench/shell/frames/yqstatusbar.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"

namespace {

// The arrow that marks a wrapped row.
const QColor kWrapGlyphColour(128, 0, 0);

// Builds an opaque QColor from the red, green and blue parts of a settings colour.
QColor Qc(CfgColor c) {
  return QColor(static_cast<int>(Cfg_Red(c)), static_cast<int>(Cfg_Green(c)), static_cast<int>(Cfg_Blue(c)));
}

// Maps the Qt keys the model handles to EditKey: Return and Enter are one key, Backtab is Tab (the
// caller passes it as shifted), and every other key is Other, which the caller then tries as typed
// text.
EditKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_Insert: return EditKey::Insert;
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditKey::Return;
    case Qt::Key_Backspace: return EditKey::Back;
    case Qt::Key_Delete: return EditKey::Delete;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return EditKey::Tab;
    case Qt::Key_Left: return EditKey::Left;
    case Qt::Key_Right: return EditKey::Right;
    case Qt::Key_Up: return EditKey::Up;
    case Qt::Key_Down: return EditKey::Down;
    case Qt::Key_PageUp: return EditKey::PageUp;
    case Qt::Key_PageDown: return EditKey::PageDown;
    case Qt::Key_Home: return EditKey::Home;
    case Qt::Key_End: return EditKey::End;
    default: return EditKey::Other;
  }
}

// A scroll bar that the view moves without it asking for a paint of its
// own: the view repaints itself and its bars in one pass after moving them.
// A bar that repaints alone (when the view is marked first) makes the
// window system paint the view beneath it a second time.
//
// The view repaints whole at every change (a line of output, a page), and
// its bars with it; a bar whose looks did not change is drawn from the
// picture it last painted (the style's gradients are filled by pool
// threads, a wake for every few rows, at every paint).
class ViewScrollBar : public QScrollBar {
 public:
  ViewScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}
  // Set by SyncScrollBars around its own range, page and value changes so that
  // QScrollBar::sliderChange, and the repaint it asks for, is skipped.
  bool quiet = false;

 protected:
  void sliderChange(SliderChange change) override {
    if (!quiet) QScrollBar::sliderChange(change);
  }
  void paintEvent(QPaintEvent* event) override {
    // Under the mouse or with a button held the bar shows what is hovered
    // or pressed, which only the bar itself knows.
    if (underMouse() || QApplication::mouseButtons() != Qt::NoButton) {
      // Dropping the cached picture makes the next quiet paint draw the bar afresh.
      picture_ = QPixmap();
      QScrollBar::paintEvent(event);
      return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    // Every input the style's drawing depends on for a bar at rest; when all of them match the
    // last paint, the cached pixmap is drawn again without calling the style.
    const Looks now{style(),
                    size(),
                    devicePixelRatioF(),
                    palette().cacheKey(),
                    static_cast<int>(opt.state),
                    style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                    opt.sliderValue == opt.minimum,
                    opt.sliderValue == opt.maximum};
    if (picture_.isNull() || !(now == looks_)) {
      const qreal ratio = devicePixelRatioF();
      // The pixmap is made in device pixels and tagged with the ratio, so it is not scaled on
      // high-density screens.
      picture_ = QPixmap(size() * ratio);
      picture_.setDevicePixelRatio(ratio);
      picture_.fill(Qt::transparent);
      QPainter into(&picture_);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &into, this);
      looks_ = now;
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  // What the bar's picture depends on.
  struct Looks {
    const QStyle* style = nullptr;
    QSize size;
    qreal ratio = 0;
    qint64 palette = 0;
    int state = 0;
    QRect slider;
    bool at_minimum = false;
    bool at_maximum = false;
    bool operator==(const Looks&) const = default;
  };
  Looks looks_;
  QPixmap picture_;
};

// A document a view is made for without explicit slots must itself implement EditDocSlots; the
// assertion catches one that does not.
EditDocSlots* SlotsOf(FwDocument* doc) {
  auto* doc_slots = dynamic_cast<EditDocSlots*>(doc);
  SYS_ASSERT(doc_slots);
  return doc_slots;
}

}  // namespace

// Each row maps an inclusive id range to a handler and an update handler, so a range such as
// ID_EDIT_COPY to ID_EDIT_CUT covers every id between them; a null handler leaves a command with
// only its update handler (status fields, the Find box).
const FwCmdEntry<CEditorView> CEditorView::kMap[] = {
    {ID_EDIT_CLEAR, ID_EDIT_CLEAR, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_EDIT_COPY, ID_EDIT_CUT, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_EDIT_PASTE, ID_EDIT_PASTE, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_EDIT_SELECT_ALL, ID_EDIT_REDO, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_EDIT_INDENT, ID_EDIT_OUTDENT, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_ATTR_INVERSE, ID_ATTR_HALFBRIGHT, &CEditorView::OnEditCommand, &CEditorView::OnUpdateEditCommand},
    {ID_EDIT_FIND, ID_EDIT_FIND, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_EDIT_REPLACE, ID_EDIT_REPLACE, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_FIND_BOX, ID_FIND_BOX, nullptr, &CEditorView::OnUpdateViewCommand},
    {ID_FIND_NEXT, ID_FIND_NEXT, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_GOTO_LINE, ID_GOTO_LINE, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_LINE_DRAW, ID_LINE_DRAW, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_COMPILE, ID_COMPILE, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_BREAKPOINT, ID_BREAKPOINT, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_RUN_TO_CURSOR, ID_RUN_TO_CURSOR, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_AUTO_SCROLL, ID_CLEAR_OUTPUT, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_FILE_PROPERTIES, ID_FILE_PROPERTIES, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_FILE_SAVE, ID_FILE_SAVE_AS, &CEditorView::OnViewCommand, &CEditorView::OnUpdateViewCommand},
    {ID_PANE_LINE_LABEL, ID_PANE_COLUMN, nullptr, &CEditorView::OnUpdatePanes},
    {ID_PANE_LINENUMBER_LABEL, ID_PANE_LINENUMBER, nullptr, &CEditorView::OnUpdatePanes},
    {ID_PANE_OVR, ID_PANE_OVR, nullptr, &CEditorView::OnUpdatePanes},
    {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, &CEditorView::OnPrintCommand, nullptr},
};

// The model is handed the resolved slots (the given ones, else the document's own) and this view
// as its host.
CEditorView::CEditorView(FwDocument* doc, QWidget* parent, EditorShared* shared, EditDocSlots* doc_slots)
    : FwHandlers(doc, parent),
      slots_(doc_slots ? doc_slots : SlotsOf(doc)),
      shared_(shared),
      model_(slots_, this),
      vbar_(new ViewScrollBar(Qt::Vertical, this)),
      hbar_(new ViewScrollBar(Qt::Horizontal, this)),
      split_box_(new FwSplitBox(this)) {
  // paintEvent covers every pixel it is asked for, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Input methods are off: typed characters arrive only as key events carrying text.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // Move events come only while a button is held, which is all mouseMoveEvent uses.
  setMouseTracking(false);
  setCursor(Qt::IBeamCursor);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  SetEditFont(font);
  vbar_->setCursor(Qt::ArrowCursor);
  hbar_->setCursor(Qt::ArrowCursor);
  // A user's move of the vertical bar scrolls the model to that row; syncing_ ignores the
  // valueChanged that SyncScrollBars' own setValue causes, so a change made from the model is not
  // applied a second time.
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncing_) return;
    model_.FollowScroll(static_cast<uint32_t>(std::max(0, v)), model_.LeftCol());
    update();
  });
  // The horizontal bar moves the left column the same way, keeping the top row.
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncing_) return;
    model_.ScrollTo(model_.TopRow(), static_cast<uint32_t>(std::max(0, v)));
    update();
  });
}

void CEditorView::SetEditFont(const QFont& font) {
  font_ = font;
  font_.setKerning(false);
  // Whole pixels per cell; every glyph is drawn at its cell.
  QFontMetrics fm(font_);
  // The cell width is the advance of 'x' rounded to whole pixels, at least 1: an advance of 7.8 px
  // gives 8, and every character is placed at multiples of 8 whatever its own advance.
  const double advance = QFontMetricsF(font_).horizontalAdvance(QLatin1Char('x'));
  // Line height includes the font's leading when that is positive.
  model_.SetMetrics(std::max(1, static_cast<int>(std::lround(advance))), fm.height() + std::max(0, fm.leading()));
  model_.SetUnderlineY(fm.ascent() + fm.descent() / 2);
  // The raw font and the byte-to-glyph table let PaintChars draw a run's bytes as one glyph run; a
  // zero entry means the byte has no glyph and is drawn with drawText instead.
  raw_font_ = QRawFont::fromFont(font_);
  glyphs_.fill(0);
  if (raw_font_.isValid()) {
    QString bytes;
    // Code points 0 to 255 are the Latin-1 characters, so the table is indexed by byte value.
    for (int c = 0; c < 256; ++c) bytes += QChar(c);
    int n = static_cast<int>(glyphs_.size());
    // A failed lookup empties the table, and every byte then falls back to drawText.
    if (!raw_font_.glyphIndexesForChars(bytes.constData(), static_cast<int>(bytes.size()), glyphs_.data(), &n))
      glyphs_.fill(0);
  }
  // Before the initial update there is no layout to redo; OnInitialUpdate does it then.
  if (model_.Flag(EV_INITIALIZED)) {
    Layout();
    model_.UpdateScrollRanges();
    SyncScrollBars();
  }
  update();
}

CEditorView::~CEditorView() = default;

EditorShared& Editor_Shared(FwApp& app) { return app.Part<EditorShared>(); }

EditorShared& Editor_ShareWith(CYqApp& app) {
  EditorShared& shared = Editor_Shared(app);
  // Points the shared part at the application's histories, settings and keyword help; calling it
  // again sets the same pointers again.
  shared.find_history = &app.FindTexts();
  shared.replace_history = &app.ReplaceTexts();
  shared.config = &app.Config();
  // The help function holds the application by reference, so the part must not be used after the
  // application is gone.
  shared.keyword_help = [&app](const char* word) { return app.ShowKeywordHelp(word); };
  return shared;
}

FwDocTemplate::ViewFactory Editor_ViewFactory(EditorShared& shared) {
  EditorShared* handed = &shared;
  // Only the pointer is captured, so every view the factory makes shares the one part.
  return [handed](FwDocument* doc, QWidget* parent) -> FwView* { return new CEditorView(doc, parent, handed); };
}

CEditorDoc* CEditorView::EditorDoc() const { return CEditorDoc::From(Document()); }

CEditorView* CEditorView::LastFocused() {
  FwApp* app = Fw_App();
  if (app == nullptr) return nullptr;
  // The first editor view on the command route is the one the user worked in last; other targets
  // on the route are skipped.
  for (FwCmdTarget* target : app->RouteChain())
    if (auto* view = dynamic_cast<CEditorView*>(target)) return view;
  return nullptr;
}

CEditorView* CEditorView::Sibling() const {
  // Only a splitter of exactly two panes whose other pane shows the same document yields a
  // sibling; any other parent, count or document gives null.
  auto* splitter = dynamic_cast<QSplitter*>(parentWidget());
  if (!splitter || splitter->count() != 2) return nullptr;
  int row = splitter->indexOf(const_cast<CEditorView*>(this));
  SYS_ASSERT(row == 0 || row == 1);
  auto* other = dynamic_cast<CEditorView*>(splitter->widget(1 - row));
  if (other && other->Document() == Document()) return other;
  return nullptr;
}

// ------------------------------------------------------------ Layout

void CEditorView::OnInitialUpdate() {
  // The first Layout gives the model its client size before InitialUpdate; the second picks up
  // whatever line-wrap state the model holds afterwards, since Layout reads it to show or hide the
  // horizontal bar.
  Layout();
  model_.InitialUpdate();
  // A second pane starts where its sibling is.
  if (CEditorView* other = Sibling(); other && other != this && other->model_.Flag(EV_INITIALIZED)) {
    model_.StartBeside(other->model_);
  }
  Layout();
  SyncScrollBars();
  update();
}

void CEditorView::OnRowsChanged() {
  Layout();
  SyncScrollBars();
  update();
}

// Puts the split box and the vertical bar in a right-hand column and the horizontal bar in a
// bottom strip, and gives the model the rest; with line wrap on the horizontal bar is hidden and
// its strip goes to the text.
void CEditorView::Layout() {
  const int vw = vbar_->sizeHint().width();
  const int hh = hbar_->sizeHint().height();
  const bool hshown = !model_.IsLineWrap();
  hbar_->setVisible(hshown);
  // The split box takes the top of the vertical bar's column.
  const bool box = split_box_->Wanted();
  const int bh = box ? FwSplitBox::Height() : 0;
  split_box_->setVisible(box);
  if (box) split_box_->setGeometry(width() - vw, 0, vw, bh);
  vbar_->setGeometry(width() - vw, bh, vw, height() - bh - (hshown ? hh : 0));
  if (hshown) hbar_->setGeometry(0, height() - hh, width() - vw, hh);
  // A 600 x 400 view with 17-pixel bars, wrap off, gives the model 583 x 383 pixels.
  model_.SetClientSize(width() - vw, height() - (hshown ? hh : 0));
}

void CEditorView::SyncScrollBars() {
  syncing_ = true;
  const int vr = static_cast<int>(model_.VisibleRows());
  const int vc = static_cast<int>(model_.VisibleCols());
  bool moved = false;
  // A bar whose range, page and value already match is neither touched nor counted as moved, so an
  // unchanged view asks for no extra paint.
  auto sync = [&moved](QScrollBar* bar, int max, int page, int value) {
    if (bar->minimum() == 0 && bar->maximum() == max && bar->pageStep() == page && bar->value() == value) return;
    auto* quiet = static_cast<ViewScrollBar*>(bar);
    quiet->quiet = true;
    bar->setRange(0, max);
    bar->setPageStep(page);
    bar->setValue(value);
    quiet->quiet = false;
    moved = true;
  };
  // The maximum is the extent less the visible rows, floored at 0: 1000 rows with 40 visible give
  // 0 to 960 with a page of 40, so the last row can reach the bottom of the view.
  sync(vbar_, std::max(0, static_cast<int>(model_.RowExtent()) - vr), vr, static_cast<int>(model_.TopRow()));
  sync(hbar_, std::max(0, static_cast<int>(model_.ColExtent()) - vc), vc, static_cast<int>(model_.LeftCol()));
  syncing_ = false;
  // The bars are painted with the view.
  if (moved) update();
}

// The model's client size and the bar ranges both follow the widget's size.
void CEditorView::resizeEvent(QResizeEvent* event) {
  FwView::resizeEvent(event);
  Layout();
  SyncScrollBars();
}

// Line wrap is one state for both panes of a split: the sibling follows, and is touched only when
// its state differs.
void CEditorView::SetLineWrap(bool on) {
  model_.SetLineWrap(on);
  Layout();
  SyncScrollBars();
  if (CEditorView* other = Sibling(); other && other->model_.IsLineWrap() != on) {
    other->model_.SetLineWrap(on);
    other->Layout();
    other->SyncScrollBars();
    other->update();
  }
  update();
}

// About 80 columns by 25 rows of the current font, plus the left margin and the bars.
QSize CEditorView::sizeHint() const {
  return QSize(EV_MARGIN + 80 * model_.CharWidth() + vbar_->sizeHint().width(),
               25 * model_.LineHeight() + hbar_->sizeHint().height());
}

// A cell in widget pixels for a row and column counted from the view's top row and left column;
// EV_MARGIN comes before column 0.
QRect CEditorView::CellRect(uint32_t screen_row, uint32_t screen_col) const {
  return QRect(EV_MARGIN + static_cast<int>(screen_col) * model_.CharWidth(),
               static_cast<int>(screen_row) * model_.LineHeight(), model_.CharWidth(), model_.LineHeight());
}

// ------------------------------------------------------------ Hints

void CEditorView::OnUpdate(const FwUpdate& change) {
  // A view ignores the hints it sent itself; it has already repainted.
  if (change.sender == this) return;
  // Another view dropping its selection makes this one drop its own, without the range and scroll
  // work below.
  if (change.sender != nullptr && change.kind == FwUpdateKind::DropSelection) {
    model_.EndSelection();
    update();
    return;
  }
  // Any other hint may mean the text changed: the model's KeepWithinText and its scroll ranges are
  // redone before the bars follow.
  model_.KeepWithinText();
  model_.UpdateScrollRanges();
  SyncScrollBars();
  update();
}

// With local set only this view repaints; otherwise the document passes the hint to every other
// view, whose OnUpdate handles it.
void CEditorView::Repaint(FwUpdateKind kind, bool local) {
  SyncScrollBars();
  update();
  if (!local && Document()) Document()->UpdateAllViews(this, kind);
}

void CEditorView::CaretChanged() { update(); }

void CEditorView::Scrolled() {
  SyncScrollBars();
  update();
  // While the model's EV_SCROLL_MIRROR flag is set no scroll is passed on.
  if (model_.Flag(EV_SCROLL_MIRROR)) return;
  // A horizontal scroll is mirrored to the sibling's left column, which keeps its own top row; a
  // sibling already at the same column is left alone.
  if (CEditorView* other = Sibling(); other && other->model_.LeftCol() != model_.LeftCol()) {
    other->model_.FollowScroll(other->model_.TopRow(), model_.LeftCol());
    other->SyncScrollBars();
    other->update();
  }
}

// ------------------------------------------------------------ Host

void CEditorView::Beep() { Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION); }

void CEditorView::Status(int kind, const std::string& text) {
  // The model's texts quote the window's bytes (a search text); the status
  // bar takes UTF-8.
  if (CYqStatusBar* bar = Shell_StatusBar()) bar->SetMessage(kind, WinText_Utf8(text).c_str());
}

std::u32string CEditorView::FindText() {
  // The Edit bar's Find box wins when there is one; otherwise the fallback text kept in the shared
  // part, each byte widened to one code point.
  if (CEditBar* bar = Shell_EditBar(); bar && bar->FindBox()) return GUI_Chars(bar->FindBox()->currentText());
  std::u32string chars;
  // Without a shared part the search text is empty.
  if (shared_ != nullptr)
    for (char c : shared_->find_text.Text()) chars.push_back(static_cast<unsigned char>(c));
  return chars;
}

void CEditorView::AddFindHistory(const std::string& text) {
  if (shared_ == nullptr || shared_->find_history == nullptr) return;
  shared_->find_history->AddText(text.c_str());
  // The text the box shows is saved across Refill and put back, so reloading the list from the
  // history does not change it.
  if (CEditBar* bar = Shell_EditBar(); bar && bar->FindBox()) {
    QString current = bar->FindBox()->currentText();
    bar->FindBox()->Refill();
    bar->FindBox()->setCurrentText(current);
  }
}

// ------------------------------------------------------------ Indicator fields

void CEditorView::GoToLine(unsigned line) {
  model_.GoToLine(std::min<uint32_t>(line, model_.Text()->LineCount() - 1));
  setFocus();
}

void CEditorView::GoToColumn(unsigned column) {
  model_.GoToLineCol(model_.CaretLine(), column);
  setFocus();
}

void CEditorView::GoToLineNumber(int line_number) {
  // Line numbers start at 1; zero, a negative number or one GoToLineNumber cannot find beeps, and
  // the focus returns to the text in every case.
  if (line_number <= 0 || !model_.GoToLineNumber(static_cast<uint32_t>(line_number), 0, false)) Beep();
  setFocus();
}

bool CEditorView::TakeSearchText(const QString& text, std::string* bytes) {
  return model_.TakeUserText(GUI_Chars(text), kEditNotSearched, bytes);
}

void CEditorView::FindForward(const std::string& text) {
  // The searched text becomes the fallback Find text first, so a later Find Next with no Edit bar
  // searches for it too.
  if (shared_ != nullptr) shared_->find_text.Set(text);
  setFocus();
  model_.FindNext(true);
}

void CEditorView::TakeFocus() { setFocus(); }

// ------------------------------------------------------------ Painting

void CEditorView::PaintMarkers(QPainter& p, uint32_t markers, int top) {
  const int lh = model_.LineHeight();
  // Markers are polygons at fixed x positions in the left margin, centred on the row's middle: a
  // 16-pixel row puts y at top + 8.
  const int y = top + (lh + 1) / 2;
  p.save();
  // The painter's state is saved and restored around the markers, and antialiasing is off while
  // they are drawn.
  p.setRenderHint(QPainter::Antialiasing, false);
  auto shape = [&](const QColor& fill, const QColor& pen, std::initializer_list<QPoint> pts) {
    p.setBrush(fill);
    p.setPen(pen);
    p.drawPolygon(QPolygon(pts));
  };
  if (markers & EV_MARK_STOP)
    shape(QColor(255, 255, 0), Qt::black,
          {{15, y}, {10, y - 5}, {10, y - 2}, {5, y - 2}, {5, y + 2}, {10, y + 2}, {10, y + 5}});
  if (markers & EV_MARK_LINE)
    shape(QColor(0, 0, 128), Qt::black, {{12, y}, {10, y - 2}, {2, y - 2}, {2, y + 2}, {10, y + 2}});
  if (markers & EV_MARK_BREAKPOINT) shape(QColor(255, 0, 0), Qt::black, {{9, y}, {5, y - 4}, {1, y}, {5, y + 4}});
  if (markers & EV_MARK_BLUE) {
    // The blue mark sits near the row's top, one pixel lower on odd line heights.
    const int t = top + 2 + (lh % 2);
    shape(QColor(0, 0, 255), QColor(0, 0, 255), {{4, t}, {2, t - 2}, {0, t}, {2, t + 2}});
  }
  p.restore();
}

void CEditorView::PaintChars(QPainter& p, int x, int baseline, const std::string& text) {
  const int cw = model_.CharWidth();
  QVarLengthArray<quint32, 256> glyphs;
  QVarLengthArray<QPointF, 256> at;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uchar>(text[i]);
    const int cx = x + static_cast<int>(i) * cw;
    // Bytes with a glyph are gathered into one run at their cell positions; a byte without one is
    // drawn alone with drawText at its cell, so every byte stays on the fixed grid.
    if (glyphs_[c] == 0) {
      p.drawText(cx, baseline, QString(QChar(c)));
      continue;
    }
    glyphs.append(glyphs_[c]);
    at.append(QPointF(cx, baseline));
  }
  // A run of bytes that all lacked glyphs has nothing left to draw.
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw_font_);
  run.setRawData(glyphs.constData(), at.constData(), static_cast<int>(glyphs.size()));
  // The positions are already absolute, so the run is drawn at the origin.
  p.drawGlyphRun(QPointF(0, 0), run);
}

void CEditorView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect area = event->rect();
  p.setFont(font_);
  const int lh = model_.LineHeight();
  const int text_right = width() - vbar_->width();
  const int text_bottom = height() - (hbar_->isVisible() ? hbar_->height() : 0);
  if (!PaintBackground(p, area, text_right, text_bottom)) return;
  if (model_.MarkPainted()) slots_->RestoreViewStateAgain(&model_);
  // One row more than fit whole, for the partly shown row at the bottom.
  const uint32_t rows = model_.VisibleRows() + 1;
  const int ascent = QFontMetrics(font_).ascent();
  // The rows of the update rectangle.
  const uint32_t first = static_cast<uint32_t>(std::max(0, area.top()) / lh);
  // With 16-pixel rows and an update area from y 20 to 50, first is 20 / 16 = 1 and end is (50 +
  // 16) / 16 + 1 = 5, so rows 1 to 4 paint, capped by the visible rows.
  const uint32_t end = std::min<uint32_t>(rows, static_cast<uint32_t>((area.bottom() + lh) / lh) + 1);
  for (uint32_t r = first; r < end; ++r) {
    const int top = static_cast<int>(r) * lh;
    // Painting stops below the text area or at the first row the model reports as invalid.
    if (top >= text_bottom || !PaintTextRow(p, model_.TopRow() + r, top, ascent)) break;
  }
  PaintCaret(p);
}

bool CEditorView::PaintBackground(QPainter& p, const QRect& area, int text_right, int text_bottom) {
  // Only what lies under the scroll bars: nothing of the text to redo.
  if (area.left() >= text_right || area.top() >= text_bottom) {
    p.fillRect(area, palette().window());
    return false;
  }
  // The text area is filled white where it meets the update area; the runs then paint their own
  // backgrounds over it.
  p.fillRect(QRect(0, 0, text_right, text_bottom).intersected(area), Qt::white);
  // The corner between the scroll bars.
  if (hbar_->isVisible())
    p.fillRect(QRect(text_right, text_bottom, width() - text_right, height() - text_bottom), palette().window());
  return true;
}

bool CEditorView::PaintTextRow(QPainter& p, uint32_t row, int top, int ascent) {
  const int cw = model_.CharWidth(), lh = model_.LineHeight();
  const uint32_t max_cols = model_.MaxCols();
  EditorRowPaint rp = model_.PaintRow(row);
  if (!rp.valid) return false;
  if (rp.markers) PaintMarkers(p, rp.markers, top);
  // With a non-zero MaxCols each screen row starts at its own first column, otherwise at the
  // view's left column; a run at column 85 with a base of 80 lands 5 cells right of the margin.
  const uint32_t base = max_cols ? rp.first_col : model_.LeftCol();
  for (const EditorRun& run : rp.runs) PaintRun(p, run, EV_MARGIN + static_cast<int>(run.col - base) * cw, top, ascent);
  // A selection that covers the line's end shows one selection-coloured cell after the last
  // character, unless that cell is scrolled off to the left.
  if (rp.selected_eol && rp.eol_col >= base) {
    const CfgColorEntry& sel = model_.Config()->Colors.entries[CfgColor_Selection];
    p.fillRect(QRect(EV_MARGIN + static_cast<int>(rp.eol_col - base) * cw, top, cw, lh), Qc(sel.bg));
  }
  // The wrap arrow goes in the cell just past the last column a wrapped row holds.
  if (rp.wrap_glyph) PaintWrapGlyph(p, EV_MARGIN + static_cast<int>(max_cols) * cw, top);
  return true;
}

void CEditorView::PaintRun(QPainter& p, const EditorRun& run, int x, int top, int ascent) {
  const int cw = model_.CharWidth(), lh = model_.LineHeight();
  const int w = static_cast<int>(run.text.size()) * cw;
  const QColor fg = Qc(run.fg), bg = Qc(run.bg);
  // The run's background is filled first, then the glyphs, then the underline, each drawn over the
  // one before.
  p.fillRect(QRect(x, top, w, lh), bg);
  // Line-draw runs are drawn from linedraw's glyphs, one cell per byte, with no background of
  // their own.
  if (run.line_draw) {
    linedraw::PaintString(reinterpret_cast<const unsigned char*>(run.text.data()), static_cast<int>(run.text.size()),
                          &p, QRect(x, top, cw, lh), fg, QColor());
  } else {
    // Each character at its own cell: the font's advance may be
    // fractional, the cells are not.
    p.setPen(fg);
    PaintChars(p, x, top + ascent, run.text);
  }
  if (run.underline) {
    p.setPen(fg);
    // The line ends at x + w - 1, inside the run's last cell.
    p.drawLine(x, top + model_.UnderlineY(), x + w - 1, top + model_.UnderlineY());
  }
}

// A left-pointing arrow drawn inside one cell, centred on the row's middle m.
void CEditorView::PaintWrapGlyph(QPainter& p, int x, int top) {
  const int cw = model_.CharWidth();
  const int m = model_.LineHeight() / 2;
  QPolygon arrow;
  arrow << QPoint(x + cw - 2, top + 2) << QPoint(x + cw - 2, top + m + 1) << QPoint(x + 3, top + m + 1)
        << QPoint(x + 3, top + m + 3) << QPoint(x, top + m) << QPoint(x + 3, top + m - 3) << QPoint(x + 3, top + m - 1)
        << QPoint(x + cw - 4, top + m - 1) << QPoint(x + cw - 4, top + 2);
  p.save();
  p.setPen(kWrapGlyphColour);
  p.setBrush(kWrapGlyphColour);
  p.drawPolygon(arrow);
  p.restore();
}

void CEditorView::PaintCaret(QPainter& p) {
  int cx = 0, cy = 0;
  // Only the focused view shows a caret, and only when the model has it shown and reports a pixel
  // position for it.
  if (!hasFocus() || !model_.Flag(EV_CARET_SHOWN) || !model_.CaretPixel(&cx, &cy)) return;
  int w, h, y;
  model_.CaretShape(&w, &h, &y);
  // XOR with white inverts the pixels under the caret, so it shows on any colour; it is drawn
  // after every row of the paint.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(QRect(cx, cy, w, h), Qt::white);
}

// ------------------------------------------------------------ Input

bool CEditorView::focusNextPrevChild(bool) { return false; }

bool CEditorView::event(QEvent* event) {
  // F1 on a word is the view's keyword help, before the window's Help.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting ShortcutOverride for plain F1 on a word makes Qt deliver F1 to the view as a key
    // press instead of firing the window's Help shortcut; keyPressEvent then shows the keyword
    // help.
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier && !model_.GetWordAtCaret().empty()) {
      event->accept();
      return true;
    }
  }
  return FwView::event(event);
}

void CEditorView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Combinations with Alt go to the framework untouched.
  if (mods & Qt::AltModifier) {
    FwView::keyPressEvent(event);
    return;
  }
  const bool shift = (mods & Qt::ShiftModifier) != 0, ctrl = (mods & Qt::ControlModifier) != 0;
  // Shift+F10 opens the context menu near the view's top left corner.
  if (event->key() == Qt::Key_F10 && shift && !ctrl) {
    ShowContextMenu(mapToGlobal(QPoint(5, 5)));
    return;
  }
  if (event->key() == Qt::Key_F1 && !shift && !ctrl) {
    std::string word = model_.GetWordAtCaret();
    // With no word at the caret or no help function, F1 goes on to the framework.
    if (!word.empty() && shared_ != nullptr && shared_->keyword_help) {
      shared_->keyword_help(word.c_str());
      return;
    }
    FwView::keyPressEvent(event);
    return;
  }
  EditKey key = KeyOf(event->key());
  if (key != EditKey::Other) {
    // Auto-repeats of Insert are dropped, so holding it is one press for the model; its release
    // goes to KeyUp.
    if (event->key() == Qt::Key_Insert && event->isAutoRepeat()) return;
    // Backtab counts as a shifted Tab; a key the model does not take goes on to the framework, and
    // the bars follow in either case.
    if (!model_.KeyDown(key, shift || event->key() == Qt::Key_Backtab, ctrl)) FwView::keyPressEvent(event);
    SyncScrollBars();
    update();
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && !ctrl) {
    bool any = false;
    // Each code point goes to the model; Char is called before the ||, so every one is tried even
    // after one was taken.
    for (char32_t c : text.toUcs4()) any = model_.Char(c) || any;
    if (any) {
      update();
      return;
    }
  }
  FwView::keyPressEvent(event);
}

void CEditorView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Insert && !event->isAutoRepeat()) {
    model_.KeyUp(EditKey::Insert);
    return;
  }
  FwView::keyReleaseEvent(event);
}

// Negative coordinates count as 0, and a point in the margin is still mapped to a column.
void CEditorView::PointToRowCol(QPoint pos, uint32_t* row, uint32_t* col, bool* in_margin) const {
  const int cw = model_.CharWidth(), lh = model_.LineHeight();
  *in_margin = pos.x() < EV_MARGIN;
  const int y = std::max(0, pos.y());
  *row = model_.TopRow() + static_cast<uint32_t>(y / lh);
  const int dx = std::max(0, pos.x() - EV_MARGIN);
  // Rounds to the nearer boundary between characters: with 8-pixel cells a point 13 px right of
  // the margin gives 13 / 8 = 1, plus 1 because 5 > 4, so column 2.
  uint32_t c = static_cast<uint32_t>(dx / cw + ((dx % cw) > cw / 2 ? 1 : 0));
  // With wrap on the column counts from the row's start; without it the left column is added.
  if (!model_.IsLineWrap()) c += model_.LeftCol();
  *col = c;
}

void CEditorView::mousePressEvent(QMouseEvent* event) {
  // A right click takes the focus and tells the model where it fell, then passes the event on; the
  // menu itself comes from contextMenuEvent.
  if (event->button() == Qt::RightButton) {
    setFocus();
    uint32_t row, col;
    bool margin;
    PointToRowCol(event->position().toPoint(), &row, &col, &margin);
    model_.RightClick(row, col, margin);
    update();
    FwView::mousePressEvent(event);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    FwView::mousePressEvent(event);
    return;
  }
  setFocus();
  uint32_t row, col;
  bool margin;
  PointToRowCol(event->position().toPoint(), &row, &col, &margin);
  model_.Click(row, col, margin, (event->modifiers() & Qt::ShiftModifier) != 0);
  // The press point is the reference for the next move's threshold and for auto-scroll.
  last_point_ = event->position().toPoint();
  dragging_ = true;
  update();
}

void CEditorView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  QPoint pos = event->position().toPoint();
  const int cw = model_.CharWidth(), lh = model_.LineHeight();
  // Moves under a quarter cell both ways are ignored: with 8 x 16 cells, 1 px across and 3 px down
  // still count as no move.
  if (std::abs(pos.x() - last_point_.x()) < cw / 4 && std::abs(pos.y() - last_point_.y()) < lh / 4) return;
  last_point_ = pos;
  uint32_t row, col;
  bool margin;
  PointToRowCol(pos, &row, &col, &margin);
  model_.Drag(row, col);
  const int text_bottom = height() - (hbar_->isVisible() ? hbar_->height() : 0);
  const int text_right = width() - vbar_->width();
  int dist = 0;
  if (pos.y() < 0) dist = std::max(dist, -pos.y());
  if (pos.y() > text_bottom) dist = std::max(dist, pos.y() - text_bottom);
  if (pos.x() < EV_MARGIN) dist = std::max(dist, EV_MARGIN - pos.x());
  if (pos.x() > text_right) dist = std::max(dist, pos.x() - text_right);
  // Outside the text area the timer scrolls, every 50 ms within 10 px of the edge and every 1 ms
  // farther out; starting a running QBasicTimer restarts it with the new interval.
  if (dist > 0)
    drag_timer_.start(dist <= 10 ? 50 : 1, this);
  else
    drag_timer_.stop();
  update();
}

void CEditorView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != drag_timer_.timerId()) {
    FwView::timerEvent(event);
    return;
  }
  if (!dragging_) {
    drag_timer_.stop();
    return;
  }
  const int text_bottom = height() - (hbar_->isVisible() ? hbar_->height() : 0);
  uint32_t top = model_.TopRow(), left = model_.LeftCol();
  uint32_t row = 0, col = 0;
  bool margin;
  PointToRowCol(last_point_, &row, &col, &margin);
  // Each tick scrolls one row up, one row down or one column left towards the pointer and extends
  // the selection to the row or column that came into view.
  if (last_point_.y() < 0 && top > 0) {
    --top;
    row = top;
  } else if (last_point_.y() > text_bottom && top + model_.VisibleRows() < model_.TotalRows()) {
    ++top;
    row = top + model_.VisibleRows();
  }
  if (last_point_.x() < EV_MARGIN && left > 0) {
    --left;
    col = left;
  }
  // The scroll is applied before the drag so that the selection's end is measured against the new
  // position.
  model_.ScrollTo(top, left);
  model_.Drag(row, col);
  SyncScrollBars();
  update();
}

void CEditorView::mouseReleaseEvent(QMouseEvent* event) {
  // A release ends the drag and stops any auto-scroll.
  dragging_ = false;
  drag_timer_.stop();
  FwView::mouseReleaseEvent(event);
}

void CEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  uint32_t row, col;
  bool margin;
  PointToRowCol(event->position().toPoint(), &row, &col, &margin);
  model_.DoubleClick(row, col, margin);
  update();
}

void CEditorView::wheelEvent(QWheelEvent* event) {
  // One row per 40 units of wheel angle: a standard 120-unit notch scrolls 3 rows, a turn away
  // from the user (positive) moves towards the top, smaller deltas scroll nothing, and the top row
  // never goes below 0.
  const int steps = -event->angleDelta().y() / 40;
  int64_t top = static_cast<int64_t>(model_.TopRow()) + steps;
  model_.ScrollTo(static_cast<uint32_t>(std::max<int64_t>(0, top)), model_.LeftCol());
  SyncScrollBars();
  update();
}

void CEditorView::focusInEvent(QFocusEvent* event) {
  FwView::focusInEvent(event);
  // The model learns of the focus, and the repaint shows or hides the caret, which is drawn only
  // in the focused view.
  model_.SetFocus(true);
  update();
}

void CEditorView::focusOutEvent(QFocusEvent* event) {
  model_.SetFocus(false);
  update();
  FwView::focusOutEvent(event);
}

void CEditorView::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

void CEditorView::ShowContextMenu(QPoint global) {
  int menu_id = slots_->GetContextMenu();
  // A document with no context menu, or no application, shows none.
  if (!menu_id || Fw_App() == nullptr) return;
  QMenu menu(this);
  FwCommandTable& c = Fw_App()->Commands();
  // The rows of the document's own kind join the menu's.
  FwDocument* doc = Document();
  // The document's template id picks the rows of its own kind; without a template the menu id
  // stands for the kind too.
  const int kind = doc != nullptr && doc->Template() != nullptr ? doc->Template()->ResourceId() : menu_id;
  c.FillContextMenu(&menu, Editor_ContextPlace(menu_id), kind);
  menu.exec(global);
}

// ------------------------------------------------------------ Commands

std::span<const FwCmdEntry<CEditorView>> CEditorView::Handlers() { return kMap; }

void CEditorView::OnEditCommand(int id) {
  switch (id) {
    case ID_EDIT_COPY: {
      std::string text = model_.CopyText();
      // The copied bytes are converted for the window system; an empty copy leaves the clipboard
      // as it was.
      if (!text.empty()) QApplication::clipboard()->setText(GUI_WindowText(text));
      break;
    }
    case ID_EDIT_CUT: {
      std::string text;
      model_.Cut(&text);
      if (!text.empty()) QApplication::clipboard()->setText(GUI_WindowText(text));
      break;
    }
    case ID_EDIT_PASTE: {
      // The model leaves out, aloud, what the file cannot hold.
      model_.Paste(GUI_Chars(QApplication::clipboard()->text()));
      break;
    }
    case ID_EDIT_CLEAR: model_.DeleteCommand(); break;
    case ID_EDIT_SELECT_ALL: model_.SelectAll(); break;
    case ID_EDIT_INDENT: model_.IndentOutdent(true); break;
    case ID_EDIT_OUTDENT: model_.IndentOutdent(false); break;
    case ID_EDIT_UNDO: model_.Undo(); break;
    case ID_EDIT_REDO: model_.Redo(); break;
    default:
      if (id >= ID_ATTR_INVERSE && id <= ID_ATTR_HALFBRIGHT)
        model_.ToggleAttribute(static_cast<uint8_t>(1u << (id - ID_ATTR_INVERSE)));
      break;
  }
  // Any edit may change the extent and the position, so the bars are synced and the view repainted
  // after every command.
  SyncScrollBars();
  update();
}

void CEditorView::OnUpdateEditCommand(FwCmdUI& ui) {
  const bool sel = model_.SelectionActive();
  const bool writable = model_.Writable();
  switch (ui.id) {
    case ID_EDIT_COPY: ui.Enable(sel); break;
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR:
    case ID_EDIT_INDENT:
    case ID_EDIT_OUTDENT: ui.Enable(sel && writable); break;
    case ID_EDIT_PASTE:
      ui.Enable(writable && QApplication::clipboard()->mimeData() != nullptr &&
                QApplication::clipboard()->mimeData()->hasText());
      break;
    case ID_EDIT_SELECT_ALL: ui.Enable(true); break;
    case ID_EDIT_UNDO: ui.Enable(writable && model_.Text()->CanUndo()); break;
    case ID_EDIT_REDO: ui.Enable(writable && model_.Text()->CanRedo()); break;
    default: {
      // The attribute commands reach the default, with the same bit as in OnEditCommand; each is
      // enabled while the model allows toggling and checked while its bit is set.
      const uint8_t bit = static_cast<uint8_t>(1u << (ui.id - ID_ATTR_INVERSE));
      ui.Enable(model_.CanToggleAttribute());
      ui.SetCheck(model_.AttributeChecked(bit));
      break;
    }
  }
}

void CEditorView::OnViewCommand(int id) {
  switch (id) {
    case ID_EDIT_FIND: OpenEditorDialog(&EditorDialogs_OpenFind); break;
    case ID_EDIT_REPLACE: OpenEditorDialog(&EditorDialogs_OpenReplace); break;
    case ID_LINE_DRAW: OpenEditorDialog(&EditorDialogs_OpenLineDraw); break;
    case ID_FIND_NEXT: FindNextFromView(); break;
    case ID_GOTO_LINE: FocusLineField(); break;
    case ID_COMPILE: CompileProgram(); break;
    case ID_BREAKPOINT: ToggleBreakpoint(); break;
    case ID_RUN_TO_CURSOR: PostRunToCursor(); break;
    case ID_AUTO_SCROLL: ToggleAutoScroll(); break;
    case ID_LINE_WRAP: SetLineWrap(!model_.IsLineWrap()); break;
    case ID_CLEAR_OUTPUT: model_.ClearText(); break;
    case ID_FILE_PROPERTIES: EditFileProperties(); break;
    case ID_FILE_SAVE: slots_->SaveDocument(0); break;
    case ID_FILE_SAVE_AS: slots_->SaveDocument(1); break;
    default: break;
  }
  SyncScrollBars();
  update();
}

template <class Dialog>
void CEditorView::OpenEditorDialog(Dialog* (*open)(EditorDialogView* view)) {
  // The text's current action is ended before the dialog opens; the dialog is handed this view.
  model_.Text()->EndAction();
  open(this);
}

void CEditorView::FindNextFromView() {
  setFocus();
  model_.FindNext(true);
}

void CEditorView::FocusLineField() {
  if (CYqStatusBar* bar = Shell_StatusBar(); bar && bar->Field(SP_LINE)) bar->Field(SP_LINE)->setFocus();
}

void CEditorView::CompileProgram() {
  // The line edit is ended and every other view told to drop its selection before the compile;
  // afterwards the caret is kept within the text, the edit line marked and every view repainted.
  model_.EndLineEdit();
  Repaint(FwUpdateKind::DropSelection, false);
  model_.EndSelection();
  slots_->Compile();
  model_.KeepWithinText();  // the listing may be shorter
  model_.MarkEditLine(model_.CaretLine());
  Repaint(FwUpdateKind::All, false);
}

void CEditorView::ToggleBreakpoint() {
  uint32_t line = 0;
  if (!model_.GetEditLineIdx(&line) || !slots_->ToggleBreakpoint(line)) {
    Beep();
    return;
  }
  model_.NotifyTextChanged();
}

void CEditorView::PostRunToCursor() {
  QMetaObject::invokeMethod(
      this,
      [guard = QPointer<CEditorView>(this)] {
        // Queued, so the run starts after the command handler has returned; the QPointer skips it
        // when the view was destroyed in between.
        if (guard) guard->RunToCursor();
      },
      Qt::QueuedConnection);
}

void CEditorView::RunToCursor() {
  uint32_t line = 0;
  // Only a binary program with a debug session and the caret on an edit line can run to it;
  // otherwise nothing happens.
  if (!model_.IsBinaryProgram() || !Shell_Neighbours().debug->SessionExists() || !model_.GetEditLineIdx(&line)) return;
  slots_->RunToCursor(line);
}

void CEditorView::ToggleAutoScroll() {
  TextObj* tobj = model_.Text();
  // Toggles the text's flag for following its end.
  if (tobj->TestFlag(TextObj_FOLLOW_END))
    tobj->ClearFlag(TextObj_FOLLOW_END);
  else
    tobj->SetFlag(TextObj_FOLLOW_END);
}

void CEditorView::EditFileProperties() {
  TextObj* tobj = model_.Text();
  CfgEditItem* item = model_.EditItem();
  // The overwrite and line-wrap states are written into the item so that the properties start from
  // them, and read back into the view after the properties were shown.
  item->flags =
      model_.Flag(EV_OVERWRITE) ? item->flags | CfgEditItem::Overwrite : item->flags & ~CfgEditItem::Overwrite;
  item->flags = model_.IsLineWrap() ? item->flags | CfgEditItem::LineWrap : item->flags & ~CfgEditItem::LineWrap;
  const bool enhancements = tobj->UseEnhancements();
  slots_->ShowProperties();
  // When the properties change whether the text uses enhancements, its undo history is cleared.
  if (tobj->UseEnhancements() != enhancements) tobj->ClearUndo();
  model_.SetOverwrite((item->flags & CfgEditItem::Overwrite) != 0);
  SetLineWrap((item->flags & CfgEditItem::LineWrap) != 0);
}

void CEditorView::OnUpdateViewCommand(FwCmdUI& ui) {
  TextObj* tobj = model_.Text();
  switch (ui.id) {
    case ID_EDIT_REPLACE: ui.Enable(model_.Writable()); break;
    case ID_LINE_DRAW: ui.Enable(model_.Writable() && tobj->UseEnhancements()); break;
    case ID_COMPILE: ui.Enable(model_.IsBinaryProgram() && slots_->IsProgramDocument()); break;
    case ID_BREAKPOINT: {
      uint32_t line = 0;
      ui.Enable(model_.GetEditLineIdx(&line) && slots_->CanToggleBreakpoint(line));
      break;
    }
    case ID_RUN_TO_CURSOR: {
      // Grey while the program runs or another debug command is in
      // progress: the command would do nothing then.
      uint32_t line = 0;
      const CMainFrame* frame = Shell_MainFrame();
      // A missing main frame does not block Run to Cursor; only one that refuses debug commands
      // does.
      ui.Enable(model_.IsBinaryProgram() && Shell_Neighbours().debug->SessionExists() &&
                (frame == nullptr || frame->MayRunDebugCommand()) && model_.GetEditLineIdx(&line) &&
                slots_->CanRunToCursor(line));
      break;
    }
    case ID_AUTO_SCROLL: slots_->UpdateAutoScroll(ui); break;
    case ID_LINE_WRAP:
      ui.Enable(true);
      ui.SetCheck(model_.IsLineWrap());
      break;
    case ID_CLEAR_OUTPUT: slots_->UpdateClearOutput(ui); break;
    case ID_FILE_PROPERTIES: slots_->UpdateFileProperties(ui); break;
    case ID_FILE_SAVE: {
      // Save is on for a writable text that is modified or whose file flags have 8 set.
      const bool on = model_.Writable() && (tobj->IsModified() || (model_.Config()->File.flags & 8));
      ui.Enable(on);
      // The same answer sets the document's modified state at every update.
      slots_->SetModified(on);
      break;
    }
    case ID_FILE_SAVE_AS: slots_->UpdateSaveAs(ui); break;
    default: ui.Enable(true); break;
  }
}

// The status bar shows the groups and writes the fields from these records.
void CEditorView::OnUpdatePanes(FwCmdUI& ui) {
  switch (ui.id) {
    case ID_PANE_LINE_LABEL:
    case ID_PANE_COLUMN_LABEL: ui.Enable(true); break;
    case ID_PANE_LINE:
      ui.Enable(true);
      ui.SetText(model_.LineField());
      break;
    case ID_PANE_COLUMN:
      ui.Enable(true);
      ui.SetText(model_.ColField());
      break;
    case ID_PANE_LINENUMBER_LABEL:
    case ID_PANE_LINENUMBER: {
      // The slots answer on a scratch record; its enabled state both enables and shows the field,
      // and the field's text comes from the model.
      FwCmdUI state;
      state.id = ui.id;
      slots_->UpdateLineNumberPanes(state);
      ui.Enable(state.enabled);
      ui.Show(state.enabled);
      if (state.enabled && ui.id == ID_PANE_LINENUMBER) ui.SetText(model_.LineNumberField());
      break;
    }
    case ID_PANE_OVR: ui.Enable(model_.Flag(EV_OVERWRITE) && model_.Writable()); break;
    default: break;
  }
}

void CEditorView::OnPrintCommand(int id) {
  // A high-resolution printer, so the viewport that Editor_Print maps the 0.1 mm window onto has
  // many device pixels.
  QPrinter printer(QPrinter::HighResolution);
  const std::string name = EditorDoc() ? EditorDoc()->Title() : std::string();
  uint32_t fl, ll, fc, lc;
  const bool has_range = model_.PrintRange(&fl, &ll, &fc, &lc);
  // The preview lays the text out once and paints only the page it shows;
  // its Print goes on to the print window.
  if (id == ID_FILE_PRINT_PREVIEW && !Editor_PrintPreview(model_, name, &printer, has_range, this)) return;
  QPrintDialog dlg(&printer, this);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, has_range);
  // Page ranges are not offered, so every page prints; Selection is offered, and chosen first,
  // only when the model reports a range.
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (has_range) dlg.setPrintRange(QAbstractPrintDialog::Selection);
  if (dlg.exec() != QDialog::Accepted) return;
  // The page count is not used; a failed print has already told the user why.
  Editor_Print(model_, name, &printer, dlg.printRange() == QAbstractPrintDialog::Selection);
}
