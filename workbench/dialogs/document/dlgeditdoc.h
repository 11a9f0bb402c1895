// The dialog document without windows: one dialog file, read and written
// only through a plug-in's file type.
//
// Loading hands a reader context (pload) to the file type's Load entry; the
// plug-in builds the object tree by calling the reader callbacks back
// (dlgeditload.cpp). Saving walks the model through the file type's writers
// (DlgRootAnchor::Save) into a save of the file access layer, so a failed
// save leaves the old file. The typed property store behind the loading and
// the host callback GetProp is in dlgeditprops.cpp.
//
// What the windows must learn (status bar, progress, cross-reference window,
// views, titles) goes through DlgDocNotify (dlgnotify.h); boxes and
// questions go through the shell's sink. The designer's editing (undo,
// interactive property setting, selections) builds on this class.
//
// The document keeps its designer, model and undo history itself and owns
// the rest in parts, each with its own header: its plug-in and file type
// (DlgDocFileType), the file it stands for (DlgDocPath: path, title, the
// version of the file it holds), what it is doing and has done
// (DlgDocState: the modified flag, the state bits, the time of the last
// save), its copies of the environment's settings (DlgDocSettings), its
// auto-save copy (the shell's AutoSaveCopy, one part for every kind of
// document) and the views registered with it
// (DlgDocViews). The calls below are its face; they tell the windows what
// the parts change.
//
// A document belongs to the designer of its plug-in (dlgdesigner.h), which
// lists it. One thread only: the reader and writer callbacks find the load
// or save in flight through one class-wide pointer (dlgreader.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/document/dlgdocfiletype.h"
#include "workbench/dialogs/document/dlgdocpath.h"
#include "workbench/dialogs/document/dlgdocsettings.h"
#include "workbench/dialogs/document/dlgdocstate.h"
#include "workbench/dialogs/document/dlgdocviews.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/dialogs/model/dlg_view.h"
#include "workbench/dialogs/undo/dlg_undo.h"
#include "workbench/files/dirutil.h"
#include "workbench/shell/autosavenote.h"
#include "workbench/shell/docid.h"
#include "workbench/shell/docrules.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/config.h"
#include "workbench/framework/fwopenrequest.h"

class DlgDesigner;
class DlgDocNotify;
class PluginID;
class DlgObject;
class DlgPropValue;
class DirSaveFile;
class FileFaults;

class CDlgEditDoc : public DlgDocument, public AutoSaveDoc, public ShellDocument {
 public:
  // The state bits (STATE_*: dlgdocstate.h).
  using enum DlgDocState::Bit;

  // Takes the plug-in and file type of an open (a missing plug-in is a
  // failed check "m_Plugin"; a type not the plug-in's is its first), binds
  // the model to the document, joins the plug-in's designer and copies the
  // environment's configuration from it.
  CDlgEditDoc(PluginID* plugin, PluginFileType* type);
  ~CDlgEditDoc() override;
  CDlgEditDoc(const CDlgEditDoc&) = delete;
  CDlgEditDoc& operator=(const CDlgEditDoc&) = delete;

  // --- Opening and new documents.
  // A new document opened from `path` through the request's plug-in and
  // file type; null (and no document) when the load failed.
  static CDlgEditDoc* OpenFile(const char* path, const FwOpenRequest& request);
  // A new document of the request's plug-in from its template file, under
  // the request's new path (read-only when asked) or untitled; null when
  // that failed.
  static CDlgEditDoc* NewFile(const FwOpenRequest& request);
  int OnOpenDocument(const char* path) { return LoadFile(path, 1); }
  // Reads `path` through the file type; with `set_path` the document takes
  // the (extension-adjusted) name as its path. With `read_as` the names the
  // file holds lead from the folder of that file, not its own. 1 success,
  // 0 failure.
  int LoadFile(const char* path, int set_path, const std::string& read_as = std::string());
  // The new-document steps: the path `new_path` (read-only when asked) or
  // the title "Dialog<n>", contents from the template file
  // "<etc>/<Ident><Ext>"; 1 / 0.
  int OnNewDocument(const std::string& new_path = std::string(), bool read_only = false);

  // --- Saving.
  // The close-time question (the shell's document rules); 1 may close, 0
  // cancel. No leaves the document modified.
  int SaveModified(bool cancel_allowed = true);
  // The document rules' view of the document.
  bool DocModified() const override { return IsModified(); }
  std::string DocName() const override { return GetDisplayName(); }
  // A document without dialog objects cannot be saved.
  std::string DocUnsavable() const override;
  bool DocSave(std::string* reason) override;
  // Saves to `path` through the file type (an empty path asks for one
  // through DlgDocNotify::SaveAs); the file written is SaveName(path).
  // `chosen`: the user has chosen to replace the file there (Save As
  // asked). 1 / 0.
  int OnSaveDocument(const char* path, bool chosen = false);
  // The name a save under `path` writes: `path` when it ends in the file
  // type's extension, else with that extension in place of another file
  // type's, or added.
  std::string SaveName(const std::string& path) const { return m_Type.SaveName(path); }
  int SaveIfModified();
  int Save(bool save_as);
  bool NeedsAutoSave() override;
  void OnAutoSave() override;
  std::string WriteCopyNow(bool text_only) override;
  void DeleteAutosaveFile();
  // Opens an auto-save copy left behind (its note) as the document it was
  // made of: the names the copy holds lead from that document's folder, and
  // the document takes its path (or title when it had none), modified, with
  // the copy as its own until it is saved or closed, and holds the version
  // of its file the note names (a change made to the file since is asked
  // about at the save). 1 / 0.
  int RecoverCopy(const AutoSaveNote& note);
  // Hands the saves and auto-save copies a test's plan of which system call
  // fails (platform/filefaults.h); null for none.
  void SetFileFaults(FileFaults* faults) { m_pFaults = faults; }

  // --- Path, title, modified flag.
  const std::string& GetPathName() const { return m_Path.Path(); }
  const std::string& GetTitle() const { return m_Path.Title(); }
  // The title, with " *" while modified.
  std::string GetFrameTitle() const { return m_Path.FrameTitle(IsModified()); }
  // The path, or the title without one.
  std::string GetDisplayName() const { return m_Path.DisplayName(); }
  // The framework's setters: ignored unless the document itself is
  // changing its path (STATE_SETS_PATH).
  void SetPathName(const char* path);
  void SetTitle(const char* title);
  bool IsModified() const override { return m_State.IsModified(); }
  // Unless the flag is frozen (STATE_FROZEN): sets it, asks for a new
  // auto-save copy and tells the windows.
  void SetModifiedFlag(bool modified) override;
  uint32_t State() const { return m_State.Word(); }
  const std::string& AutoSaveName() const { return m_AutoSave.Name(); }
  // `type` when it is one of the plug-in's file types, else the first.
  void SetFileType(PluginFileType* type) { m_Type.Set(type); }

  // The file record of the document's configuration copy as the file
  // properties sheet shows it: FileName (the path or "(New File)"),
  // FileSize ("%d Objects"), FileStatus ("Modified", ", Auto-Saved: " and
  // the time; "Saved: " and the time; "Read-only" or "Initial") and the
  // read-only option from the dialog's read-only flag.
  CfgFile FilePropertiesRecord() const;
  // Takes a file record back from the sheet and applies the settings.
  void SetFileRecord(const CfgFile& file);
  // The file properties sheet (the environment's settings sheet with the
  // file page alone) over the document's configuration copy with the
  // texts of FilePropertiesRecord; the settings are applied afterwards.
  void FileProperties();
  // The read-only flag follows the configuration copy; the auto-save
  // interval is set when both the environment and the file allow it; the
  // views are updated.
  void ApplySettings();

  // --- The model.
  DlgRootAnchor& Root() { return *m_pRoot; }
  // The undo and redo lists, which the root anchor reports its changes to.
  DlgUndoHistory& History() { return *m_pHistory; }
  // The root while the document holds one: none while it is taken down.
  const DlgRootAnchor* RootIfAny() const { return m_pRoot.get(); }
  PluginID* GetPlugin() const { return &m_Type.Plugin(); }
  // The designer of the document's plug-in, and its notifier.
  DlgDesigner& Designer() const { return m_Designer; }
  DlgDocNotify& Notify() const;
  PluginFileType* GetFileType() const { return m_Type.Type(); }
  // True when a root object shows in the cross-reference window (one with
  // the window flag).
  bool HasRootObject() const;
  // The first root object with the window flag, or null.
  DlgObject* FirstRootObject() const;
  // Finds an object by its full dotted path.
  DlgObject* FindObject(const char* path) const;

  // --- The typed property store.
  // The effective value of a property as text: the object's own value, else the value of its nearest template object,
  // else the plug-in's ValueText or the definition's default. With a mark
  // pointer the mark tells whether the value is inherited; when it was 0 an
  // inherited value gets " (source)" appended. Without one only the own
  // value counts.
  static std::string GetPropText(DlgObject* obj, const prop_def* def, int* mark);
  // GetPropText with its inherited-value mark for the plug-in's host
  // callback, in the document's buffer: valid until the next call for the
  // document.
  const char* PluginPropText(DlgObject* obj, const prop_def* def);
  // Stores a typed value in the object's node for the definition (made when
  // missing); null when refused (a node made for it goes again). `ctx` is
  // the reader context during a load, else null.
  DlgPropValue* StoreValue(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial, pload* ctx);
  // Fills `def` with the class's definition of that native number; 1, or 0
  // when the class has none.
  int FindNativeDef(DlgObject* obj, int32_t native, prop_def* def);

  // --- Interactive editing (dlgeditset.cpp).
  // Sets a property as the user does, through the plug-in's checks, with
  // undo; 1 set, 0 refused (the message has been shown). A null value
  // restores the default: the attribute leaves the object.
  int SetPropValue(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial) override;
  // Keeps the six geometry properties in step with the object's rectangle;
  // the property window shows the new values when it shows the object (it
  // is not turned to an object the user did not pick).
  void SyncGeometryProps(DlgObject* obj);
  // Flips the object's "visible" property, with undo.
  void ToggleVisible(DlgObject* obj);
  // The designer views of the document (the windows register theirs).
  void AddView(DlgView* view);
  void RemoveView(DlgView* view);
  std::vector<DlgView*> Views() override { return m_Views.All(); }
  DlgView* ActivateAnchorView(DlgAnchor* anchor, int create) override;
  void CloseAnchorViews(DlgAnchor* anchor) override;
  void SetMoving(int moving) override { m_State.SetMoving(moving != 0); }
  bool IsMoving() const { return m_State.IsMoving(); }

  // --- DlgDocument.
  void SetModified() override { SetModifiedFlag(true); }
  const PluginCallbacks* Plugin() override;
  void ObjectChanged(DlgObject* obj) override { SyncGeometryProps(obj); }
  std::string PropText(DlgObject* obj, const prop_def* def, int* mark) override { return GetPropText(obj, def, mark); }
  const char* ValueText(DlgObject* obj, const prop_def* def) override;
  int StoreTyped(DlgObject* obj, const prop_def* def, const prop_val* val, int32_t serial) override {
    return StoreValue(obj, def, val, serial, nullptr) ? 1 : 0;
  }
  void StatusText(const char* text) override;
  void StatusError(const char* text) override;
  void Beep() override;
  void ShowProperty(DlgObject* obj, const prop_def* def) override;
  void PropertiesDrop(DlgObject* obj) override;
  void ObjectGoing(DlgObject* obj) override;
  void XrefAdd(DlgObject* obj) override;
  void XrefSelect(DlgObject* obj) override;
  void XrefRemove(DlgObject* obj) override;
  void PropertiesChanged(DlgObject* obj) override;
  void PropertyChanged(int native) override;
  // The designer's selection maker makes it (the basic one without).
  DlgSelection* MakeSelection(DlgObject* obj) override;

  // Whether the document is being read by its plug-in.
  bool IsLoading() const { return m_State.IsLoading(); }

  // Builds a zero-filled reader context with the 16 callbacks.
  static void InitReader(pload* ctx);

 private:
  friend struct DlgReader;
  friend struct DlgWriter;
  // One SetPropValue call: the value it replaces, for the undo record, and
  // the steps that set the new one (dlgeditset.cpp).
  class PropChange;

  // Sets path and title under STATE_SETS_PATH and tells the windows.
  void SetPathAndTitle(const char* path, const char* title);
  // Writes the model through `type` into `file`, counting its lines on
  // the progress bar from `lines` (-1: not shown); 1 / 0.
  int WriteThrough(const PluginFileType* type, DirSaveFile* file, int lines);
  // The one step every save to `path` passes before it writes: the question
  // before replacing a file that the document does not hold or that another
  // program changed (DirUtil_ConfirmOverwrite), and the references made to
  // lead to their files from there (RestoreIncludes takes `retargeted` back
  // when the write fails). False: nothing is to be written; the reason was
  // shown.
  bool PrepareSave(const std::string& path, bool chosen, std::vector<DlgKeptLines::Retargeted>* retargeted);

  DlgDesigner& m_Designer;
  DlgDocFileType m_Type;
  DlgDocPath m_Path;
  std::unique_ptr<DlgRootAnchor> m_pRoot;
  // Cleared by the root anchor as it goes, which goes first.
  std::unique_ptr<DlgUndoHistory> m_pHistory;
  DlgDocSettings m_Settings;
  FileFaults* m_pFaults = nullptr;
  DlgDocState m_State;
  AutoSaveCopy m_AutoSave;
  // Why the last save wrote nothing ("" after one that wrote the file or
  // one the user stopped).
  std::string m_strSaveFailure;
  DlgDocViews m_Views;
  std::string m_strPluginText;
};
