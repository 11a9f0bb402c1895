/*
 * Lists the installed plug-ins. Init adds the heading column once and then one row per plug-in.
 * Each row keeps its PluginID pointer, and ItemText reads the plug-in's Description from it when
 * the row is painted.
 */
#include "workbench/dialogs/view/pluginui/pluginlist.h"

#include "workbench/base/sysassert.h"
#include "workbench/dialogs/document/pluginid.h"

namespace {
constexpr const char* kPluginListHeading = "Installed Plug-In Modules";
}

CPluginList::CPluginList(QWidget* parent) : CInfoListCtrl(parent) {}

int CPluginList::Init(const PluginList& plugins) {
  // A second Init returns at once, so no column or row is added twice.
  if (columns_set_up) return 1;
  columns_set_up = true;
  InsertFittedColumn(this, 0, kPluginListHeading);
  for (PluginID* plugin = plugins.GetHead(); plugin != nullptr; plugin = plugin->Next())
    if (AddItem(plugin) < 0) return 0;
  return 1;
}

int CPluginList::AddItem(PluginID* plugin) {
  if (plugin == nullptr) Sys_AssertFailed("plugin", __FILE__, __LINE__);
  if (!columns_set_up) return -1;
  return AppendRow(plugin);
}

std::string CPluginList::ItemText(const void* record, int column) const {
  const auto* plugin = static_cast<const PluginID*>(record);
  // Returns empty for another column, a null record, or a missing descriptor or Description.
  if (plugin == nullptr || column != 0 || plugin->Desc() == nullptr || plugin->Desc()->Description == nullptr)
    return "";
  return plugin->Desc()->Description;
}
