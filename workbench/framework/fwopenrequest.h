// What one open of a document carries to its template's factory: the
// caller fills the fields its kind reads and leaves the others as they are.
// A request lives for one OpenDocument call; the document copies what it
// keeps.
#pragma once

#include <string>

class PluginID;
struct PluginFileType;

struct FwOpenRequest {
  // The file mode a program document opens in (the settings' file modes;
  // 0 decides by the file's name).
  int mode = 0;
  // The dialog plug-in and its file type a dialog document is read or made
  // through (both null for other kinds).
  PluginID* plugin = nullptr;
  PluginFileType* file_type = nullptr;
  // A new document that is to be saved under this path (empty: untitled).
  std::string new_path = std::string();
  // The document opens read-only.
  bool read_only = false;
};
