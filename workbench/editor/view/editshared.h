// What the editor's windows of an application share and take from it: the
// fallback Find text, the application's Find and Replace histories, its
// settings (the places the editor's dialogs keep, what a pane's document
// starts with) and keyword help. One of the application's parts, handed to
// each editor view as it is made (the templates' view factory, the output
// pane's tabs), to the Find, Replace and Line Draw dialogs as their kinds
// are registered and to the panes' documents. A view, dialog or pane made
// without it (by a test) keeps no history and no place, starts with the
// default settings and has no keyword help.
#pragma once

#include <functional>
#include <string>

#include "workbench/editor/editfindtext.h"

class CYqApp;
class CfgSettings;
class FindHistory;
class FwApp;

struct EditorShared {
  EditorFindText find_text;
  // The texts the Find and Replace boxes offer.
  FindHistory* find_history = nullptr;
  FindHistory* replace_history = nullptr;
  // The application's settings.
  CfgSettings* config = nullptr;
  // F1 on a word: true when help was shown for it.
  std::function<bool(const char* word)> keyword_help;
  // Opens the file a build message is about as a document, as File Open
  // does: the room of the program documents gives it as it installs. False
  // when the file did not open (empty: none opens).
  std::function<bool(const std::string& path)> open_file;
};

// The application's part as it is.
EditorShared& Editor_Shared(FwApp& app);
// The part, handed the lists, the places and the help of the environment's
// application (again when it was already).
EditorShared& Editor_ShareWith(CYqApp& app);
