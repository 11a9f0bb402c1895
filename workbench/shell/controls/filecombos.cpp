/*
 * Qt combo boxes and buttons for the file dialogs: a type filter, an "open as" chooser and a
 * save-format chooser. Each has fixed entries followed by one entry per designer plug-in, reached
 * through the application's neighbour table. The filter and open-as boxes take their starting
 * index from a CfgExplore and write the user's choices back through it. The save-format box holds
 * either the six fixed formats or one plug-in's types, and asserts that callers use the accessor
 * matching what it holds. The plug-in list is fetched anew on each call, so plug-in indexes line
 * up only while the plug-ins are the ones the box was filled with.
 */
#include "workbench/shell/controls/filecombos.h"

#include <cctype>
#include <iterator>
#include <vector>

#include "platform/dirpath.h"
#include "workbench/base/settings/config.h"
#include "workbench/shell/controls/guiutil.h"
#include "workbench/shell/saveas.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/sysassert.h"

namespace {

// The entries of the filter before the plug-ins', and of "open as".
enum : int { FILTER_PROGRAMS = 0, FILTER_TEXTS = 1, FILTER_FIRST_PLUGIN = 2 };
// Open-as puts "Auto" first, so its plug-in entries start at 3, while the filter's start at 2.
enum : int { OPEN_AS_AUTO = 0, OPEN_AS_PROGRAM = 1, OPEN_AS_TEXT = 2, OPEN_AS_FIRST_PLUGIN = 3 };

// The six fixed save formats, by file mode - 1.
const char* const save_formats[] = {
    "Varnica Compatible Program File",   "Varnica A.05.01 Program File",   "Varnica A.06.00 Program File",
    "Text File (CR-LF line separators)", "Text File (LF line separators)", "Text File (CR line separators)",
};
// The count is derived from the table, so the bounds in GetMode and SetMode follow it.
constexpr int save_format_count = static_cast<int>(std::size(save_formats));

// A null or empty tail never matches, so a file type without an extension matches no path.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  if (tail == nullptr) return false;
  const std::string t = tail;
  if (t.empty() || t.size() > text.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])) !=
        std::tolower(static_cast<unsigned char>(t[i])))
      return false;
  return true;
}

// Shell_Neighbours asserts that there is an application. Each call returns a fresh copy of the
// list.
std::vector<DesignerPlugin> Plugins() { return Shell_Neighbours().designer->Plugins(); }

// The file type of `plugin` whose extension ends `path`, or null.
const DesignerFileType* MatchingType(const DesignerPlugin& plugin, const std::string& path) {
  for (const DesignerFileType& t : plugin.file_types)
    if (EndsWithNoCase(path, t.extension.c_str())) return &t;
  return nullptr;
}

}  // namespace

// Example: remembered 7 with count 4 gives 3, remembered -2 gives 0, and an empty box gives -1,
// which means no selection.
int FileCombo_Clamp(int remembered, int count) {
  if (count <= 0) return -1;
  if (remembered < 0) return 0;
  return remembered >= count ? count - 1 : remembered;
}

// "All Files" always comes after the plug-in filters, so with two plug-ins it is index 4. With
// remember false, the user's choices are not written back.
CFileTypeCB::CFileTypeCB(CfgExplore* explore, bool remember, QWidget* parent) : QComboBox(parent), explore_(explore) {
  GUI_SetStandardFont(this);
  addItem("Varnica Program Files");
  addItem("Text Files");
  for (const DesignerPlugin& p : Plugins()) addItem(QString::fromStdString(p.filter));
  addItem("All Files");
  setCurrentIndex(FileCombo_Clamp(explore_->FileFilter, count()));
  if (remember) connect(this, &QComboBox::activated, this, [this](int index) { explore_->SetFileFilter(index); });
}

// Index 2, and any index out of range, select the last entry, "All Files".
void CFileTypeCB::SetType(int index) {
  if (index == 2 || index >= count() || index < 0)
    setCurrentIndex(count() - 1);
  else
    setCurrentIndex(index);
}

bool CFileTypeCB::Matches(const std::string& path) const {
  const int index = currentIndex();
  if (index < 0) return false;
  // "All Files" matches every path. A plug-in index beyond the current plug-in list matches none.
  if (index == count() - 1) return true;
  if (index == FILTER_PROGRAMS) return DirUtil_IsProgFile(path.c_str());
  if (index == FILTER_TEXTS) return DirUtil_IsTextFile(path.c_str());
  const std::vector<DesignerPlugin> plugins = Plugins();
  const size_t plugin = static_cast<size_t>(index - FILTER_FIRST_PLUGIN);
  return plugin < plugins.size() && MatchingType(plugins[plugin], path) != nullptr;
}

// The check against count() - 1 keeps a plug-in index from landing on "All Files" or past it when
// the plug-in list has grown since the box was filled.
bool CFileTypeCB::SelectPluginOf(const std::string& name) {
  const std::vector<DesignerPlugin> plugins = Plugins();
  for (size_t i = 0; i < plugins.size(); ++i)
    if (MatchingType(plugins[i], name) != nullptr && FILTER_FIRST_PLUGIN + static_cast<int>(i) < count() - 1) {
      setCurrentIndex(FILTER_FIRST_PLUGIN + static_cast<int>(i));
      return true;
    }
  return false;
}

// Binary file modes select the program filter, and every other mode selects the text filter.
void CFileTypeCB::SelectFileMode(int file_mode) {
  setCurrentIndex(Cfg_IsBinaryFileMode(file_mode) ? FILTER_PROGRAMS : FILTER_TEXTS);
}

CFileOpenAsCB::CFileOpenAsCB(CfgExplore* explore, QWidget* parent) : QComboBox(parent), explore_(explore) {
  GUI_SetStandardFont(this);
  addItem("Auto");
  addItem("Varnica Program File");
  addItem("Text File");
  for (const DesignerPlugin& p : Plugins()) addItem(QString::fromStdString(p.open_as));
  // A remembered mode the list does not hold (a plug-in gone since) opens
  // as Auto, not as whatever entry happens to be last.
  setCurrentIndex(explore_->FileMode >= 0 && explore_->FileMode < count() ? explore_->FileMode : 0);
  // Unlike the filter box, every choice here is remembered.
  connect(this, &QComboBox::activated, this, [this](int index) { explore_->SetFileMode(index); });
}

// Every plug-in entry maps to CfgFileMode_PlugIn, and GetPluginFileType tells which plug-in it is.
// "Text File" maps to CR-LF text.
CfgFileMode CFileOpenAsCB::GetMode() const {
  int index = currentIndex();
  SYS_ASSERT(index >= 0 && index < count());
  switch (index) {
    case 0: return CfgFileMode_Auto;
    case 1: return CfgFileMode_BinaryPROG;
    case 2: return CfgFileMode_Text_CRLF;
    default: return CfgFileMode_PlugIn;
  }
}

// Returns -1 for the first three entries and for a plug-in that is no longer listed. A path
// already ending in one of the plug-in's extensions gets that type and is left unchanged.
// Otherwise the first type is used, and with add_extension its extension is appended after exactly
// one dot: "report" and "report." both become "report.rpt" for ".rpt". A plug-in with no types
// returns its index and leaves *type untouched.
int CFileOpenAsCB::GetPluginFileType(std::string* path, DesignerFileType* type, bool add_extension) const {
  const int index = currentIndex();
  if (index < OPEN_AS_FIRST_PLUGIN) return -1;
  const std::vector<DesignerPlugin> plugins = Plugins();
  const int plugin = index - OPEN_AS_FIRST_PLUGIN;
  if (static_cast<size_t>(plugin) >= plugins.size()) return -1;
  const DesignerPlugin& p = plugins[static_cast<size_t>(plugin)];
  if (const DesignerFileType* t = MatchingType(p, *path)) {
    *type = *t;
    return plugin;
  }
  if (p.file_types.empty()) return plugin;
  *type = p.file_types.front();
  if (add_extension && !type->extension.empty()) {
    const char* ext = type->extension.c_str();
    if (*ext == '.') ++ext;
    if (path->empty() || path->back() != '.') *path += '.';
    *path += ext;
  }
  return plugin;
}

// The first plug-in in list order with a matching extension wins. When none matches, the result is
// -1 and *type is left untouched.
int CFileOpenAsCB::FindPluginFileType(const std::string& path, DesignerFileType* type) {
  const std::vector<DesignerPlugin> plugins = Plugins();
  for (size_t i = 0; i < plugins.size(); ++i)
    if (const DesignerFileType* t = MatchingType(plugins[i], path)) {
      *type = *t;
      return static_cast<int>(i);
    }
  return -1;
}

// ------------------------------------------------------------ save format

CFileSaveAsCB::CFileSaveAsCB(const SaveAsPlugin* plugin, int file_mode, QWidget* parent)
    : QComboBox(parent), has_plugin_(plugin != nullptr) {
  // Without a plug-in, the six formats are listed and file_mode is selected through SetMode, which
  // asserts on modes outside them. With a plug-in, its types are listed and its remembered
  // selection is clamped.
  GUI_SetStandardFont(this);
  if (plugin == nullptr) {
    for (const char* text : save_formats) addItem(text);
    SetMode(file_mode);
    return;
  }
  for (const SaveAsFileType& type : plugin->types) addItem(QString::fromStdString(type.description));
  setCurrentIndex(FileCombo_Clamp(plugin->selected, count()));
}

// This is the inverse of SetMode: index 3, CR-LF text, gives CfgFileMode_BinaryPROG + 3. It
// asserts while the box holds a plug-in's types.
int CFileSaveAsCB::GetMode() const {
  if (has_plugin_) Sys_AssertFailed("!m_pCurrPlugin", __FILE__, __LINE__);
  const int index = currentIndex();
  SYS_ASSERT(index >= 0 && index < save_format_count);
  return index + CfgFileMode_BinaryPROG;
}

void CFileSaveAsCB::SetMode(int mode) {
  const int index = mode - CfgFileMode_BinaryPROG;
  if (has_plugin_ || index < 0 || index >= save_format_count)
    Sys_AssertFailed("!\"CFileSaveAsCB::SetMode() invalid mode\"", __FILE__, __LINE__);
  setCurrentIndex(index);
}

// The index follows the order of the plug-in's types list.
int CFileSaveAsCB::GetPluginFileType() const {
  if (!has_plugin_) Sys_AssertFailed("m_pCurrPlugin", __FILE__, __LINE__);
  const int index = currentIndex();
  SYS_ASSERT(index >= 0 && index < count());
  return index;
}

// ------------------------------------------------------------ buttons

CIndicatorButton::CIndicatorButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  GUI_SetStandardFont(this);
}

// The button starts from *last and writes every click back into it, so that bool must outlive the
// button.
CReadOnlyBN::CReadOnlyBN(bool* last, QWidget* parent) : QCheckBox("Read-only", parent) {
  GUI_SetStandardFont(this);
  setChecked(*last);
  connect(this, &QPushButton::clicked, this, [last](bool checked) { *last = checked; });
}
