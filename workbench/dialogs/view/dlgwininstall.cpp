/*
 * Installs the dialog designer into the application. The constructor settles on a notifier, either
 * the one it is given or one it owns, and hands it this object as its DlgPanels. With an
 * application, it registers the dialog document template and three window kinds: the per-document
 * MDI editor with its command and menu rows, and the single docked palette and property grid. The
 * palette and grid are looked up through their views' own Find and Open, never stored. OpenFile
 * brings an open document forward, or finds a plug-in for the file by extension. NewFile and
 * NewFileAt send an open request to the notifier.
 */
#include "workbench/dialogs/view/dlgwininstall.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/view/dlgctrlwnd.h"
#include "workbench/dialogs/view/dlgdocwin.h"
#include "workbench/dialogs/view/dlgeditframe.h"
#include "workbench/dialogs/view/dlgpalette.h"
#include "workbench/dialogs/view/dlgpropview.h"
#include "workbench/dialogs/view/dlgtracker.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwmainframe.h"

namespace {

// Commands of the MDI editor kind. The prompt text after the newline is a second, shorter part;
// ID_DLG_TOGGLE_VISIBLE is registered as a toggle rather than a plain command.
const FwCommandRow kCommands[] = {
    fw_command(ID_DLG_DESELECT_ALL, "De&select All", "Deselect the entire window contents\nDeselect All (Esc)"),
    fw_toggle(ID_DLG_TOGGLE_VISIBLE, "Visi&ble", "Toggle this object's visibility\nToggle Visibility"),
    fw_command(ID_DLG_EDIT_PROPERTIES, "Object P&roperties...", "Edit this object's properties\nEdit Properties"),
    fw_command(ID_DLG_PALETTE, "Object P&alette...",
               "Open the dialog object palette where new objects can be created\nDialog Object Palette"),
};

// Commands registered only with the property grid's kind, not with the editor.
const FwCommandRow kGridCommands[] = {
    fw_command(ID_PROP_EDIT, "&Edit", "Edit the value of this property"),
    fw_command(ID_PROP_RESTORE, "&Restore Default Value", "Restore the default value of this property"),
    fw_command(ID_PROP_EXPAND, "&Expand", "Expand or collapse this group"),
};

// Menu placements: Edit-menu rows take 75 to 77 and View-menu rows 110 to 112, and in each group
// the row with ID_NONE comes first.
const FwPlaceRow kPlaces[] = {
    {FwPlace::MenuEdit, 75, ID_NONE},
    {FwPlace::MenuEdit, 76, ID_DLG_DESELECT_ALL},
    {FwPlace::MenuEdit, 77, ID_DLG_TOGGLE_VISIBLE},
    // The windows of the designer: after the View menu's own.
    {FwPlace::MenuView, 110, ID_NONE},
    {FwPlace::MenuView, 111, ID_DLG_EDIT_PROPERTIES},
    {FwPlace::MenuView, 112, ID_DLG_PALETTE},
};

// Whether a path ends with a file type's extension (case does not matter).
bool HasExtension(const char* path, const PluginFileType* type) {
  if (!type || !type->Ext) return false;
  const size_t n = std::strlen(path), e = std::strlen(type->Ext);
  // e > 0 keeps an empty extension from claiming every path, and n >= e keeps path + n - e inside
  // the string; for "a.DLG" (n = 5) and ".dlg" (e = 4), ".DLG" is compared case-insensitively and
  // matches.
  return e > 0 && n >= e && strcasecmp(path + n - e, type->Ext) == 0;
}

}  // namespace

DlgWindows::DlgWindows(FwApp* app, DlgDesigner& designer, DlgWinNotify* notify)
    : designer_(designer), measurer_(designer), trackers_(designer) {
  // A notifier made here installs itself as the designer's notifier in its own constructor and
  // lives as long as this object.
  if (!notify) {
    owned_notify_ = std::make_unique<DlgWinNotify>(designer);
    notify = owned_notify_.get();
  }
  notify_ = notify;
  // From here on the notifier reaches the palette and grid through PaletteWindow and GridWindow;
  // the destructor clears this again.
  notify_->SetPanels(this);
  // Without an application template_ stays null, so OpenFile, NewFile and NewFileAt all return
  // false.
  if (!app) return;
  // Each document gets the notifier pointer captured here (owned or given), a CDlgEditFrame as its
  // frame, and views from CDlgDocWin::MakeView.
  auto tmpl = std::make_unique<FwDocTemplate>(
      IDR_DLGEDITTYPE, [notify](const FwOpenRequest& request) { return std::make_unique<CDlgDocWin>(notify, request); },
      [](FwDocument* doc) -> FwChildFrame* { return new CDlgEditFrame(doc); }, &CDlgDocWin::MakeView);
  // The application takes the template over; only the returned pointer is kept.
  template_ = app->AddDocTemplate(std::move(tmpl));
  notify_->SetTemplate(template_);
  FwWindows& w = app->Windows();
  w.Register({IDR_DLGEDITTYPE, ID_NONE, nullptr, FwKindScope::PerDocument, FwKindHost::MdiChild, nullptr}, kCommands,
             kPlaces);
  // Both bars take the place the main frame's kept bar layout has for them;
  // the first time the grid docks on the right, the palette (as every
  // docking bar) on the left.
  w.Register({IDR_DLGPALETTYPE, ID_NONE, "DialogPaletteWindow", FwKindScope::Single, FwKindHost::Dock, [] {
                // With no main frame the dock window is made without a parent and never placed.
                FwMainFrame* main = Fw_App() ? Fw_App()->MainFrame() : nullptr;
                auto* frame = new CDlgPaletteFrame(main);
                // A frame the saved layout restores is marked placed; otherwise the palette is
                // left to wherever the framework docks it.
                if (main && main->restoreDockWidget(frame)) frame->SetPlaced();
                return frame;
              }});
  w.Register({IDR_DLGPROPTYPE, ID_NONE, "DialogPropertyWindow", FwKindScope::Single, FwKindHost::Dock,
              [] {
                FwMainFrame* main = Fw_App() ? Fw_App()->MainFrame() : nullptr;
                auto* frame = new CDlgPropFrame(main);
                // The saved layout wins; only when it has no place for the grid is it docked on
                // the right.
                if (main && main->restoreDockWidget(frame))
                  frame->SetPlaced();
                else if (main)
                  main->addDockWidget(Qt::RightDockWidgetArea, frame);
                return frame;
              }},
             kGridCommands);
}

DlgWindows::~DlgWindows() {
  // Cleared first, because a notifier given from outside may outlive this object and would
  // otherwise call back into it.
  notify_->SetPanels(nullptr);
  // Documents still open when the designer ends (the application closes
  // them later) give back the fonts of the measurer that goes with it.
  for (CDlgEditDoc* d : designer_.Documents()) d->Root().Fonts().ReleaseMeasurer(&measurer_.Measurer());
}

CDlgPaletteView* DlgWindows::Palette() const { return CDlgPaletteView::Find(); }

CDlgPropView* DlgWindows::Grid() const { return CDlgPropView::Find(); }

DlgPaletteWindow* DlgWindows::PaletteWindow(bool open) {
  CDlgPaletteView* p = Palette();
  // With open false a missing palette yields null; with open true the palette view is opened.
  return p || !open ? p : CDlgPaletteView::Open();
}

DlgGridWindow* DlgWindows::GridWindow(bool open) {
  CDlgPropView* g = Grid();
  return g || !open ? g : CDlgPropView::Open();
}

bool DlgWindows::OpenFile(const char* path, PluginID* plugin, PluginFileType* type) {
  // Without a template there is no frame to open in, so nothing is attempted.
  if (!path || !template_) return false;
  if (designer_.IsOpen(path, false)) {
    // Open already: it comes forward and goes on top of the recent files.
    notify_->AddRecentFile(path);
    // Every open document whose path name equals path brings forward the view of its first root
    // object's dialog; a document without root objects only reaches the recent-files list.
    for (CDlgEditDoc* d : designer_.Documents())
      if (d->GetPathName() == path)
        if (CDlgDocWin* w = CDlgDocWin::Of(d))
          if (DlgObject* first = d->FirstRootObject()) w->ActivateAnchorView(first->Anchor(), true);
    return true;
  }
  // A plug-in the caller names skips the extension search; without one, ClaimingType overwrites
  // any type passed in.
  if (!plugin && !ClaimingType(path, &plugin, &type)) return false;
  if (!type) type = plugin->FirstType();
  // The plug-in's OpenDocument result counts as success when it is nonzero.
  return type && plugin->OpenDocument(path, type) != 0;
}

bool DlgWindows::ClaimingType(const char* path, PluginID** plugin, PluginFileType** type) const {
  // Plug-ins are tried in list order and each one's file types in order, so the first extension
  // match wins; on no match the outputs are left untouched.
  for (PluginID* p = designer_.Plugins().GetHead(); p; p = p->Next())
    for (PluginFileType* t = p->FirstFileType(); t; t = p->NextFileType())
      if (HasExtension(path, t)) {
        *plugin = p;
        *type = t;
        return true;
      }
  return false;
}

bool DlgWindows::NewFile(PluginID* plugin) {
  // A plug-in without any file type cannot make a document; a null path asks for a new, unnamed
  // one in its first type.
  if (!plugin || !template_ || !plugin->FirstType()) return false;
  return notify_->OpenDocument(nullptr, {.plugin = plugin, .file_type = plugin->FirstType()}) != nullptr;
}

bool DlgWindows::NewFileAt(const char* path, PluginID* plugin, PluginFileType* type, bool read_only) {
  if (!path || !plugin || !template_) return false;
  if (!type) type = plugin->FirstType();
  if (!type) return false;
  // new_path names where the new document is to be saved, instead of a file to read.
  const FwOpenRequest request{.plugin = plugin, .file_type = type, .new_path = path, .read_only = read_only};
  return notify_->OpenDocument(nullptr, request) != nullptr;
}
