/*
 * Lists the designer's plug-ins on the first activation and passes the selected row's index to the
 * designer for information or set-up. Rows are added in the order Plugins() returns them, so a
 * row's top-level index is the plug-in's index.
 */
#include "workbench/shell/settings/pluginpage.h"

#include <QHBoxLayout>
#include <QTreeWidget>

#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/settings/appsheet.h"
#include "workbench/shell/settings/pagecontrols.h"
#include "workbench/shell/settings/sheetrules.h"

CAppPropertyPage11::CAppPropertyPage11() : CAppPropertyPage(SettingsPage_PlugIn), list_(new QTreeWidget(this)) {
  list_->setObjectName("PluginList");
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  InsertFittedColumn(list_, 0, "Installed Plug-In Modules");
  QHBoxLayout* row = list_with_buttons(this, list_);
  // Info and Setup are enabled only while a row is selected, and a double-click runs Info as well.
  enable_with_selection(list_, {button_of(this, row, "&Info...", [this] { OnInfo(); }),
                                button_of(this, row, "&Setup...", [this] { OnSetup(); })});
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnInfo(); });
}

namespace {

// The index of the selected plug-in, or -1.
int selected_plugin(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  // An item can stay current after it has been deselected, so only a selected current item counts.
  if (item == nullptr || !item->isSelected()) return -1;
  return list->indexOfTopLevelItem(item);
}

}  // namespace

void CAppPropertyPage11::Activate() {
  // The rows are filled once. Later activations keep them, so the list is never filled twice.
  if (filled_) return;
  filled_ = true;
  for (const DesignerPlugin& plugin : Shell_Neighbours().designer->Plugins()) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(plugin.texts.empty() ? std::string() : plugin.texts.front()));
  }
}

void CAppPropertyPage11::OnInfo() {
  const int plugin = selected_plugin(list_);
  if (plugin >= 0) Shell_Neighbours().designer->ShowInfo(plugin);
}

void CAppPropertyPage11::OnSetup() {
  const int plugin = selected_plugin(list_);
  if (plugin >= 0) Shell_Neighbours().designer->Setup(plugin);
}
