/*
 * Builds the items of File/New from the fixed table of new-file kinds, and formats the recent-file
 * entries. FileNew_MenuItems puts the default kind first, then a separator, the other kinds in
 * table order, then a separator and the plug-ins. Each command item gets the next id counting up
 * from ID_FILE_NEW_FIRST, so an id stands for one menu position.
 */
#include "workbench/shell/filenew.h"

#include "workbench/base/sysassert.h"

const FileNewMode FileNewModes[FILE_NEW_MODES] = {
    {CfgFileMode_BinaryPROG, "Varnica Compatible Program File"},
    {CfgFileMode_BinaryPROGv5, "Varnica A.05.01 Program File"},
    {CfgFileMode_BinaryPROGv6, "Varnica A.06.00 Program File"},
    {CfgFileMode_Text_CRLF, "Text File (CR-LF line separators)"},
    {CfgFileMode_Text_LF, "Text File (LF line separators)"},
    {CfgFileMode_Text_CR, "Text File (CR line separators)"},
};

std::vector<FileNewItem> FileNew_MenuItems(int default_mode, const std::vector<std::string>& plugins) {
  int idx = 0;
  while (idx < FILE_NEW_MODES && FileNewModes[idx].mode != default_mode) ++idx;
  const char* found = idx < FILE_NEW_MODES ? FileNewModes[idx].name : nullptr;
  if (found == nullptr) SYS_FAIL("FileNewModes[idx].name");
  std::vector<FileNewItem> items;
  // With the six kinds, the default gets ID_FILE_NEW_FIRST, the other five the next five ids, and
  // the first plug-in the id six above the first.
  int id = ID_FILE_NEW_FIRST;
  items.push_back({id++, FileNewModes[idx].mode, -1, FileNewModes[idx].name});
  items.push_back({0, CfgFileMode_Auto, -1, ""});
  for (int i = 0; i < FILE_NEW_MODES; ++i)
    if (i != idx) items.push_back({id++, FileNewModes[i].mode, -1, FileNewModes[i].name});
  if (!plugins.empty()) {
    items.push_back({0, CfgFileMode_Auto, -1, ""});
    // Plug-ins beyond ID_FILE_NEW_LAST are left off; each item keeps its index in `plugins`.
    for (size_t p = 0; p < plugins.size() && id <= ID_FILE_NEW_LAST; ++p)
      items.push_back({id++, CfgFileMode_Auto, static_cast<int>(p), plugins[p]});
  }
  return items;
}

// Example: number 2 with "a&b.txt" gives "&2 a&&b.txt", whose only mnemonic is the digit.
std::string FileMru_MenuText(int number, const std::string& name) {
  std::string text = "&" + std::to_string(number) + " ";
  for (char c : name) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}
