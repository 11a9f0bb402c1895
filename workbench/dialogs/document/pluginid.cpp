/*
 * Finds the dialog plug-in modules by a recursive directory scan, checks each descriptor, writes
 * the host callbacks into it and links the accepted plug-ins into a list sorted by Number. The
 * callbacks let a plug-in report failures and trace, read property values of an object, its
 * templates or its class object, set GUI info, convert code pages, test for files and keep
 * settings under its own profile section. All but the two formatting callbacks go through
 * DlgGuarded, so a failed allocation turns into a failure value. PluginList counts dialog
 * documents and puts off unloading while any remain. Deleting a PluginID also deletes every
 * plug-in linked after it.
 */
#include "workbench/dialogs/document/pluginid.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/dlgreader.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/files/dirutil.h"
#include "workbench/base/diag.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

namespace {

// Caption of every box the manager shows while scanning and loading modules.
const char kCaption[] = "Plug-In Manager";

// Host callbacks.

// A failure the plug-in reports fails the work it does for a document.
void HostFailure(const char* fmt, ...) {
  SYS_ASSERT(fmt);
  // The work is failed before the text is formatted, so it fails even when showing the box runs
  // out of memory.
  DlgPluginWork::PluginFailed();
  char text[DIAG_MESSAGE_MAX];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // The text is formatted here, since DlgGuarded cannot wrap a variadic callback; only the box
  // goes through the guard.
  DlgGuardedSay([&] { Diag_ErrorBox("Plug-In Failure", "%s", text); });
}

void HostTrace(int level, const char* fmt, ...) {
  SYS_ASSERT(fmt);
  // A disabled level returns before any formatting, so traces that are off cost only this check.
  if (!Diag_TraceEnabled('P', level)) return;
  char text[DIAG_MESSAGE_MAX];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  DlgGuardedSay([&] { Diag_Trace('P', level, "%s", text); });
}

prop_val* HostFindObjProp(obj_hndl obj, const prop_def* def) {
  if (!obj.data) SYS_FAIL("hndl.data");
  SYS_ASSERT(def);
  // An object made from a template holds what it does not set itself
  // through the template: a load that gave it the class default instead
  // would show a check box made from a checked one unchecked.
  for (DlgObject* o = DlgObject_FromHandle(obj); o; o = o->TemplateObject())
    if (DlgPropValue* v = o->Props().FindByName(def->name, def->index)) return v->ValPtr();
  // Null when neither the object nor any object in its template chain holds the property.
  return nullptr;
}

prop_val* HostFindClassProp(obj_hndl obj, const prop_def* def) {
  if (!obj.data) SYS_FAIL("hndl.data");
  SYS_ASSERT(def);
  DlgObject* o = DlgObject_FromHandle(obj);
  DlgRootAnchor* root = o->RootAnchor();
  // Class defaults live in a root object named "~" plus the class record's name, e.g. class
  // "Button" is looked up as "~Button"; null when the object has no root anchor, no class record
  // or no name.
  if (!root || !o->ClassRec() || !o->ClassRec()->name) return nullptr;
  std::string name = std::string("~") + o->ClassRec()->name;
  DlgObject* cls = root->FindRootObject(name.c_str());
  if (!cls) return nullptr;
  DlgPropValue* v = cls->Props().FindByName(def->name, def->index);
  return v ? v->ValPtr() : nullptr;
}

const char* HostGetProp(obj_hndl obj, const prop_def* def) {
  if (!obj.data) SYS_FAIL("hndl.data");
  SYS_ASSERT(def);
  DlgObject* o = DlgObject_FromHandle(obj);
  DlgRootAnchor* root = o->RootAnchor();
  // The object must sit under a root anchor whose document is a CDlgEditDoc; anything else is a
  // failed check, so the text always comes from PluginPropText.
  auto* doc = root ? dynamic_cast<CDlgEditDoc*>(root->Document()) : nullptr;
  if (!doc) SYS_FAIL("CDlgEditDoc");
  return doc->PluginPropText(o, def);
}

int HostSetGuiInfo(obj_hndl obj, const gui_info* info) {
  if (!obj.data) SYS_FAIL("hndl.data");
  if (!info) SYS_FAIL("gui_info");
  DlgObject_FromHandle(obj)->SetGuiInfo(info);
  // Always reports success once both arguments passed their checks.
  return 0;
}

int HostConvertCharset(int from, int to, char* buffer, int length) {
  if (length < 0) return -1;
  // Identical code pages need no conversion, but only 0 and 1 are accepted that way; from == to ==
  // 2 gives -1.
  if (from == to) return (from == 0 || from == 1) ? 0 : -1;
  // A null buffer is accepted only with length 0, which converts nothing.
  if (!buffer && length > 0) return -1;
  return Sys_ConvertCodepage(from, to, buffer, static_cast<size_t>(length)) == 0 ? 0 : -1;
}

int HostFileExists(const char* filename) {
  if (!filename) SYS_FAIL("filename");
  return DirUtil_FileExists(filename) ? 1 : 0;
}

// The null checks shared by the four profile callbacks; any null argument is a failed check.
void CheckProfileArgs(PluginDesc* plugin, const char* section, const char* item) {
  if (!plugin) SYS_FAIL("plugin");
  if (!section) SYS_FAIL("section");
  if (!item) SYS_FAIL("item");
}

char* HostGetProfileString(PluginDesc* plugin, const char* section, const char* item, const char* def, char* buffer,
                           int size) {
  CheckProfileArgs(plugin, section, item);
  // A size below 2 leaves the buffer untouched and unchecked, even when it is null.
  if (size < 2) return buffer;
  if (!buffer) SYS_FAIL("buffer");
  std::string text = profile_get_string(Cfg_Profile(), PluginID::ProfileSection(plugin, section).c_str(), item, def);
  // Text longer than size - 1 is cut: size 5 with "abcdefg" stores "abcd".
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
  return buffer;
}

int HostGetProfileInt(PluginDesc* plugin, const char* section, const char* item, int def) {
  CheckProfileArgs(plugin, section, item);
  return profile_get_int(Cfg_Profile(), PluginID::ProfileSection(plugin, section).c_str(), item, def);
}

void HostWriteProfileString(PluginDesc* plugin, const char* section, const char* item, const char* text) {
  CheckProfileArgs(plugin, section, item);
  profile_write_string(Cfg_Profile(), PluginID::ProfileSection(plugin, section).c_str(), item, text);
}

void HostWriteProfileInt(PluginDesc* plugin, const char* section, const char* item, int value) {
  CheckProfileArgs(plugin, section, item);
  profile_write_int(Cfg_Profile(), PluginID::ProfileSection(plugin, section).c_str(), item, value);
}

// A descriptor whose texts or file types cannot be used as they are.
bool DescriptorUnusable(const PluginDesc* d) {
  // A descriptor is usable only with an Ident, a count of at least 0 and an array when the count
  // is above 0. Every file type also needs Name, Ext and Load.
  if (!d->Ident || d->NumFileTypes < 0 || (d->NumFileTypes > 0 && !d->FileTypes)) return true;
  for (int32_t i = 0; i < d->NumFileTypes; ++i) {
    const PluginFileType& t = d->FileTypes[i];
    if (!t.Name || !t.Ext || !t.Load) return true;
  }
  return false;
}

const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

bool PluginID_IsCandidate(const char* name) {
  size_t n = std::strlen(name);
  // The 7-character minimum keeps the prefix and suffix from overlapping: "ide-.so" passes,
  // "ide.so" does not, and "IDE-Grid.SO" passes too.
  return n >= 7 && strncasecmp(name, "ide-", 4) == 0 && strcasecmp(name + n - 3, ".so") == 0;
}

void PluginID_FillHostCallbacks(PluginHostCallbacks* host) {
  // Failure and Trace are stored unwrapped; they guard their own output through DlgGuardedSay.
  host->Failure = &HostFailure;
  host->Trace = &HostTrace;
  host->FindObjProp = &DlgGuarded<&HostFindObjProp>::Call;
  host->FindClassProp = &DlgGuarded<&HostFindClassProp>::Call;
  host->GetProp = &DlgGuarded<&HostGetProp>::Call;
  host->SetGuiInfo = &DlgGuarded<&HostSetGuiInfo>::Call;
  host->ConvertCharset = &DlgGuarded<&HostConvertCharset>::Call;
  host->FileExists = &DlgGuarded<&HostFileExists>::Call;
  host->GetProfileString = &DlgGuarded<&HostGetProfileString>::Call;
  host->GetProfileInt = &DlgGuarded<&HostGetProfileInt>::Call;
  host->WriteProfileString = &DlgGuarded<&HostWriteProfileString>::Call;
  host->WriteProfileInt = &DlgGuarded<&HostWriteProfileInt>::Call;
}

void PluginList::UnloadAll() {
  PluginID* head = head_;
  // head_ is cleared before the delete, so the destructor's head check does not fire. Deleting the
  // head then unloads the whole chain.
  head_ = nullptr;
  delete head;  // takes its successors along
  // Clearing the completion lets InitializeFrom pass its check and run again.
  complete_exists_ = false;
  complete_ = false;
  unload_waiting_ = false;
}

PluginList::~PluginList() {
  // Documents still alive at the end keep their plug-ins.
  if (documents_ == 0) UnloadAll();
}

PluginID::PluginID(PluginList& list, DynLib module, PluginDesc* desc) : list_(list), module_(module), desc_(desc) {}

PluginID::~PluginID() {
  // Unlinks itself and closes its module, then deletes its former successor. That deletion
  // recurses down the chain, so the recursion is as deep as the number of plug-ins after this one.
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  if (list_.head_ == this) list_.head_ = next;
  PluginID* rest = next;
  prev = next = nullptr;
  dynlib_close(module_);
  delete rest;
}

void PluginID::LinkByNumber() {
  PluginID* after = nullptr;
  // Stops after the last node whose Number is at most this one's, so equal Numbers keep load
  // order. With 1, 3, 3, 5, a new 3 goes after the second 3.
  for (PluginID* p = list_.head_; p && p->desc_->Number <= desc_->Number; p = p->next) after = p;
  prev = after;
  next = after ? after->next : list_.head_;
  if (next) next->prev = this;
  // With no such node the plug-in becomes the head, ahead of every larger Number.
  if (after)
    after->next = this;
  else
    list_.head_ = this;
}

int PluginID::IsOpen(const char* path, int activate) { return Designer().IsOpen(path, activate != 0) ? 1 : 0; }

int PluginID::OpenDocument(const char* path, PluginFileType* type) {
  if (!type) SYS_FAIL("type");
  // Goes through the notifier, so the windowed environment can add its views; the default notifier
  // makes the document alone.
  CDlgEditDoc* doc = Designer().Notify().OpenDocument(path, {.plugin = this, .file_type = type});
  return doc ? 1 : 0;
}

int PluginList::Initialize() {
  const char* lib = Sys_GetLibDirectory();
  // Without a lib directory the path is empty and InitializeFrom skips the scan, so loading
  // completes with an empty list.
  std::string dir = lib ? lib : "";
  return InitializeFrom(dir.c_str());
}

int PluginList::InitializeFrom(const char* directory) {
  // Initializing twice without a Shutdown in between is a failed check.
  SYS_ASSERT(!complete_exists_);
  complete_exists_ = true;
  complete_ = false;
  short_of_memory_ = false;
  // The scan runs to its end before the completion flag is set, so InitializeFrom returns with
  // loading complete.
  if (directory && *directory) ScanDirectory(directory);
  complete_ = true;
  return 0;
}

int PluginList::Sync() {
  SYS_ASSERT(complete_exists_);
  // Only a call made while InitializeFrom is still scanning, such as one from a plug-in's
  // InitPlugin, gets past this.
  if (complete_) return 1;
  Diag_Trace('P', 1, "PluginID::Sync() Blocking on PluginID::hPluginComplete");
  Diag_ErrorBox(kCaption, "WaitForSingleObject() failed:");
  return 0;
}

// Null before initialization and while the scan runs.
PluginID* PluginList::GetHead() const { return complete_exists_ && complete_ ? head_ : nullptr; }

PluginID* PluginList::Find(const char* ident) const {
  // A null ident matches nothing; otherwise the list is searched in Number order with
  // case-sensitive comparison.
  if (!ident) return nullptr;
  for (PluginID* p = head_; p; p = p->next)
    if (std::strcmp(p->desc_->Ident, ident) == 0) return p;
  return nullptr;
}

void PluginList::Shutdown() {
  // Unloading waits; DocumentDestroyed finishes it when the count reaches 0.
  if (documents_ > 0) {
    unload_waiting_ = true;
    return;
  }
  UnloadAll();
}

void PluginList::DocumentDestroyed() {
  // The count never goes below 0, even for an unmatched call.
  if (documents_ > 0) --documents_;
  if (documents_ == 0 && unload_waiting_) UnloadAll();
}

PluginFileType* PluginID::FirstFileType() {
  // The cursor lives in the plug-in, so two interleaved iterations over one plug-in disturb each
  // other.
  filetype_idx_ = -1;
  return NextFileType();
}

PluginFileType* PluginID::NextFileType() {
  int idx = filetype_idx_ + 1;
  // Past the end the cursor stays put, so further calls keep returning null.
  if (idx >= desc_->NumFileTypes) return nullptr;
  filetype_idx_ = idx;
  SYS_ASSERT(filetype_idx_ >= 0);
  return desc_->FileTypes + idx;
}

PluginFileType* PluginID::FirstType() const { return desc_->NumFileTypes > 0 ? desc_->FileTypes : nullptr; }

bool PluginID::OwnsType(const PluginFileType* type) const {
  // A pointer range check: an equal type from another descriptor, or a pointer one past the array,
  // is not owned.
  return type && desc_->NumFileTypes > 0 && type >= desc_->FileTypes && type < desc_->FileTypes + desc_->NumFileTypes;
}

std::string PluginID::ProfileSection(const PluginDesc* plugin, const char* section) {
  // e.g. Ident "ide-x" with section "Grid" gives "Plug-In\ide-x\Grid"; a null or empty section
  // gives "Plug-In\ide-x".
  std::string s = std::string("Plug-In\\") + OrEmpty(plugin->Ident);
  if (section && *section) s += std::string("\\") + section;
  return s;
}

PluginID* PluginList::LoadModule(const char* path) {
  DynLib lib = dynlib_open(path);
  if (!lib) {
    Diag_ErrorBox(kCaption, "%s\n%s", path, dynlib_error().c_str());
    return nullptr;
  }
  // Each rejection shows its box and closes the module, so a rejected module never stays mapped.
  auto reject = [lib](auto... args) -> PluginID* {
    Diag_ErrorBox(kCaption, args...);
    dynlib_close(lib);
    return nullptr;
  };
  auto get_plugin = reinterpret_cast<GetPluginFn>(dynlib_symbol(lib, "GetPlugin"));
  if (!get_plugin) return reject("%s\nis not recognized as QX Varnica Plug-In module.", path);
  // A module out of memory before the host could hand it its callbacks
  // says so the C way, in errno (dlgplugin.h).
  errno = 0;
  PluginDesc* desc = get_plugin();
  // A null descriptor with errno ENOMEM counts as short of memory, not as a refused module.
  if (!desc && errno == ENOMEM) {
    short_of_memory_ = true;
    return reject("Unable to load Plug-In module:\n%s\n%s", path, std::strerror(ENOMEM));
  }
  if (!desc) return reject("Unable to load Plug-In module:\n%s", path);
  // Only an exact version match is accepted, older or newer.
  if (desc->Version != PLUGIN_VERSION)
    return reject("Version mismatch in Plug-In module:\n%s\nCurrent version is %d, module has %d", path, PLUGIN_VERSION,
                  desc->Version);
  if (DescriptorUnusable(desc)) return reject("Unable to load Plug-In module:\n%s", path);
  // The first module with an Ident wins. The scan goes in sorted name order, so a later duplicate
  // is the one rejected.
  if (Find(desc->Ident))
    return reject("Unable to load Plug-In module:\n%s\nModule with same ID \"%s\" does already exist.", path,
                  desc->Ident);
  // Written before InitPlugin runs, so the plug-in can already use settings and the other
  // callbacks during its start.
  PluginID_FillHostCallbacks(&desc->Host);
  auto init_plugin = reinterpret_cast<InitPluginFn>(dynlib_symbol(lib, "InitPlugin"));
  if (init_plugin) {
    // The module's guard tells a failure for want of memory the same way;
    // a host callback that ran out of memory failed the start too, since
    // the plug-in went on without what it asked for (a setting, a file).
    DlgPluginWork start;
    // errno is cleared so that only an ENOMEM set by InitPlugin itself counts.
    errno = 0;
    const int rc = init_plugin();
    // Short of memory when InitPlugin failed with ENOMEM or any callback ran out of memory, even
    // if InitPlugin returned 0.
    if ((rc != 0 && errno == ENOMEM) || start.out_of_memory) short_of_memory_ = true;
    if (rc != 0 || start.out_of_memory) return reject("Plug-In module failed during initialization:\n%s", path);
  }
  // The category is checked only after InitPlugin has run.
  if (!desc->Category) return reject("Unable to load Plug-In module:\n%s", path);
  if (std::strcmp(desc->Category, PLUGIN_CATEGORY_DLG) != 0)
    return reject("Unable to load Plug-In module:\n%s\nUnknown Plug-In category [%s]", path, desc->Category);
  // The plug-in now owns the module handle; its destructor closes it.
  auto* plugin = new PluginID(*this, lib, desc);
  plugin->LinkByNumber();
  if (Diag_TraceEnabled('P', 1)) {
    Diag_Trace('P', 1, "Plug-In loaded: \"%s\"", OrEmpty(desc->Module));
    Diag_Trace('P', 1, " category=[%s], ident=[%s], description=\"%s\"", desc->Category, desc->Ident,
               OrEmpty(desc->Description));
    Diag_Trace('P', 1, " revision=[%s], date=[%s]", OrEmpty(desc->Revision), OrEmpty(desc->Date));
  }
  return plugin;
}

namespace {

void Scan(PluginList& list, const std::string& dir, std::set<std::pair<dev_t, ino_t>>& seen) {
  struct stat st {};
  // stat follows links. A missing folder is passed over silently; any other failure is shown.
  if (stat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) Diag_ErrorBox(kCaption, "%s is not accessible:\n%s", dir.c_str(), std::strerror(errno));
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    Diag_ErrorBox(kCaption, "%s is not accessible:\n%s", dir.c_str(), std::strerror(ENOTDIR));
    return;
  }
  // Folders are keyed by device and inode, so a link loop or a second link to one folder is
  // scanned once.
  if (!seen.insert({st.st_dev, st.st_ino}).second) return;  // a link back into a folder already scanned
  DIR* d = opendir(dir.c_str());
  if (!d) {
    Diag_ErrorBox(kCaption, "%s is not accessible:\n%s", dir.c_str(), std::strerror(errno));
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  // The listing is collected and closed before recursing, so only one directory stream is open at
  // a time.
  closedir(d);
  // The listing order: by name, without regard to case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    // Names equal but for case are ordered bytewise, e.g. "A.so" before "a.so", so the order is
    // fixed.
    return c != 0 ? c < 0 : a < b;
  });
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    struct stat es {};
    if (stat(path.c_str(), &es) != 0) continue;  // a dangling link
    // Folders and module files are visited in that one sorted order; a rejected module does not
    // stop the scan.
    if (S_ISDIR(es.st_mode))
      Scan(list, path, seen);
    else if (S_ISREG(es.st_mode) && PluginID_IsCandidate(name.c_str()))
      list.LoadModule(path.c_str());
  }
}

}  // namespace

void PluginList::ScanDirectory(const char* directory) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  Scan(*this, dir, seen);
}
