#include "workbench/dialogs/document/dlgeditdoc.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return n <= s.size() && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

std::string TimeText(time_t t) {
  char buf[32];
  struct tm tmv {};
  localtime_r(&t, &tmv);
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tmv);
  return buf;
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
    : m_Plugin(plugin),
      m_Designer(DesignerOf(plugin)),
      m_FileType(type),
      m_pRoot(std::make_unique<DlgRootAnchor>(m_Designer.Measurer())),
      m_pHistory(std::make_unique<DlgUndoHistory>(m_pRoot.get())),
      m_General(m_Designer.Settings() ? m_Designer.Settings()->General : m_Designer.General()),
      m_File(m_Designer.File()),
      m_Identity(CfgGeneral::NewDocumentIdentity()) {
  SYS_ASSERT(m_Plugin);
  if (m_Designer.Settings()) {
    // As every new document of the environment: auto-saved when the
    // environment auto-saves.
    m_File = CfgFile();
    if (m_General.flags & CfgGeneral::AutoSave) m_File.flags |= CfgFile::AutoSave;
  }
  if (!m_FileType || !m_Plugin->OwnsType(m_FileType)) m_FileType = m_Plugin->FirstType();
  m_pRoot->SetDocument(this);
  m_pRoot->SetUndoSink(m_pHistory.get());
  m_Plugin->List().DocumentCreated();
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
  m_Plugin->List().DocumentDestroyed();
}

DlgDocNotify& CDlgEditDoc::Notify() const { return m_Designer.Notify(); }

void CDlgEditDoc::FileProperties() {
  CfgSettings copy = m_Designer.Settings() ? *m_Designer.Settings() : CfgSettings();
  copy.General = m_General;
  copy.File = FilePropertiesRecord();
  Shell_Neighbours().settings->RunSheet(m_strTitle, &copy, SettingsPage_OtherFile);
  SetFileRecord(copy.File);
}

void CDlgEditDoc::ApplySettings() {
  Notify().WaitCursor(true);
  uint32_t flags = m_pRoot->Flags();
  m_pRoot->SetFlags((m_File.flags & CfgFile::ReadOnly) ? (flags | F_READ_ONLY) : (flags & ~F_READ_ONLY));
  bool auto_save = (m_General.flags & CfgGeneral::AutoSave) && (m_File.flags & CfgFile::AutoSave);
  Notify().AutoSaveInterval(this, auto_save ? m_General.AutoSaveTimeout : 0);
  Notify().UpdateViews(this);
  Notify().WaitCursor(false);
}

CfgFile CDlgEditDoc::FilePropertiesRecord() const {
  CfgFile file = m_File;
  file.FileName = m_strPathName.empty() ? std::string("(New File)") : m_strPathName;
  file.FileSize = Printf("%d Objects", m_pRoot->CountSavedObjects());
  if (m_bModified) {
    file.FileStatus = "Modified";
    if (m_State & STATE_AUTOSAVED) file.FileStatus += ", Auto-Saved: " + TimeText(m_SaveTime);
  } else if (m_State & STATE_SAVE_TIME) {
    file.FileStatus = "Saved: " + TimeText(m_SaveTime);
  } else {
    file.FileStatus = (m_pRoot->Flags() & F_READ_ONLY) ? "Read-only" : "Initial";
  }
  if (m_pRoot->Flags() & F_READ_ONLY)
    file.flags |= CfgFile::ReadOnly;
  else
    file.flags &= ~CfgFile::ReadOnly;
  return file;
}

void CDlgEditDoc::SetFileRecord(const CfgFile& file) {
  m_File = file;
  ApplySettings();
}

const PluginCallbacks* CDlgEditDoc::Plugin() { return &m_Plugin->Desc()->Plugin; }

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
  if (!(m_State & STATE_SETS_PATH)) return;
  m_strPathName = path ? path : "";
}

void CDlgEditDoc::SetTitle(const char* title) {
  if (!(m_State & STATE_SETS_PATH)) return;
  m_strTitle = title ? title : "";
}

void CDlgEditDoc::SetPathAndTitle(const char* path, const char* title) {
  m_State |= STATE_SETS_PATH;
  if (path) SetPathName(path);
  if (title) {
    SetTitle(title);
  } else if (path) {
    const char* slash = std::strrchr(path, '/');
    SetTitle(slash ? slash + 1 : path);
  }
  m_State &= ~STATE_SETS_PATH;
  Notify().TitleChanged(this);
}

std::string CDlgEditDoc::GetFrameTitle() const { return m_bModified ? m_strTitle + " *" : m_strTitle; }

std::string CDlgEditDoc::GetDisplayName() const { return m_strPathName.empty() ? m_strTitle : m_strPathName; }

void CDlgEditDoc::SetModifiedFlag(bool modified) {
  if (m_State & STATE_FROZEN) return;
  m_State &= ~STATE_AUTOSAVED;
  bool changed = modified != m_bModified;
  m_bModified = modified;
  Notify().TitleChanged(this);
  if (changed) Notify().XrefModified(this);
}

void CDlgEditDoc::SetFileType(PluginFileType* type) {
  m_FileType = m_Plugin->OwnsType(type) ? type : m_Plugin->FirstType();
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

std::string CDlgEditDoc::AdjustedName(const std::string& path) const {
  const char* ext = m_FileType->Ext ? m_FileType->Ext : "";
  if (EndsWithNoCase(path, ext)) return path;
  std::string name = path;
  bool cut = false;
  for (PluginID* p = m_Plugin->List().GetHead(); p && !cut; p = p->next) {
    for (int32_t i = 0; i < p->Desc()->NumFileTypes && !cut; ++i) {
      const PluginFileType* t = &p->Desc()->FileTypes[i];
      if (t == m_FileType || !t->Ext || !*t->Ext) continue;
      if (EndsWithNoCase(name, t->Ext)) {
        name.erase(name.size() - std::strlen(t->Ext));
        cut = true;
      }
    }
  }
  if (name.empty() || name.back() != '.') name += '.';
  name += ext[0] == '.' ? ext + 1 : ext;
  return name;
}

// ------------------------------------------------------------ opening

int CDlgEditDoc::LoadFile(const char* lpszPathName, int set_path, const std::string& read_as) {
  SYS_ASSERT(lpszPathName);
  SYS_ASSERT(m_FileType);
  PluginFileType* load_type = m_FileType;
  if (!m_FileType->BeginObj) {
    m_FileType = m_Plugin->FirstType();
    SYS_ASSERT(m_FileType->BeginObj);
  }
  std::string path = lpszPathName;
  if (!DirUtil_IsServerPath(path.c_str())) DirUtil_ExactName(path);
  std::string name = AdjustedName(path);
  if (m_Designer.IsOpen(name.c_str(), true, this)) return 0;
  // Set for the rest of the load: the questions below still belong to it.
  struct Loading {
    bool& flag;
    explicit Loading(bool& f) : flag(f) { flag = true; }
    ~Loading() { flag = false; }
  } loading(m_bLoading);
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
    if (m_File.flags & CfgFile::ReadOnly) m_pRoot->SetFlags(m_pRoot->Flags() | F_READ_ONLY);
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
    m_State |= STATE_SETS_PATH;
    SetPathName("");
    m_State &= ~STATE_SETS_PATH;
    SetPathAndTitle(nullptr, Printf("Dialog%d", m_Designer.NextUntitled()).c_str());
  }
  m_FileType = m_Plugin->FirstType();
  const char* etc = Sys_GetEtcDirectory();
  std::string tmpl = etc ? etc : "";
  DirUtil_NormalizePath(tmpl);
  const char* ext = m_FileType && m_FileType->Ext ? m_FileType->Ext : "";
  tmpl += "/";
  tmpl += m_Plugin->Desc()->Ident;
  if (ext[0] != '.') tmpl += ".";
  tmpl += ext;
  return LoadFile(tmpl.c_str(), 0);
}

// ------------------------------------------------------------ saving

PluginFileType* CDlgEditDoc::WritableType() {
  if (!m_FileType->BeginObj) {
    m_FileType = m_Plugin->FirstType();
    SYS_ASSERT(m_FileType->BeginObj);
  }
  return m_FileType;
}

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
  if (!m_bModified) return 1;
  if (!HasRootObject()) {
    Notify().StatusError(
        Printf("%s does not contain any dialog objects, unable to save file.", GetDisplayName().c_str()).c_str());
    SetModifiedFlag(false);
    return 1;
  }
  std::string q = "Save changes to " + GetDisplayName() + "?";
  int answer =
      Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), q.c_str(),
                               (cancel_allowed ? SHELL_MB_YESNOCANCEL : SHELL_MB_YESNO) | SHELL_MB_ICONQUESTION);
  if (answer == SHELL_IDCANCEL) return 0;
  if (answer == SHELL_IDYES) return OnSaveDocument(m_strPathName.c_str());
  SetModifiedFlag(false);
  return 1;
}

int CDlgEditDoc::OnSaveDocument(const char* lpszPathName, bool chosen) {
  int max_w = 0, max_h = 0;
  const PluginCallbacks& cb = m_Plugin->Desc()->Plugin;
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
  PluginFileType* type = WritableType();
  if (!lpszPathName || !*lpszPathName) {
    std::string proposed = m_strPathName;
    if (proposed.empty()) {
      proposed = m_Designer.Explore() ? m_Designer.Explore()->GetSaveDirectory() : CfgExplore().GetSaveDirectory();
      DirUtil_AppendPath(proposed, (m_strTitle + (type->Ext ? type->Ext : "")).c_str());
    }
    return Notify().SaveAs(this, proposed.c_str()) ? 1 : 0;
  }
  // The file is written in the chosen type: a name without its extension
  // (or with another plug-in's) is given it, so the file opens again by it.
  std::string path = AdjustedName(lpszPathName);
  DirUtil_NormalizePath(path);
  std::vector<DlgKeptLines::Retargeted> retargeted;
  if (!PrepareSave(path, chosen, &retargeted)) return 0;
  Notify().StatusText(("Saving " + path).c_str());
  Notify().ProgressShow(m_pRoot->CountOutputLines());
  Notify().WaitCursor(true);
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginSave(path.c_str());
  if (!file) {
    DlgKeptLines::RestoreIncludes(retargeted);
    Notify().ProgressHide();
    Notify().WaitCursor(false);
    return 0;
  }
  int ok = WriteThrough(type, file.get(), 0);
  if (ok) m_FileStamp = file->stamp;
  file.reset();
  Notify().WaitCursor(false);
  Notify().ProgressHide();
  if (!ok) {
    DlgKeptLines::RestoreIncludes(retargeted);
    Notify().StatusError(Printf("\"%s\": Failed to save file.", path.c_str()).c_str());
    return 0;
  }
  SetModifiedFlag(false);
  m_pRoot->SetFlags(m_pRoot->Flags() & ~F_READ_ONLY);
  m_SaveTime = time(nullptr);
  m_State |= STATE_SAVE_TIME;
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
  const bool own = !m_strPathName.empty() && DirUtil_SamePath(path.c_str(), m_strPathName.c_str());
  const DirFileStamp recorded = chosen ? DirUtil_FileStamp(path.c_str()) : own ? m_FileStamp : DirFileStamp();
  if (!DirUtil_ConfirmOverwrite(path.c_str(), recorded)) return false;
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
  if (!m_bModified) return 1;
  return OnSaveDocument(m_strPathName.c_str());
}

int CDlgEditDoc::Save(bool save_as) { return OnSaveDocument(save_as ? "" : m_strPathName.c_str()); }

bool CDlgEditDoc::NeedsAutoSave() { return m_bModified && !(m_State & STATE_AUTOSAVED); }

void CDlgEditDoc::OnAutoSave() {
  std::string name = m_General.GetAutoSaveFile(m_strPathName.c_str(), m_Identity);
  if (name.empty()) return;
  if (Diag_TraceEnabled('D', 2)) {
    Diag_Trace('D', 2, "CDlgEditDoc::OnAutoSave() %s", TimeText(time(nullptr)).c_str());
    if (!m_strPathName.empty()) Diag_Trace('D', 2, " genuine file name: %s", m_strPathName.c_str());
    Diag_Trace('D', 2, " auto-save file name: %s", name.c_str());
  }
  // The copy is private to the user and made new; later copies replace it.
  std::unique_ptr<DirSaveFile> file = DirUtil_BeginCopy(name.c_str(), name == m_strAutoSave);
  if (!file) return;
  PluginFileType* type = m_FileType;
  if (!type->BeginObj) {
    type = m_Plugin->FirstType();
    PluginFileType* pType = type;
    SYS_ASSERT(pType->BeginObj);
  }
  // The copy holds what a save in place would write: its names lead from
  // the document's folder (a copy of a new document's from its own), and
  // its recovery reads them from there.
  std::string refused;
  const std::vector<DlgKeptLines::Retargeted> retargeted =
      m_pRoot->Kept().RetargetIncludes(DirUtil_GetDir(m_strPathName.empty() ? name : m_strPathName), &refused);
  int ok = WriteThrough(type, file.get(), -1);
  DlgKeptLines::RestoreIncludes(retargeted);
  file.reset();
  if (!ok) return;
  m_State |= STATE_AUTOSAVED | STATE_SAVE_TIME;
  m_SaveTime = time(nullptr);
  // The note tells a later start what the copy is of.
  AutoSaveNote note;
  note.copy = name;
  note.document = m_strPathName;
  note.title = m_strTitle;
  note.kind = AutoSaveKind::dialog;
  if (!AutoSave_WriteNote(note))
    Diag_Trace('D', 0, "CDlgEditDoc::OnAutoSave() failed to write the note of: %s", name.c_str());
  if (!m_strAutoSave.empty() && strcasecmp(m_strAutoSave.c_str(), name.c_str()) != 0) {
    if (unlink(m_strAutoSave.c_str()) != 0)
      Diag_Trace('D', 0, "CDlgEditDoc::OnAutoSave() failed to delete previous auto-save file: %s, file: %s",
                 std::strerror(errno), m_strAutoSave.c_str());
    unlink(AutoSave_NoteName(m_strAutoSave).c_str());
  }
  m_strAutoSave = name;
}

int CDlgEditDoc::RecoverCopy(const AutoSaveNote& note) {
  const std::string& document = note.document;
  // The document open already comes forward; its copy stays.
  if (!document.empty() && m_Designer.IsOpen(document.c_str(), true, this)) return 0;
  if (!LoadFile(note.copy.c_str(), 0, document)) return 0;
  SetPathAndTitle(document.empty() ? "" : document.c_str(), document.empty() ? note.title.c_str() : nullptr);
  // The file the copy stands for is taken as it is now, not the copy's own.
  m_FileStamp = DirUtil_FileStamp(document.c_str());
  SetModifiedFlag(true);
  m_State |= STATE_AUTOSAVED;
  m_strAutoSave = note.copy;
  return 1;
}

// A dialog's copy is written by its plug-in, which a failed check may have
// left half-way: only an end by a signal writes it.
std::string CDlgEditDoc::WriteCopyNow(bool text_only) {
  if (text_only || !m_bModified) return std::string();
  if (NeedsAutoSave()) OnAutoSave();
  return NeedsAutoSave() ? std::string() : m_strAutoSave;
}

void CDlgEditDoc::DeleteAutosaveFile() {
  if (m_strAutoSave.empty()) return;
  Diag_Trace('D', 2, "CDlgEditDoc::DeleteAutosaveFile() deleting file: %s", m_strAutoSave.c_str());
  if (unlink(m_strAutoSave.c_str()) != 0)
    Diag_Trace('D', 0, "CDlgEditDoc::DeleteAutosaveFile() failed: %s, file: %s", std::strerror(errno),
               m_strAutoSave.c_str());
  unlink(AutoSave_NoteName(m_strAutoSave).c_str());
  m_strAutoSave.clear();
}
