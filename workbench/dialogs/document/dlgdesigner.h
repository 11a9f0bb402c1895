// The dialog designer's state for the life of the program: the plug-ins it
// loaded, the dialog documents open, the counter of untitled dialogs, the
// environment's configuration the documents copy, the font measurer they
// measure with, the maker of their objects' selections and the notifier
// they tell the windows through.
//
// The program owns one (a tool or a test its own) and hands it down: the
// designer's windows get it when they install, a plug-in knows the list
// that loaded it, and a dialog document reaches its designer through its
// plug-in. It outlives every document of its plug-ins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/config.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/pluginid.h"

class CDlgEditDoc;
class DlgFontMeasurer;
class DlgSelectionMaker;

class DlgDesigner {
 public:
  DlgDesigner() = default;
  DlgDesigner(const DlgDesigner&) = delete;
  DlgDesigner& operator=(const DlgDesigner&) = delete;

  // The plug-in manager.
  PluginList& Plugins() { return plugins_; }
  const PluginList& Plugins() const { return plugins_; }

  // --- The dialog documents.
  // Every dialog document, in order of creation.
  const std::vector<CDlgEditDoc*>& Documents() const { return documents_; }
  // Whether a dialog document other than `except` has this path; with
  // `activate` it is activated and the path goes to the recent-file list.
  bool IsOpen(const char* path, bool activate, const CDlgEditDoc* except = nullptr);
  // Saves every modified dialog document through the shell's document rules
  // (Doc_SaveAll); 0 when one of them was not saved.
  int SaveAll();
  // The number of the next untitled dialog ("Dialog<n>"), from 1.
  int NextUntitled() { return ++untitled_; }
  // The untitled counter starts at 1 again (tests).
  void ResetUntitledCounter() { untitled_ = 0; }

  // --- The configuration every document copies at construction.
  // The general record for auto-save, the file record for read-only and
  // auto-save.
  void SetEnvironmentConfig(const CfgGeneral& general, const CfgFile& file);
  // The environment's own settings and explorer settings, read when a
  // document is made (its general record; a file record with auto-save as
  // the environment has it), when its properties sheet runs, and for the
  // save directory that Save As proposes. Null: the records given to
  // SetEnvironmentConfig, and the current directory.
  void SetEnvironment(const CfgSettings* settings, const CfgExplore* explore);
  const CfgGeneral& General() const { return general_; }
  const CfgFile& File() const { return file_; }
  const CfgSettings* Settings() const { return settings_; }
  const CfgExplore* Explore() const { return explore_; }

  // The groups of the property grid the user expanded, by name: every
  // object shows them expanded.
  std::vector<std::string>& ExpandedGroups() { return expanded_groups_; }

  // --- The font measurer the documents made from now on measure with
  // (null: each its own headless one); SetMeasurer returns the previous.
  DlgFontMeasurer* Measurer() const { return measurer_; }
  DlgFontMeasurer* SetMeasurer(DlgFontMeasurer* measurer) { return std::exchange(measurer_, measurer); }

  // --- What makes the selections of the documents' objects (null: the
  // basic selection); the designer's windows hand the maker of their
  // trackers. SetSelectionMaker returns the previous.
  DlgSelectionMaker* SelectionMaker() const { return selection_maker_; }
  DlgSelectionMaker* SetSelectionMaker(DlgSelectionMaker* maker) { return std::exchange(selection_maker_, maker); }

  // --- The notifier in force (one that does nothing until another is
  // installed).
  DlgDocNotify& Notify() const { return *notify_; }
  // Installs a notifier (null restores the silent one); returns the
  // previous.
  DlgDocNotify* SetNotify(DlgDocNotify* notify);

 private:
  friend class CDlgEditDoc;
  // A document comes or goes.
  void Add(CDlgEditDoc* doc) { documents_.push_back(doc); }
  void Remove(const CDlgEditDoc* doc);

  DlgDocNotify silent_;
  DlgDocNotify* notify_ = &silent_;
  std::vector<CDlgEditDoc*> documents_;
  int untitled_ = 0;
  CfgGeneral general_;
  CfgFile file_;
  const CfgSettings* settings_ = nullptr;
  const CfgExplore* explore_ = nullptr;
  DlgFontMeasurer* measurer_ = nullptr;
  DlgSelectionMaker* selection_maker_ = nullptr;
  std::vector<std::string> expanded_groups_;
  PluginList plugins_{*this};
};
