/*
 * Keeps each neighbour pointer aimed at a built-in default until a real link is plugged in, so
 * callers never meet a null. Shell_OpenDocuments joins program and designer documents, and
 * Shell_SaveAll passes that gathering to Doc_SaveAll.
 */
#include "workbench/shell/neighbours.h"

ShellNeighbours::ShellNeighbours() { Reset(); }

void ShellNeighbours::Reset() {
  debug = &no_debug_;
  server = &no_server_;
  explorer = &no_explorer_;
  program = &no_program_;
  output = &no_output_;
  xref = &no_xref_;
  settings = &no_settings_;
  designer = &no_designer_;
}

void ShellNeighbours::UnplugServer(const ServerLink* link) {
  // Only the link currently plugged is replaced, so an older link going away cannot unplug a newer
  // one.
  if (server == link) server = &no_server_;
}

std::vector<ShellDocument*> Shell_OpenDocuments(ShellNeighbours& rooms) {
  std::vector<ShellDocument*> docs = rooms.program->Documents();
  const std::vector<ShellDocument*> dialogs = rooms.designer->Documents();
  docs.insert(docs.end(), dialogs.begin(), dialogs.end());
  return docs;
}

std::string Shell_SaveAll(ShellNeighbours& rooms) {
  return Doc_SaveAll([&rooms] { return Shell_OpenDocuments(rooms); });
}
