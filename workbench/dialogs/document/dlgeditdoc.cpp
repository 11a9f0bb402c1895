#include "workbench/dialogs/document/dlgeditdoc.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/dlgreader.h"
#include "workbench/dialogs/document/pluginid.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/files/dirutil.h"
#include "workbench/base/diag.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/server/cuserexception.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/autosavenote.h"

namespace {

// The designer of an open's plug-in; a missing plug-in is a failed check.
DlgDesigner& DesignerOf(PluginID* plugin) {
  if (!plugin) SYS_FAIL("m_Plugin");
  return plugin->Designer();
}

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
  char buf[DIAG_MESSAGE_MAX];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// The writer context's callbacks.
struct DlgWriter {
  static int WriteLine(psave* ctx, const char* line) {
    DlgPluginWork& work = DlgPluginWork::Current();
    work.Doc();
    if (!work.file) SYS_FAIL("DlgPluginWork::file");
    if (!ctx) SYS_FAIL("psave");
    if (!line) SYS_FAIL("line");
    work.file->PutString(line);
    if (work.lines >= 0) work.Doc().Notify().ProgressSet(++work.lines);
    return 0;
  }
  static void Error(psave*, const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    SYS_ASSERT(fmt);
    char buf[DIAG_MESSAGE_MAX];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // A save the plug-in reports an error in is not written.
    DlgPluginWork::PluginFailed();
    DlgGuardedSay([&] { Diag_ErrorBox("Dialog Plug-In", "%s", buf); });
  }
};

CDlgEditDoc::CDlgEditDoc(PluginID* plugin, PluginFileType* type)
    : m_Designer(DesignerOf(plugin)),
      m_Type(*plugin, type),
      m_pRoot(std::make_unique<DlgRootAnchor>(m_Designer.Measurer())),
      m_pHistory(std::make_unique<DlgUndoHistory>(m_pRoot.get())),
      m_Settings(m_Designer.Settings(), m_Designer.General(), m_Designer.File()),
      m_AutoSave(CfgGeneral::NewDocumentIdentity(), "CDlgEditDoc") {
  m_pRoot->SetDocument(this);
  m_pRoot->SetUndoSink(m_pHistory.get());
  m_Type.Plugin().List().DocumentCreated();
  m_Designer.Add(this);
  Notify().DocumentAdded(this);
  ApplySettings();
}

CDlgEditDoc::~CDlgEditDoc() {
  DeleteAutosaveFile();
  DlgPluginWork::Forget(this);
  m_Designer.Remove(this);
  Notify().DocumentRemoved(this);
  // The model holds class records and texts of the plug-in: it goes first.
  m_pRoot.reset();
  m_Type.Plugin().List().DocumentDestroyed();
}

DlgDocNotify& CDlgEditDoc::Notify() const { return m_Designer.Notify(); }

void CDlgEditDoc::FileProperties() {
  CfgSettings copy = m_Settings.ForSheet(m_Designer.Settings(), FilePropertiesRecord());
  Shell_Neighbours().settings->RunSheet(GetTitle(), &copy, SettingsPage_OtherFile);
  SetFileRecord(copy.File);
}

void CDlgEditDoc::ApplySettings() {
  Notify().WaitCursor(true);
  uint32_t flags = m_pRoot->Flags();
  m_pRoot->SetFlags(m_Settings.ReadOnly() ? (flags | F_READ_ONLY) : (flags & ~F_READ_ONLY));
  Notify().AutoSaveInterval(this, m_Settings.AutoSaveMinutes());
  Notify().UpdateViews(this);
  Notify().WaitCursor(false);
}

CfgFile CDlgEditDoc::FilePropertiesRecord() const {
  const bool read_only = (m_pRoot->Flags() & F_READ_ONLY) != 0;
  return m_Settings.Record(GetPathName(), m_pRoot->CountSavedObjects(), m_State.StatusText(read_only), read_only);
}

void CDlgEditDoc::SetFileRecord(const CfgFile& file) {
  m_Settings.SetFile(file);
  ApplySettings();
}

const PluginCallbacks* CDlgEditDoc::Plugin() { return &m_Type.Plugin().Desc()->Plugin; }

CDlgEditDoc* CDlgEditDoc::OpenFile(const char* path, const FwOpenRequest& request) {
  auto* doc = new CDlgEditDoc(request.plugin, request.file_type);
  // An auto-save copy left behind opens as the document it is of.
  const std::optional<AutoSaveNote> note = path ? AutoSave_ReadNote(path) : std::nullopt;
  if (!(note && note->kind == AutoSaveKind::dialog ? doc->RecoverCopy(*note) : doc->OnOpenDocument(path))) {
    delete doc;
    return nullptr;
  }
  return doc;
}

CDlgEditDoc* CDlgEditDoc::NewFile(const FwOpenRequest& request) {
  PluginID* plugin = request.plugin;
  auto* doc = new CDlgEditDoc(plugin, plugin ? plugin->FirstType() : nullptr);
  if (!doc->OnNewDocument(request.new_path, request.read_only)) {
    delete doc;
    return nullptr;
  }
  return doc;
}

// ------------------------------------------------------------ paths, titles

void CDlgEditDoc::SetPathName(const char* path) {
  if (m_State.SetsPath()) m_Path.SetPath(path);
}

void CDlgEditDoc::SetTitle(const char* title) {
  if (m_State.SetsPath()) m_Path.SetTitle(title);
}

void CDlgEditDoc::SetPathAndTitle(const char* path, const char* title) {
  m_State.SetSetsPath(true);
  m_Path.Take(path, title);
  m_State.SetSetsPath(false);
  Notify().TitleChanged(this);
}

void CDlgEditDoc::SetModifiedFlag(bool modified) {
  const DlgDocState::Marked marked = m_State.SetModified(modified);
  if (marked == DlgDocState::Marked::frozen) return;
  Notify().TitleChanged(this);
  if (marked == DlgDocState::Marked::changed) Notify().XrefModified(this);
}

bool CDlgEditDoc::HasRootObject() const { return FirstRootObject() != nullptr; }

DlgObject* CDlgEditDoc::FirstRootObject() const {
  for (DlgAnchor* a = m_pRoot->head; a; a = a->next)
    if (a->RootObject() && a->RootObject()->HasFlag(DLG_F_SELECTABLE)) return a->RootObject();
  return nullptr;
}

DlgObject* CDlgEditDoc::FindObject(const char* path) const {
  if (!path) return nullptr;
  return m_pRoot->FindRootObject(path);
}

// ------------------------------------------------------------ opening

int CDlgEditDoc::LoadFile(const char* lpszPathName, int set_path, const std::string& read_as) {
  SYS_ASSERT(lpszPathName);
  PluginFileType* load_type = m_Type.Type();
  SYS_ASSERT(load_type);
  // A file read through an import type is written in the first type.
  m_Type.Writer(true);
  std::string path = lpszPathName;
  if (!DirUtil_IsServerPath(path.c_str())) path = DirUtil_DocumentPath(path);
  std::string name = SaveName(path);
  if (m_Designer.IsOpen(name.c_str(), true, this)) return 0;
  // Set for the rest of the load: the questions below still belong to it.
  struct Loading {
    DlgDocState& state;
    explicit Loading(DlgDocState& s) : state(s) { state.SetLoading(true); }
    ~Loading() { state.SetLoading(false); }
  } loading(m_State);
  if (set_path) SetPathAndTitle(name.c_str(), nullptr);
  DlgPluginWork work(*this);
  work.Begin(path);
  if (!read_as.empty()) {
    work.read_from = path;
    work.read_as = read_as;
  }
  pload ctx;
  InitReader(&ctx);
  int rc = -1;
  try {
    rc = load_type->Load(&ctx, path.c_str());
  } catch (const std::bad_alloc&) {
    DlgPluginWork::OutOfMemory();
  }
  if (work.failed) rc = -1;
  work.ResetKept();   // blank lines at the end
  delete[] ctx.Text;  // a plug-in that did not close its last file
  ctx.Text = nullptr;
  Notify().WaitCursor(false);
  bool ok = rc == 0;
  if (ok && !HasRootObject()) {
    std::string q = Printf(
        "This dialog file does not contain any objects:\n\"%s\"\n\nDo you want to edit the source code?", path.c_str());
    if (Shell_Sink().message_box(Shell_OwnerWindow(), "Dialog Plug-In", q.c_str(),
                                 SHELL_MB_YESNO | SHELL_MB_ICONSTOP | SHELL_MB_DEFBUTTON2) == SHELL_IDYES)
      work.SetSource(path, 0);
    ok = false;
  }
  if (ok) {
    if (set_path) {
      Notify().TitleChanged(this);
      // The file read (an imported one under its own name) is the one to
      // open again from the recent files.
      Notify().AddRecentFile(path.c_str());
    }
    Notify().ProgressSet(100);
    if (name != path) SetModifiedFlag(true);
    if (m_Settings.ReadOnly()) m_pRoot->SetFlags(m_pRoot->Flags() | F_READ_ONLY);
    Notify().XrefSelect(this, FirstRootObject());
    Notify().ProgressHide();
    return 1;
  }
  Notify().ProgressHide();
  if (!work.source.empty()) {
    Notify().OpenSource(work.source.c_str(), work.source_line);
  } else {
    Notify().StatusError(Printf("\"%s\" could not be opened.", path.c_str()).c_str());
  }
  return 0;
}

int CDlgEditDoc::OnNewDocument(const std::string& new_path, bool read_only) {
  if (!new_path.empty()) {
    SetPathAndTitle(new_path.c_str(), nullptr);
    if (m_Designer.IsOpen(new_path.c_str(), true, this)) return 0;
    if (read_only) m_pRoot->SetFlags(m_pRoot->Flags() | F_READ_ONLY);
  } else {
    SetPathAndTitle("", Printf("Dialog%d", m_Designer.NextUntitled()).c_str());
  }
  m_Type.Set(m_Type.Plugin().FirstType());
  const PluginFileType* type = m_Type.Type();
  const char* etc = Sys_GetEtcDirectory();
  std::string tmpl = etc ? etc : "";
  DirUtil_NormalizePath(tmpl);
  const char* ext = type && type->Ext ? type->Ext : "";
  tmpl += "/";
  tmpl += m_Type.Plugin().Desc()->Ident;
  if (ext[0] != '.') tmpl += ".";
  tmpl += ext;
  return LoadFile(tmpl.c_str(), 0);
}

// ------------------------------------------------------------ saving

int CDlgEditDoc::WriteThrough(const PluginFileType* type, DirSaveFile* file, int lines) {
  psave ctx{};
  ctx.WriteLine = &DlgGuarded<&DlgWriter::WriteLine>::Call;
  ctx.Error = &DlgWriter::Error;
  file->faults = m_pFaults;
  int ok = 0;
  {
    DlgPluginWork work(*this);
    work.file = file;
    work.lines = lines;
    try {
      ok = m_pRoot->Save(type, &ctx);
    } catch (const std::bad_alloc&) {
      DlgPluginWork::OutOfMemory();
    }
    if (work.failed) ok = 0;
  }
  if (ok) {
    try {
      file->Commit();
    } catch (const CUserException&) {
      ok = 0;
    }
  }
  return ok;
}

int CDlgEditDoc::SaveModified(bool cancel_allowed) {
  // A document without dialog objects goes without the question, and says
  // why nothing of it was saved.
  if (IsModified() && !HasRootObject()) Notify().StatusError(DocUnsavable().c_str());
  return Doc_SaveModified(*this, cancel_allowed) ? 1 : 0;
}

std::string CDlgEditDoc::DocUnsavable() const {
  if (HasRootObject()) return std::string();
  return Printf("%s does not contain any dialog objects, unable to save file.", GetDisplayName().c_str());
}

bool CDlgEditDoc::DocSave(std::string* reason) {
  m_strSaveFailure.clear();
  const bool saved = OnSaveDocument(GetPathName().c_str()) != 0;
  if (!saved && reason != nullptr) *reason = m_strSaveFailure;
  return saved;
}

int CDlgEditDoc::OnSaveDocument(const char* lpszPathName, bool chosen) {
  int max_w = 0, max_h = 0;
  const PluginCallbacks& cb = *Plugin();
  if (cb.MaxRootSize && cb.MaxRootSize(&max_w, &max_h) != 0) {
    for (DlgAnchor* a = m_pRoot->head; a; a = a->next) {
      DlgObject* r = a->RootObject();
      if (!r || !r->HasFlag(DLG_F_SELECTABLE)) continue;
      if (r->GetWidth() > max_w || r->GetHeight() > max_h) {
        std::string q = Printf(
            "The size of root object \"%s\"\nexceeds the maximum dimension of %dx%d.\nThis could result in run-time "
            "problems.\n\nDo you wish to continue saving this file?",
            r->Name(), max_w, max_h);
        if (Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), q.c_str(),
                                     SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION) != SHELL_IDYES)
          return 0;
        break;
      }
    }
  }
  PluginFileType* type = m_Type.Writer(true);
  if (!lpszPathName || !*lpszPathName) {
    std::string proposed = GetPathName();
    if (proposed.empty()) {
      proposed = m_Designer.Explore() ? m_Designer.Explore()->GetSaveDirectory() : CfgExplore().GetSaveDirectory();
      DirUtil_AppendPath(proposed, (GetTitle() + (type->Ext ? type->Ext : "")).c_str());
    }
    return Notify().SaveAs(this, proposed.c_str()) ? 1 : 0;
  }
  // The file is written in the chosen type: a name without its extension
  // (or with another plug-in's) is given it, so the file opens again by it.
  std::string path = SaveName(lpszPathName);
  DirUtil_NormalizePath(path);
  std::vector<DlgKeptLines::Retargeted> retargeted;
  if (!PrepareSave(path, chosen, &retargeted)) return 0;
  Notify().StatusText(("Saving " + path).c_str());
  Notify().ProgressShow(m_pRoot->CountOutputLines());
  Notify().WaitCursor(true);
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginSave(path.c_str());
  if (!file) {
    m_strSaveFailure = Printf("\"%s\": Failed to save file.", path.c_str());
    DlgKeptLines::RestoreIncludes(retargeted);
    Notify().ProgressHide();
    Notify().WaitCursor(false);
    return 0;
  }
  int ok = WriteThrough(type, file.get(), 0);
  if (ok) m_Path.SetStamp(file->stamp);
  file.reset();
  Notify().WaitCursor(false);
  Notify().ProgressHide();
  if (!ok) {
    DlgKeptLines::RestoreIncludes(retargeted);
    m_strSaveFailure = Printf("\"%s\": Failed to save file.", path.c_str());
    Notify().StatusError(m_strSaveFailure.c_str());
    return 0;
  }
  SetModifiedFlag(false);
  m_pRoot->SetFlags(m_pRoot->Flags() & ~F_READ_ONLY);
  m_State.Saved(time(nullptr));
  SetPathAndTitle(path.c_str(), nullptr);
  Notify().AddRecentFile(path.c_str());
  Notify().XrefSelect(this, nullptr);
  DeleteAutosaveFile();
  Notify().StatusText(Printf("\"%s\" saved.", path.c_str()).c_str());
  return 1;
}

bool CDlgEditDoc::PrepareSave(const std::string& path, bool chosen, std::vector<DlgKeptLines::Retargeted>* retargeted) {
  // The file the document holds is asked about when another program changed
  // it; another one (an import's new name, a new document's path) when it
  // exists, unless the user has just chosen to replace it.
  if (!DirUtil_ConfirmOverwrite(path.c_str(), m_Path.ReplaceableAt(path, chosen))) return false;
  // The references keep leading to their files from where the file goes.
  std::string refused;
  *retargeted = m_pRoot->Kept().RetargetIncludes(DirUtil_GetDir(path), &refused);
  if (refused.empty()) return true;
  const std::string text = Printf("\"%s\" cannot be saved there:\n%s.", path.c_str(), refused.c_str());
  Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), text.c_str(), SHELL_MB_OK | SHELL_MB_ICONSTOP);
  Notify().StatusError(Printf("\"%s\": Failed to save file.", path.c_str()).c_str());
  return false;
}

int CDlgEditDoc::SaveIfModified() {
  if (!IsModified()) return 1;
  return OnSaveDocument(GetPathName().c_str());
}

int CDlgEditDoc::Save(bool save_as) { return OnSaveDocument(save_as ? "" : GetPathName().c_str()); }

// ------------------------------------------------------------ auto-save copy

bool CDlgEditDoc::NeedsAutoSave() { return m_State.NeedsAutoSave(); }

void CDlgEditDoc::OnAutoSave() {
  const std::string path = GetPathName();
  std::string name = m_AutoSave.NextName(m_Settings.General(), path);
  if (name.empty()) return;
  if (Diag_TraceEnabled('D', 2)) {
    Diag_Trace('D', 2, "CDlgEditDoc::OnAutoSave() %s", DlgDocState::TimeText(time(nullptr)).c_str());
    if (!path.empty()) Diag_Trace('D', 2, " genuine file name: %s", path.c_str());
    Diag_Trace('D', 2, " auto-save file name: %s", name.c_str());
  }
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginCopy(name.c_str(), m_AutoSave.IsOwn(name));
  if (!file) return;
  // The copy does not change the document's file type.
  const PluginFileType* type = m_Type.Writer(false);
  // The copy holds what a save in place would write: its names lead from
  // the document's folder (a copy of a new document's from its own), and
  // its recovery reads them from there.
  std::string refused;
  const std::vector<DlgKeptLines::Retargeted> retargeted =
      m_pRoot->Kept().RetargetIncludes(DirUtil_GetDir(path.empty() ? name : path), &refused);
  int ok = WriteThrough(type, file.get(), -1);
  DlgKeptLines::RestoreIncludes(retargeted);
  file.reset();
  if (!ok) return;
  m_State.AutoSaved(time(nullptr));
  // The note tells a later start what the copy is of, and which version of
  // its file the document held.
  AutoSaveNote note;
  note.copy = name;
  note.document = path;
  note.title = GetTitle();
  note.kind = AutoSaveKind::dialog;
  note.stamp = DirUtil_StampText(m_Path.Stamp());
  m_AutoSave.Written(note);
}

int CDlgEditDoc::RecoverCopy(const AutoSaveNote& note) {
  const std::string& document = note.document;
  // The document open already comes forward; its copy stays.
  if (!document.empty() && m_Designer.IsOpen(document.c_str(), true, this)) return 0;
  if (!LoadFile(note.copy.c_str(), 0, document)) return 0;
  SetPathAndTitle(document.empty() ? "" : document.c_str(), document.empty() ? note.title.c_str() : nullptr);
  // The file is the version the document held when the copy was written: a
  // change another program made since (while the environment was down,
  // too) is asked about at the save. A note that names none takes the file
  // as it is now, not the copy's own.
  m_Path.SetStamp(DirUtil_StampFromText(note.stamp, DirUtil_FileStamp(document.c_str())));
  SetModifiedFlag(true);
  m_State.Recovered();
  m_AutoSave.Adopt(note);
  return 1;
}

// A dialog's copy is written by its plug-in, which a failed check may have
// left half-way: only an end by a signal writes it.
std::string CDlgEditDoc::WriteCopyNow(bool text_only) {
  if (text_only || !IsModified()) return std::string();
  if (NeedsAutoSave()) OnAutoSave();
  return NeedsAutoSave() ? std::string() : AutoSaveName();
}

void CDlgEditDoc::DeleteAutosaveFile() { m_AutoSave.Remove(); }
