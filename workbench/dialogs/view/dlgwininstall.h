// The designer's windows joining the environment: the document template of
// dialog files (IDR_DLGEDITTYPE), the designer's command rows, the Qt font
// measurer, the trackers the documents' objects are selected with and the
// notifier of the dialog documents. Alive while the environment runs.
#pragma once

#include <memory>

#include "workbench/dialogs/view/dlgqtmeasurer.h"
#include "workbench/dialogs/view/dlgtracker.h"
#include "workbench/dialogs/view/dlgwinnotify.h"
#include "workbench/dialogs/view/dlgwinparts.h"
#include "workbench/framework/fwcommandids.h"
#include "workbench/framework/fwcommandrows.h"

class CDlgPaletteView;
class CDlgPropView;
class DlgDesigner;
class FwApp;
class FwDocTemplate;
class PluginID;
struct PluginFileType;

class DlgWindows : public DlgPanels {
 public:
  // Adds the template and the rows to the application (null: windows
  // without an application, for tests of single windows). `designer` holds
  // the plug-ins and the dialog documents the windows show; `notify` (may
  // be null: one of its own, installed in the designer) is the notifier the
  // documents talk to.
  DlgWindows(FwApp* app, DlgDesigner& designer, DlgWinNotify* notify = nullptr);
  ~DlgWindows() override;
  DlgWindows(const DlgWindows&) = delete;
  DlgWindows& operator=(const DlgWindows&) = delete;

  FwDocTemplate* Template() const { return template_; }
  DlgWinNotify& Notify() { return *notify_; }
  DlgDesigner& Designer() const { return designer_; }
  // The palette and the property grid while their windows are open.
  CDlgPaletteView* Palette() const;
  CDlgPropView* Grid() const;
  // DlgPanels: the same for the notifier, opened on request.
  DlgPaletteWindow* PaletteWindow(bool open) override;
  DlgGridWindow* GridWindow(bool open) override;

  // Opens a dialog file through the plug-in whose file type has its
  // extension (or the given plug-in and type); an open one is brought to
  // the front. False when no plug-in takes it or its load failed (the load
  // has shown why).
  bool OpenFile(const char* path, PluginID* plugin = nullptr, PluginFileType* type = nullptr);
  // Whether a plug-in's file type claims `path` by its extension; fills the
  // first that does.
  bool ClaimingType(const char* path, PluginID** plugin, PluginFileType** type) const;
  // A new dialog document of a plug-in from its template file.
  bool NewFile(PluginID* plugin);
  // The same for a name that does not exist yet: the document is to be
  // saved under `path` in `type` (null: the plug-in's first), read-only
  // when asked.
  bool NewFileAt(const char* path, PluginID* plugin, PluginFileType* type, bool read_only);

 private:
  DlgDesigner& designer_;
  DlgQtMeasurerScope measurer_;
  DlgTrackerScope trackers_;
  std::unique_ptr<DlgWinNotify> owned_notify_;
  DlgWinNotify* notify_;
  FwDocTemplate* template_ = nullptr;
};
