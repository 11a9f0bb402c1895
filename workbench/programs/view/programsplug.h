// Plugs the program documents into the environment: their document
// template and the shell's program neighbour (opening files, saving every
// modified document, the breakpoint marks).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workbench/programs/view/progdocs.h"

class CProgDoc;
class CYqApp;
class QPrinter;
class Room;

// Installs them into `app`, whose settings and breakpoints the neighbour
// works on. Once per application object; before it starts.
void Programs_Install(CYqApp& app);
// The room as the program installs it: the template and neighbour above, on
// the application it is handed;
// once the application has started, the documents the command line opened
// are shown in the cross-reference pane.
std::unique_ptr<Room> Programs_Room();
// The open program document of a path (the same file however spelled), or
// null.
CProgDoc* Programs_FindByPath(const std::string& path);
// The open program document that the debug target names so, or null.
CProgDoc* Programs_FindByDebugName(const std::string& name);
// The document of a path, found open or opened; null when it cannot be.
CProgDoc* Programs_Open(const std::string& path);
// Every open program document.
std::vector<CProgDoc*> Programs_Documents();
// Prints `path` as File Print does, without its dialog: opened as a program
// or text document (never through a plug-in), printed whole on `printer`
// with the page setup of the settings, then closed unless it was open
// before. False after the user was told why (the open's message, or the
// printing's).
bool Programs_PrintFile(const std::string& path, QPrinter* printer);
// Shows every open program document of `app` in the cross-reference pane
// (once the browse bar's panes are there).
void Programs_ShowInXref(FwApp& app);
