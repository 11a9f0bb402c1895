/*
 * Builds the explore window's child frame and the two bars around its views. CreateClient stacks
 * the top bar, a splitter holding the tree and a new file list, and the bottom bar in one column;
 * both bars read the document's mode and settings once, when they are made. Commands reach the
 * frame through the Handlers table, whose handlers find the tree as view 0 and the list as view 1
 * and do nothing when either is missing. Closing stores the window's place, marking the positions
 * modified only when the place changed, then lets the document finish before the base class closes
 * the frame.
 */
#include "workbench/explorer/view/exploreframe.h"

#include <cstring>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "workbench/framework/fwplacement.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/explorer/view/driveview.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/explorerows.h"
#include "workbench/explorer/view/fileview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/shell/controls/filecombos.h"

namespace {

// The size the frame starts at before a kept place is restored; kFrameWidth also sets the list's
// starting share of the splitter in CreateClient.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 400;
// The filter, open-as and format combos give way down to this many
// characters, so that a window tiled narrower than their texts shows them
// shortened instead of reaching beyond the main window's area.
constexpr int kComboMinChars = 8;

// The list style of each style command.
uint32_t StyleOf(int id) {
  // Any id not matched here, ID_EXPLORE_DETAILS among them, gives the details style, so
  // OnUpdateListStyle checks the details command whenever the list shows details.
  switch (id) {
    case ID_EXPLORE_LARGE_ICONS: return EXPLORE_STYLE_LARGE_ICONS;
    case ID_EXPLORE_SMALL_ICONS: return EXPLORE_STYLE_SMALL_ICONS;
    case ID_EXPLORE_LIST: return EXPLORE_STYLE_LIST;
    default: return EXPLORE_STYLE_DETAILS;
  }
}

// Lets a combo shrink below the width of its longest entry.
void LetShrink(QComboBox* combo) {
  // Asks the style how wide a combo must be to hold kComboMinChars average characters, so the
  // minimum includes the frame and drop-down arrow: with 7-pixel characters the text part is 56
  // pixels plus what the style adds.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  const QSize text(combo->fontMetrics().averageCharWidth() * kComboMinChars, combo->fontMetrics().height());
  combo->setMinimumWidth(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width());
}

// Labels get 6 pixels on the left and 3 on the right, so each stands apart from the control before
// it and close to the control it names.
QLabel* Label(const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setContentsMargins(6, 0, 3, 0);
  return label;
}

}  // namespace

// ------------------------------------------------------------ top bar

CExploreTopBar::CExploreTopBar(CExploreDoc* doc, QWidget* parent) : QWidget(parent), bar_(new QToolBar(this)) {
  bar_->setIconSize(QSize(16, 16));
  // The buttons are the application's own command actions, so they share their enabled and checked
  // state with the menus. ID_NONE in the list becomes a separator and an id with no action is
  // skipped; without an application the tool bar stays empty.
  if (FwApp* app = Fw_App())
    for (int id : Explore_BarIds()) {
      if (id == ID_NONE)
        bar_->addSeparator();
      else if (QAction* action = app->Commands().Action(id))
        bar_->addAction(action);
    }
  // The top bar is a column of the tool bar and then a row of labelled controls; the row's right
  // margin of 6 matches the bottom bar's.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 6, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addLayout(row);
  CfgExplore& explore = doc->Windows().Explore();
  row->addWidget(Label("Filter:", this));
  // Only the controls of the document's mode are made; the others stay null, which the shrink
  // loop, the save-format follower and the accessors rely on.
  switch (doc->Mode()) {
    case ExploreMode::open:
      filter_ = new CFileTypeCB(&explore, true, this);
      // Each control is named by its dialog id written as a number, so it can be found with
      // findChild, as the bottom bar finds its buttons.
      filter_->setObjectName(QString::number(IDC_EXPLORE_FILTER));
      row->addWidget(filter_);
      row->addWidget(Label("Open as:", this));
      open_as_ = new CFileOpenAsCB(&explore, this);
      open_as_->setObjectName(QString::number(IDC_EXPLORE_OPEN_AS));
      row->addWidget(open_as_);
      read_only_ = new CReadOnlyBN(&doc->Windows().LastReadOnly(), this);
      read_only_->setObjectName(QString::number(IDC_EXPLORE_READ_ONLY));
      row->addSpacing(6);
      row->addWidget(read_only_);
      break;
    case ExploreMode::save_as: {
      // The save window's filter follows the format but is not remembered.
      filter_ = new CFileTypeCB(&explore, false, this);
      filter_->setObjectName(QString::number(IDC_EXPLORE_FILTER));
      row->addWidget(filter_);
      row->addWidget(Label("Save as:", this));
      // The save format starts at binary and takes the attached document's save mode only when
      // there is no plugin and that mode lies between CfgFileMode_BinaryPROG and
      // CfgFileMode_Text_CR; any other value keeps binary.
      int mode = CfgFileMode_BinaryPROG;
      if (doc->Plugin() == nullptr && doc->Attached() != nullptr) {
        const int current = doc->Attached()->SaveAsFileMode();
        if (current >= CfgFileMode_BinaryPROG && current <= CfgFileMode_Text_CR) mode = current;
      }
      save_as_ = new CFileSaveAsCB(doc->Plugin(), mode, this);
      save_as_->setObjectName(QString::number(IDC_EXPLORE_SAVE_AS));
      row->addWidget(save_as_);
      break;
    }
    default: Sys_AssertFailed("!\"CExploreTopBar::Init() invalid ExploreMode\"", __FILE__, __LINE__);
  }
  // The casts give the initializer list one element type; a null entry is a control of the other
  // mode and is skipped.
  for (QComboBox* combo :
       {static_cast<QComboBox*>(filter_), static_cast<QComboBox*>(open_as_), static_cast<QComboBox*>(save_as_)})
    if (combo != nullptr) LetShrink(combo);
  row->addStretch(1);
  if (save_as_ != nullptr) {
    // The list shows the files of the format the document is saved in.
    auto follow = [this, plugin = doc->Plugin()] {
      const int type = save_as_->HasPlugin() ? save_as_->GetPluginFileType() : -1;
      if (plugin != nullptr && type >= 0 && static_cast<size_t>(type) < plugin->types.size()) {
        const std::string& extension = plugin->types[static_cast<size_t>(type)].extension;
        filter_->SelectPluginOf(extension.starts_with('.') ? "x" + extension : "x." + extension);
      } else if (!save_as_->HasPlugin()) {
        filter_->SelectFileMode(save_as_->GetMode());
      }
    };
    // Run once now so the filter matches the starting format, then again on each format change.
    follow();
    connect(save_as_, &QComboBox::currentIndexChanged, this, follow);
  }
  // Connected after the first follow call, so the starting selection does not reach the document;
  // later changes, those made by follow included, do.
  connect(filter_, &QComboBox::currentIndexChanged, this, [doc] { doc->FilterChanged(); });
}

// ------------------------------------------------------------ bottom bar

CExploreBottomBar::CExploreBottomBar(CExploreDoc* doc, QWidget* parent)
    : QWidget(parent), doc_(doc), mode_(doc->Mode()) {
  // Both modes share one layout and differ only in ids and button text; the ids chosen here are
  // the ones GetWndFileName and GetWndOkBN look up by mode_.
  const bool open = mode_ == ExploreMode::open;
  if (!open && mode_ != ExploreMode::save_as)
    Sys_AssertFailed("!\"CExploreBottomBar::Init() invalid ExploreMode\"", __FILE__, __LINE__);
  auto* name = new QLineEdit(this);
  name->setObjectName(QString::number(open ? IDC_EXPLORE_OPEN_NAME : IDC_EXPLORE_SAVE_NAME));
  auto* ok = new QPushButton(open ? "Open" : "Save", this);
  ok->setObjectName(QString::number(open ? IDC_EXPLORE_OPEN : IDC_EXPLORE_SAVE));
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName(QString::number(IDC_EXPLORE_CANCEL));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(new QLabel("File name:", this));
  layout->addWidget(name, 1);
  layout->addWidget(ok);
  layout->addWidget(cancel);
  ok->setDefault(true);
  // OK starts disabled and is enabled only while the field holds text.
  ok->setEnabled(false);
  // Return and Enter in the field are caught by eventFilter before the line edit sees them.
  name->installEventFilter(this);
  connect(name, &QLineEdit::textChanged, this, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
  connect(ok, &QPushButton::clicked, this, [this] { doc_->DocAction(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Closing the frame runs its closeEvent, which stores the place and finishes the document,
    // just as Escape does.
    if (CExploreFrame* frame = doc_->Frame()) frame->close();
  });
}

// Found by the number name the constructor gave it; null when no child bears that name.
QLineEdit* CExploreBottomBar::GetWndFileName() const {
  const int id = mode_ == ExploreMode::open ? IDC_EXPLORE_OPEN_NAME : IDC_EXPLORE_SAVE_NAME;
  return findChild<QLineEdit*>(QString::number(id));
}

QPushButton* CExploreBottomBar::GetWndOkBN() const {
  const int id = mode_ == ExploreMode::open ? IDC_EXPLORE_OPEN : IDC_EXPLORE_SAVE;
  return findChild<QPushButton*>(QString::number(id));
}

QPushButton* CExploreBottomBar::CancelButton() const {
  return findChild<QPushButton*>(QString::number(IDC_EXPLORE_CANCEL));
}

bool CExploreBottomBar::eventFilter(QObject* watched, QEvent* event) {
  // The bar may outlive its document by a few events (it goes with its
  // frame, later): only a key in the field reaches the document.
  if (event->type() == QEvent::KeyPress && watched == GetWndFileName()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      doc_->DocAction();
      // Returning true keeps the key from the line edit; the document acts as it does for OK.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ frame

CExploreFrame::CExploreFrame(CExploreDoc* doc, CfgWindowPositions* positions)
    : FwHandlers<CExploreFrame, FwChildFrame>(doc), doc_(doc), mode_(doc->Mode()), positions_(positions) {
  // The icon marks the mode: an open folder for Open, a save button for Save As.
  switch (mode_) {
    case ExploreMode::open: setWindowIcon(style()->standardIcon(QStyle::SP_DirOpenIcon)); break;
    case ExploreMode::save_as: setWindowIcon(style()->standardIcon(QStyle::SP_DialogSaveButton)); break;
    default: Sys_AssertFailed("!\"CExploreFrame::OnCreate() invalid ExploreMode\"", __FILE__, __LINE__);
  }
  resize(kFrameWidth, kFrameHeight);
  // The kept place is restored after the default size, so it wins; without positions the frame
  // stays at 640 by 400.
  if (positions_ != nullptr) positions_->entries[CfgWnd_ExploreWindow].Restore(this, false);
  // Escape anywhere in the window is its Cancel.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
  // With this context Escape fires while focus is anywhere inside this frame but not in other
  // windows of the area; close then runs closeEvent as Cancel does.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
}

std::span<const FwCmdEntry<CExploreFrame>> CExploreFrame::Handlers() {
  // Each entry covers the ids from its first to its last: all list-style commands share one
  // handler and one updater, which tell them apart by the id they are given.
  static const FwCmdEntry<CExploreFrame> table[] = {
      {ID_EXPLORE_LARGE_ICONS, ID_EXPLORE_DETAILS, &CExploreFrame::OnListStyle, &CExploreFrame::OnUpdateListStyle},
      {ID_EXPLORE_UP, ID_EXPLORE_UP, &CExploreFrame::OnUp, &CExploreFrame::OnUpdateUp},
  };
  return table;
}

void CExploreFrame::CreateClient(FwDocTemplate* tmpl) {
  // The list goes into the same splitter after the tree, which is why DriveView asks for view 0
  // and FileView for view 1.
  FwChildFrame::CreateClient(tmpl);  // the tree, the template's view
  QSplitter* splitter = Splitter();
  splitter->setOrientation(Qt::Horizontal);
  auto* list = new CFileView(doc_, splitter);
  list->setMinimumSize(10, 10);
  splitter->addWidget(list);

  // Adding the splitter to the new client's layout reparents it, placing it between the two bars.
  auto* client = new QWidget;
  setWidget(client);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  top_ = new CExploreTopBar(doc_, client);
  bottom_ = new CExploreBottomBar(doc_, client);
  layout->addWidget(top_);
  layout->addWidget(splitter, 1);
  layout->addWidget(bottom_);
  // The tree gets its kept width and the list the rest of the default width, but never less than
  // the tree: a tree of 200 gives 200 and 440, a tree of 400 gives 400 and 400 rather than 240.
  // Only the list grows with the window.
  const int tree = Explore_TreeWidth(doc_->Windows().Explore().TreeWidth);
  splitter->setSizes({tree, std::max(kFrameWidth - tree, tree)});
  splitter->setStretchFactor(1, 1);
  // Called last, after top_ is set, so anything the list does through the frame finds both bars;
  // FillList looks up the filter that way.
  list->OnInitialUpdate();
}

// dynamic_cast yields null when the view is missing or of another type, and every caller checks
// for it.
CDriveView* CExploreFrame::DriveView() const { return dynamic_cast<CDriveView*>(View(0)); }
CFileView* CExploreFrame::FileView() const { return dynamic_cast<CFileView*>(View(1)); }

void CExploreFrame::UpdateTitle() {
  if (Document() != nullptr) setWindowTitle(QString::fromUtf8(Document()->Title().c_str()));
}

void CExploreFrame::OnListStyle(int id) {
  // The style goes to the explorer settings first, so later windows open with it, and is then
  // applied to this window's list if there is one.
  const uint32_t style = StyleOf(id);
  doc_->Windows().Explore().SetListStyle(style);
  if (CFileView* list = FileView()) list->SetStyle(style);
}

void CExploreFrame::OnUpdateListStyle(FwCmdUI& ui) {
  CFileView* list = FileView();
  ui.Enable(list != nullptr);
  // Only the command whose style matches the list's current style is checked; all are disabled
  // when there is no list.
  ui.SetCheck(list != nullptr && list->Style() == StyleOf(ui.id));
}

void CExploreFrame::OnUp(int) {
  if (CDriveView* tree = DriveView()) tree->Up();
}

void CExploreFrame::OnUpdateUp(FwCmdUI& ui) {
  CDriveView* tree = DriveView();
  // Up is enabled only when the tree exists and says it can go up.
  ui.Enable(tree != nullptr && tree->CanGoUp());
}

void CExploreFrame::closeEvent(QCloseEvent* event) {
  if (positions_ != nullptr) {
    CfgWindowPos& pos = positions_->entries[CfgWnd_ExploreWindow];
    // The place is compared, validity and placement bytes, with a copy taken before Save, so
    // closing a window that was not moved leaves the positions unmodified.
    const CfgWindowPos before = pos;
    pos.Save(this);
    if (pos.valid != before.valid || std::memcmp(&pos.placement, &before.placement, sizeof pos.placement) != 0)
      positions_->modified = 1;
  }
  // The document hands its Save As result over before it may go.
  if (doc_ != nullptr && Document() != nullptr) doc_->Finish();
  // The base close comes last, after the place is saved and the document has finished.
  FwChildFrame::closeEvent(event);
}

bool CExploreFrame::GetPlacement(CfgPlacement* p) { return Fw_PlacementOf(geometry(), isMaximized(), p); }

void CExploreFrame::KeepInsideArea() {
  QMdiArea* area = mdiArea();
  // A maximized or minimized window keeps its state, and an empty viewport, such as one not laid
  // out yet, leaves the window as it is.
  if (area == nullptr || isMaximized() || isMinimized()) return;
  const QRect room = area->viewport()->rect();
  if (room.isEmpty()) return;
  QRect at = geometry();
  // The size is clamped first, so the moves below always fit. Right and bottom are fixed before
  // left and top: in an 800 by 600 area a 640-wide window at x 700 has right 1339, moves right to
  // 799 and so left to 160.
  at.setSize(at.size().boundedTo(room.size()));
  if (at.right() > room.right()) at.moveRight(room.right());
  if (at.bottom() > room.bottom()) at.moveBottom(room.bottom());
  if (at.left() < room.left()) at.moveLeft(room.left());
  if (at.top() < room.top()) at.moveTop(room.top());
  // The geometry is set only when it changed, sparing a needless move.
  if (at != geometry()) setGeometry(at);
}

bool CExploreFrame::SetPlacement(const CfgPlacement& p) {
  const QRect r = Fw_RectOf(p);
  // An empty rectangle is refused with false and the frame keeps its geometry.
  if (r.isEmpty()) return false;
  setGeometry(r);
  return true;
}
