/*
 * Shows a folder's entries through one table model and two stacked views: a tree view for details
 * and a list view for the icon and list styles, sharing one selection model so switching styles
 * keeps the selection. FillList reads the folder into rows_, which the model holds by reference;
 * any change to rows_ must be followed by Refill so the views ask again. While filling_ is set,
 * selection and column-resize signals are ignored, so a reset neither rewrites the file-name field
 * nor stores column widths.
 */
#include "workbench/explorer/view/fileview.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/explorer/view/driveview.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/shell/controls/filecombos.h"

namespace {

constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;

// The profile section of the column widths.
std::string ColumnSection() {
  // A trailing backslash of the section constant is dropped before use.
  std::string section = EXPLORE_COLUMNS_SECTION;
  if (!section.empty() && section.back() == '\\') section.pop_back();
  return section;
}

// Used for both cells and headings, so each heading lines up with its column.
Qt::Alignment ColumnAlignment(int column) {
  switch (column) {
    case EXPLORE_COLUMN_SIZE: return Qt::AlignRight | Qt::AlignVCenter;
    case EXPLORE_COLUMN_TIME: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

// The list's rows as the views ask for them: texts, alignment and icon are
// made when a row is painted, so a listed entry costs its row and nothing
// more, however long the folder. The name column's user data is the row's
// index in the rows.
class ExploreListModel : public QAbstractTableModel {
 public:
  // The model keeps a reference to the view's rows_; rows_ is declared before model_ in CFileView,
  // so the vector exists when the model binds to it.
  ExploreListModel(const std::vector<ExploreRow>& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

  // The rows changed as a whole.
  void Reset() {
    // rows_ is already changed when this runs; the pair tells both views to drop their indices and
    // ask for everything again.
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // The table is flat: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : EXPLORE_COLUMN_COUNT;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // Rows past the end of rows_ answer with an empty value.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const ExploreRow& row = rows_[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
      case Qt::DisplayRole:
        return column == EXPLORE_COLUMN_NAME ? Explore_DisplayName(row.name)
                                             : QString::fromStdString(Explore_CellText(row, column));
      case Qt::TextAlignmentRole: return QVariant::fromValue(ColumnAlignment(column));
      case Qt::DecorationRole:
        // Only the name column has an icon; icons_ is mutable so the const data() may use it.
        if (column == EXPLORE_COLUMN_NAME) return icons_.Get(Explore_RowImage(row));
        return {};
      case Qt::UserRole:
        // The model row is also the index into rows_, since sorting reorders rows_ itself rather
        // than the model.
        if (column == EXPLORE_COLUMN_NAME) return static_cast<qulonglong>(index.row());
        return {};
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= EXPLORE_COLUMN_COUNT) return {};
    // Headings come from the explore_columns table, checked against EXPLORE_COLUMN_COUNT first.
    if (role == Qt::DisplayRole) return QString(explore_columns[section].heading);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(section));
    return {};
  }

 private:
  const std::vector<ExploreRow>& rows_;
  mutable ExploreIcons icons_;
};

QString Explore_DisplayName(const std::string& name) {
  // Built from data and size, so the whole byte string is decoded as UTF-8, embedded zero bytes
  // included.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

CFileView::CFileView(FwDocument* doc, QWidget* parent)
    : FwView(doc, parent),
      model_(new ExploreListModel(rows_, this)),
      stack_(new QStackedWidget(this)),
      details_(new QTreeView(stack_)),
      icons_(new QListView(stack_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);
  const CExploreDoc* d = Doc();
  // A save window allows one selected row; an open window, or a view without an explore document,
  // allows several with Shift and Ctrl.
  const auto selection = d != nullptr && d->Mode() == ExploreMode::save_as ? QAbstractItemView::SingleSelection
                                                                           : QAbstractItemView::ExtendedSelection;
  details_->setModel(model_);
  details_->setRootIsDecorated(false);
  details_->setUniformRowHeights(true);
  details_->setItemsExpandable(false);
  details_->setSelectionMode(selection);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  details_->setIconSize(QSize(kSmallIcon, kSmallIcon));
  details_->header()->setSectionsClickable(true);
  details_->header()->setStretchLastSection(false);
  details_->header()->setSortIndicatorShown(true);
  // The list starts marked as sorted by name, matching sort_column_'s starting value.
  details_->header()->setSortIndicator(EXPLORE_COLUMN_NAME, Qt::AscendingOrder);
  const std::string section = ColumnSection();
  // Each column's width is read from the profile with its number as key; stored starts at zero and
  // Explore_ColumnWidth turns whatever Cfg_GetInt left in it into the width used.
  for (int c = 0; c < EXPLORE_COLUMN_COUNT; ++c) {
    int32_t stored = 0;
    Cfg_GetInt(section.c_str(), std::to_string(c).c_str(), &stored);
    details_->setColumnWidth(c, Explore_ColumnWidth(c, stored));
  }
  connect(details_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  connect(details_->header(), &QHeaderView::sectionResized, this,
          [this](int column, int, int width) { SaveColumnWidth(column, width); });

  icons_->setModel(model_);
  // The icon view uses the tree's selection model, so a selection made in one style holds in the
  // others and SelectedRows needs to read only details_.
  icons_->setSelectionModel(details_->selectionModel());
  icons_->setSelectionMode(selection);
  icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setWrapping(true);
  stack_->addWidget(details_);
  stack_->addWidget(icons_);
  // Both views get the same key filter and double-click handling, so Enter, Backspace and double
  // clicks act alike in every style.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(icons_)}) {
    v->installEventFilter(this);
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { Activate(index); });
  }
  connect(details_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
  uint32_t style = EXPLORE_STYLE_DETAILS;
  if (d != nullptr) style = Explore_ListStyle(d->Windows().Explore().ListStyle);
  SetStyle(style);
}

CExploreDoc* CFileView::Doc() const { return dynamic_cast<CExploreDoc*>(Document()); }

QWidget* CFileView::Current() const { return stack_->currentWidget(); }

void CFileView::OnUpdate(const FwUpdate& change) {
  // Only a folder or filter change refills the list; other updates leave the rows.
  if (change.kind == FwUpdateKind::FolderChanged || change.kind == FwUpdateKind::FilterChanged) FillList();
}

void CFileView::SaveColumnWidth(int column, int width) {
  // Widths of zero or less, as a hidden column has, are not stored, nor are resizes caused by a
  // reset.
  if (filling_ || width <= 0) return;
  Cfg_PutInt(ColumnSection().c_str(), std::to_string(column).c_str(), width);
}

const std::vector<ExploreRow>* CFileView::RowsOf(const std::string& path) const {
  // An empty or failed path leaves listed_path_ empty, which matches no path.
  return listed_path_ == path ? &rows_ : nullptr;
}

void CFileView::FillList() {
  // Cleared first, so a missing path or a folder that fails to open shows an empty list.
  rows_.clear();
  listed_path_.reset();
  CExploreDoc* doc = Doc();
  const std::string path = doc != nullptr ? doc->CurrentPath() : std::string();
  if (!path.empty()) {
    listed_path_ = path;
    CExploreFrame* frame = doc->Frame();
    CFileTypeCB* filter = frame != nullptr && frame->TopBar() != nullptr ? frame->TopBar()->Filter() : nullptr;
    // The filter is disabled and a wait cursor shown while the folder is read, and both are
    // restored whether or not the open succeeded.
    if (filter != nullptr) filter->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (std::unique_ptr<DirList> list = DirList_Open(path.c_str(), "", DIRLIST_ALL, 0)) {
      std::function<bool(const std::string&)> matches;
      if (filter != nullptr) matches = [filter](const std::string& name) { return filter->Matches(name); };
      // The current sort column is passed, so a refill keeps the order the user chose.
      rows_ = Explore_FillRows(*list, matches, sort_column_);
    }
    QGuiApplication::restoreOverrideCursor();
    if (filter != nullptr) filter->setEnabled(true);
  }
  Refill();
}

void CFileView::Refill() {
  filling_ = true;
  model_->Reset();
  filling_ = false;
}

void CFileView::SortBy(int column) {
  if (column < 0 || column >= EXPLORE_COLUMN_COUNT) return;
  // The selection is kept by name, since sorting moves rows to other indices, and selected again
  // after the reset. Sorting is always ascending.
  const std::vector<std::string> selected = SelectedNames();
  sort_column_ = column;
  Explore_SortRows(rows_, column);
  details_->header()->setSortIndicator(column, Qt::AscendingOrder);
  Refill();
  for (const std::string& name : selected) SelectName(name);
}

void CFileView::SetStyle(uint32_t style) {
  // An unknown style is stored as the list style, so Style() reports what is shown.
  style_ = style;
  switch (style) {
    // Details only switches the stack; the icon view keeps its settings.
    case EXPLORE_STYLE_DETAILS: stack_->setCurrentWidget(details_); return;
    case EXPLORE_STYLE_LARGE_ICONS:
      icons_->setViewMode(QListView::IconMode);
      icons_->setIconSize(QSize(kLargeIcon, kLargeIcon));
      icons_->setFlow(QListView::LeftToRight);
      break;
    case EXPLORE_STYLE_SMALL_ICONS:
      icons_->setViewMode(QListView::ListMode);
      icons_->setIconSize(QSize(kSmallIcon, kSmallIcon));
      icons_->setFlow(QListView::LeftToRight);
      break;
    default:
      style_ = EXPLORE_STYLE_LIST;
      icons_->setViewMode(QListView::ListMode);
      icons_->setIconSize(QSize(kSmallIcon, kSmallIcon));
      icons_->setFlow(QListView::TopToBottom);
      break;
  }
  // Setting ListMode turns wrapping off in QListView, so it is turned on again for every icon and
  // list style.
  icons_->setWrapping(true);
  stack_->setCurrentWidget(icons_);
}

bool CFileView::SelectName(const std::string& name) {
  // The first row of that name is added to the selection, which is not cleared; the current index
  // moves with NoUpdate so the move itself does not change the selection.
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (rows_[static_cast<size_t>(r)].name == name) {
      const QModelIndex index = model_->index(r, 0);
      details_->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      details_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      details_->scrollTo(index);
      return true;
    }
  }
  return false;
}

std::vector<size_t> CFileView::SelectedRows() const {
  std::vector<size_t> selected;
  for (const QModelIndex& index : details_->selectionModel()->selectedRows(EXPLORE_COLUMN_NAME))
    if (index.row() >= 0 && static_cast<size_t>(index.row()) < rows_.size())
      selected.push_back(static_cast<size_t>(index.row()));
  // Sorted because the selection model lists rows in the order they were selected.
  std::sort(selected.begin(), selected.end());
  return selected;
}

std::vector<std::string> CFileView::SelectedNames() const {
  std::vector<std::string> names;
  for (const size_t r : SelectedRows()) names.push_back(rows_[r].name);
  return names;
}

void CFileView::OnSelectionChanged() {
  // Only files reach the document; when just folders are selected the field keeps what it held.
  if (filling_) return;
  CExploreDoc* doc = Doc();
  if (doc == nullptr) return;
  std::vector<std::string> files;
  for (const size_t r : SelectedRows())
    if (!rows_[r].IsFolder()) files.push_back(rows_[r].name);
  if (!files.empty()) doc->SetNamesFromList(files);
}

void CFileView::Activate(const QModelIndex& index) {
  CExploreDoc* doc = Doc();
  if (doc == nullptr || !index.isValid()) return;
  const size_t i = static_cast<size_t>(index.row());
  if (i >= rows_.size()) return;
  // The row is copied, so it stays valid even if the calls below cause rows_ to be refilled.
  const ExploreRow row = rows_[i];
  if (row.IsFolder()) {
    CDriveView* tree = doc->GetDriveView();
    // When the tree's IsFolder check with true is false, the name is resolved against the current
    // folder and the tree moves there.
    if (!tree->IsFolder(row.name, true)) tree->SelectPath(Explore_ResolveName(doc->CurrentPath(), row.name), true);
    return;
  }
  // A file is put in the field and acted on as OK would.
  doc->SetNamesFromList({row.name});
  doc->DocAction();
}

bool CFileView::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == details_ || watched == icons_) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter acts on the current row only, not on every selected row.
      Activate(details_->selectionModel()->currentIndex());
      return true;
    }
    if (key->key() == Qt::Key_Backspace) {
      // Backspace runs the Up command through the command table, taking the same path as the
      // button; the key is consumed even without an application.
      if (FwApp* app = Fw_App()) app->Commands().Trigger(ID_EXPLORE_UP);
      return true;
    }
  }
  return FwView::eventFilter(watched, event);
}
