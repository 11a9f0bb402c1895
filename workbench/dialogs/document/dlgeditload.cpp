// The reader callbacks of a load: the plug-in builds the document's model
// through them while its Load entry runs.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workbench/dialogs/document/dlgeditdoc.h"
#include "workbench/dialogs/document/dlgnotify.h"
#include "workbench/dialogs/document/dlgreader.h"
#include "workbench/dialogs/model/dlg_anchor.h"
#include "workbench/dialogs/model/dlg_container.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_refs.h"
#include "workbench/files/dirutil.h"
#include "workbench/base/diag.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"

namespace {

DlgPluginWork* g_in_flight = nullptr;  // the plug-in's work (dlgreader.h)

// While it lives, the boxes of a quiet Open are not shown (the log keeps
// their lines).
class QuietOpen {
 public:
  explicit QuietOpen(bool quiet) : work_(quiet ? &DlgPluginWork::Current() : nullptr), diag_(Diag_GetQuiet()) {
    if (!work_) return;
    work_->quiet_open = true;
    Diag_SetQuiet(1);
  }
  ~QuietOpen() {
    if (!work_) return;
    work_->quiet_open = false;
    Diag_SetQuiet(diag_);
  }
  QuietOpen(const QuietOpen&) = delete;
  QuietOpen& operator=(const QuietOpen&) = delete;

 private:
  DlgPluginWork* work_;
  int diag_;
};

constexpr size_t kEnvNameMax = 80;

// The format option bits a file type sets in the reader context before its
// first Open, and the anchor flags Open copies them to. kOptionCaseNames
// makes object names compare case-sensitively (names and constants); the
// options 0x02 and 0x04 concern the file type's own text lines and set
// nothing here.
constexpr uint8_t kOptionCaseNames = 0x01;
constexpr uint8_t kOptionListEveryAnchor = 0x08;
constexpr uint8_t kOptionFormat4 = 0x10;
constexpr uint8_t kOptionAttachments = 0x20;
constexpr struct {
  uint8_t option;
  uint32_t anchor_flag;
} kOptionFlags[] = {
    {kOptionCaseNames, F_CASE_NAMES},
    {kOptionListEveryAnchor, F_LIST_EVERY_ANCHOR},
    {kOptionFormat4, F_FORMAT_OPTION_4},
    {kOptionAttachments, F_ATTACHMENTS},
};

DlgPluginWork& Work() { return DlgPluginWork::Current(); }

CDlgEditDoc& Doc() { return Work().Doc(); }

void CheckCtx(pload* ctx) {
  if (!ctx) SYS_FAIL("pload");
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The value of an environment variable: the environment's configured ones
// first, then the process's own.
bool EnvValue(const std::string& name, std::string* value) {
  if (std::optional<std::string> v = Cfg_GetEnvironmentValue(name.c_str())) {
    *value = *v;
    return true;
  }
  if (const char* e = std::getenv(name.c_str())) {
    *value = e;
    return true;
  }
  return false;
}

// Gives a new object the roles its creation asks for: selectable, but for a
// template or class default without a window and an object read from an
// included file; shown, but for an object made from a template: it shows
// as the visibility it takes from the template says (a toggle and its undo
// once could not give the state a load had).
void TakeCreateFlags(DlgObject* obj, const obj_create* info, bool included) {
  uint32_t set = (info->tmpl.data ? 0u : DLG_F_SHOWN) | DLG_F_SELECTABLE;
  uint32_t clear = included ? DLG_F_SELECTABLE : 0u;
  if (info->flags & OBJ_CREATE_ROOT) set |= DLG_F_CAN_BE_ROOT;
  if (info->flags & OBJ_CREATE_ROOT_REQ) set |= DLG_F_ALWAYS_ROOT;
  if (info->flags & OBJ_CREATE_SECONDARY) set |= DLG_F_SECONDARY;
  if (info->flags & OBJ_CREATE_TEMPORARY) set |= DLG_F_TEMPORARY;
  if (info->flags & OBJ_CREATE_F19) set |= DLG_F_TEMPLATE;
  if (info->flags & OBJ_CREATE_NOWND_F19) {
    set |= DLG_F_TEMPLATE;
    clear |= DLG_F_SELECTABLE;
  }
  if (info->flags & OBJ_CREATE_NOWND_F21) {
    set |= DLG_F_CLASS_DEFAULT;
    clear |= DLG_F_SELECTABLE;
  }
  obj->TakeCreateFlags(set, clear);
}

// Whether a geometry value of a property set is more than the model holds
// (DlgObject::GeometryFits).
bool GeometryOutOfRange(const DlgObject* obj, const prop_set* info) {
  const struct {
    const int* value;
    int32_t native;
  } parts[] = {{info->xleft, PROP_NATIVE_XLEFT},     {info->xright, PROP_NATIVE_XRIGHT},
               {info->width, PROP_NATIVE_WIDTH},     {info->ytop, PROP_NATIVE_YTOP},
               {info->ybottom, PROP_NATIVE_YBOTTOM}, {info->height, PROP_NATIVE_HEIGHT}};
  for (const auto& p : parts)
    if (p.value && !obj->GeometryFits(p.native, *p.value)) return true;
  return false;
}

}  // namespace

DlgPluginWork::DlgPluginWork(CDlgEditDoc& doc) : doc_(&doc), outer_(g_in_flight) { g_in_flight = this; }

DlgPluginWork::DlgPluginWork() : doc_(nullptr), outer_(g_in_flight) { g_in_flight = this; }

DlgPluginWork::~DlgPluginWork() { g_in_flight = outer_; }

DlgPluginWork& DlgPluginWork::Current() {
  if (!g_in_flight) SYS_FAIL("DlgPluginWork::Current");
  return *g_in_flight;
}

void DlgPluginWork::Forget(const CDlgEditDoc* doc) {
  for (DlgPluginWork* w = g_in_flight; w; w = w->outer_)
    if (w->doc_ == doc) w->doc_ = nullptr;
}

CDlgEditDoc& DlgPluginWork::Doc() const {
  if (!doc_) SYS_FAIL("DlgPluginWork::Doc");
  return *doc_;
}

void DlgPluginWork::OutOfMemory() {
  DlgPluginWork* work = g_in_flight;
  if (work) {
    const bool said = work->failed;  // said once for the work
    work->failed = work->out_of_memory = true;
    if (said) return;
  }
  Diag_ErrorBox("Dialog Plug-In", "Out of memory");
}

void DlgPluginWork::PluginFailed() {
  if (g_in_flight) g_in_flight->failed = true;
}

void DlgPluginWork::Begin(const std::string& path) {
  document = path;
  Doc().Notify().StatusText(("Opening " + path).c_str());
  Doc().Notify().ProgressShow(100);
  progress = 0;
  Doc().Notify().WaitCursor(true);
  source.clear();
  source_line = 0;
  offer_made = false;
  ResetKept();
}

void DlgPluginWork::SetSource(const std::string& path, int line) {
  source = path;
  source_line = line;
}

void DlgPluginWork::ResetKept() {
  // Blank lines that no text line followed are dropped: the plug-in's writer
  // puts its own blank lines before objects.
  last_was_text = false;
  pending_blanks = 0;
}

struct DlgReader {
  static void Error(pload* ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    CheckCtx(ctx);
    SYS_ASSERT(fmt);
    char msg[DIAG_MESSAGE_MAX];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    DlgGuardedSay([&] { Report(ctx, msg); });
  }

  static void Report(pload* ctx, const char* msg) {
    std::string text;
    bool located = ctx->FileName[0] != '\0' && ctx->Line > 0;
    if (located) {
      char head[PLOAD_FILENAME_MAX + 32];
      std::snprintf(head, sizeof head, "%s, line %d:\n", ctx->FileName, ctx->Line);
      text = head;
    }
    text += msg;
    // Outside a load (no work in flight) a message is a plain box.
    DlgPluginWork* work = g_in_flight;
    if (work && work->quiet_open) {
      for (char& c : text)
        if (c == '\n') c = ' ';
      Diag_Trace('P', 1, "%s", text.c_str());
      return;
    }
    if (!located || !work || work->offer_made) {
      Diag_ErrorBox("Dialog Plug-In", "%s", text.c_str());
      return;
    }
    std::string traced = text;
    for (char& c : traced)
      if (c == '\n') c = ' ';
    Diag_Trace('P', 0, "%s", traced.c_str());
    text += "\n\nDo you want to edit the source code?";
    work->offer_made = true;
    if (Shell_Sink().message_box(Shell_OwnerWindow(), "Dialog Plug-In", text.c_str(),
                                 SHELL_MB_YESNO | SHELL_MB_ICONSTOP | SHELL_MB_DEFBUTTON2) == SHELL_IDYES)
      work->SetSource(ctx->FileName, ctx->Line);
  }

  // A reference of the file itself (an include or an import statement just
  // kept) names `filename` relative to the file's folder `dir`: its kept
  // line learns which file that is, so that a save elsewhere can keep
  // reaching it.
  static void NoteInclude(pload* ctx, const char* filename, const std::string& dir) {
    if (ctx->IncludeDepth != 1) return;
    DlgKeptLine* line = Doc().Root().Kept().tail;
    if (!line || line->position != ctx->Line || !line->include_name.empty()) return;
    size_t at = 0, length = 0;
    if (!DlgRef_Find(line->Text(), filename, Doc().Root().Kept().quoting, &at, &length)) return;
    line->include_name = filename;
    line->include_target = DlgRef_Resolve(dir, filename);
  }

  // Expands the "$NAME" references of `name` (a name of letters and
  // digits, at most kEnvNameMax - 1 of them) into `out`; false after the
  // message.
  static bool ExpandVariables(pload* ctx, const std::string& name, std::string* out) {
    out->clear();
    for (size_t i = 0; i < name.size();) {
      if (name[i] != '$') {
        *out += name[i++];
        continue;
      }
      size_t j = i + 1;
      while (j < name.size() && std::isalnum(static_cast<unsigned char>(name[j])) && j - i - 1 < kEnvNameMax - 1) ++j;
      std::string var = name.substr(i + 1, j - i - 1);
      std::string value;
      if (var.empty()) {
        Error(ctx, "Bad environment variable:\n%s", name.c_str());
        return false;
      }
      if (!EnvValue(var, &value)) {
        Error(ctx, "Environment variable not defined:\n%s", var.c_str());
        return false;
      }
      *out += value;
      i = j;
    }
    return true;
  }

  // Opens a name the file holds (an include, an import, a template): its
  // "$NAME" references are expanded, and a relative one leads from the
  // folder of the file read last. Only the name is expanded: that folder's
  // path is taken as it is, a "$" in it too.
  static int OpenName(pload* ctx, const char* filename) {
    std::string name = filename;
    DirUtil_NormalizePath(name);
    std::string path;
    if (!ExpandVariables(ctx, name, &path)) return -1;
    if (name[0] != '$' && !DirUtil_IsAbsolute(name.c_str()) && ctx->FileName[0] != '\0') {
      // A copy read as its document reaches what the document's names do.
      const DlgPluginWork& work = Work();
      const bool as_document = !work.read_as.empty() && DirUtil_SamePath(ctx->FileName, work.read_from.c_str());
      std::string dir = DirUtil_GetDir(as_document ? work.read_as : std::string(ctx->FileName));
      // A file named without a folder lies in the current one.
      NoteInclude(ctx, filename, dir.empty() ? std::string(".") : dir);
      if (!dir.empty()) {
        // A program server takes no ".." in a path: the name leads there
        // resolved.
        if (DirUtil_IsServerPath(dir.c_str())) {
          path = DirUtil_ResolveName(dir, path);
        } else {
          DirUtil_AppendPath(dir, path.c_str());
          path = dir;
        }
      }
    }
    DirUtil_NormalizePath(path);
    return ReadFile(ctx, path);
  }

  // Reads the file `path` into the context.
  static int ReadFile(pload* ctx, const std::string& path) {
    if (path.size() >= PLOAD_FILENAME_MAX) {
      Error(ctx, "File name is too long:\n%.80s", path.c_str());
      return -1;
    }
    std::unique_ptr<FileBuffer> file = DirUtil_OpenFile(path.c_str());
    if (!file) return -1;
    const char* data = nullptr;
    uint32_t size = 0;
    file->GetData(&data, &size);
    if (size > static_cast<uint32_t>(INT32_MAX)) return -1;
    char* text = new char[size + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    delete[] ctx->Text;
    ctx->Text = text;
    ctx->Size = static_cast<int32_t>(size);
    std::memcpy(ctx->FileName, path.c_str(), path.size() + 1);
    ctx->Line = 0;
    CDlgEditDoc& doc = Doc();
    doc.m_Path.Read(path, file->stamp);
    DlgRootAnchor& root = doc.Root();
    uint32_t flags = root.Flags();
    for (const auto& o : kOptionFlags)
      if (ctx->Options & o.option) flags |= o.anchor_flag;
    if (ctx->Options & kOptionCaseNames) root.Consts().SetOptions(root.Consts().Options() | DLG_CONST_CASE);
    root.Kept().quoting =
        (ctx->Options & PLOAD_OPTION_ESCAPED_TEXT) != 0 ? DlgRefQuoting::escaped : DlgRefQuoting::literal;
    root.SetFlags(flags);
    root.SetLevels(ctx->Levels);
    return 0;
  }

  static int Open(pload* ctx, const char* filename) {
    CheckCtx(ctx);
    Doc();
    QuietOpen quiet((ctx->Options & PLOAD_OPTION_QUIET_OPEN) != 0);
    if (!filename || !*filename) {
      Error(ctx, "File name expected");
      return -1;
    }
    // The document's own file is the one the user chose: read as named.
    if (ctx->FileName[0] == '\0' && Work().document == filename) {
      std::string path = filename;
      DirUtil_NormalizePath(path);
      return ReadFile(ctx, path);
    }
    const char* colon = std::strchr(filename, ':');
    if (colon && colon - filename >= 2 && colon[1] != '/' && colon[1] != '\\') {
      bool all_name = true;
      for (const char* p = filename; p < colon; ++p) all_name = all_name && IsNameChar(*p);
      if (all_name) {
        size_t len = static_cast<size_t>(colon - filename);
        if (len >= kEnvNameMax) {
          Error(ctx, "Environment variable name is too long:\n%.80s", colon);
          return -1;
        }
        std::string var(filename, len);
        std::optional<std::string> list = Cfg_GetEnvironmentValue(var.c_str());
        if (!list || list->empty()) {
          Error(ctx, "Environment variable not defined:\n%s", var.c_str());
          return -1;
        }
        const char* rest = colon + 1;
        size_t start = 0;
        while (start <= list->size()) {
          size_t semi = list->find(';', start);
          if (semi == std::string::npos) semi = list->size();
          std::string dir = list->substr(start, semi - start);
          start = semi + 1;
          if (dir.empty()) continue;
          std::string candidate = dir + "/" + rest;
          DirUtil_NormalizePath(candidate);
          if (DirUtil_FileExists(candidate.c_str())) return OpenName(ctx, candidate.c_str());
        }
      }
    }
    return OpenName(ctx, filename);
  }

  static void Close(pload* ctx) {
    CheckCtx(ctx);
    delete[] ctx->Text;
    ctx->Text = nullptr;
    ctx->Size = 0;
  }

  static int RefFont(pload* ctx, int32_t font_id, int* width, int* height) {
    CheckCtx(ctx);
    DlgRootAnchor& root = Doc().Root();
    if (font_id != 0) {
      DlgFontEntry* f = root.Fonts().FindFont(static_cast<uint32_t>(font_id));
      if (!f) {
        Error(ctx, "Reference font not found");
        return -1;
      }
      return root.SetUnits(f->CharWidth(), f->LineHeight()) ? 0 : -1;
    }
    int32_t w = width ? *width : root.UnitX();
    int32_t h = height ? *height : root.UnitY();
    return root.SetUnits(w, h) ? 0 : -1;
  }

  static int TextLine(pload* ctx, const char* text, int blank) {
    CheckCtx(ctx);
    DlgPluginWork& work = Work();
    DlgKeptLines& kept = work.Doc().Root().Kept();
    bool same_line = kept.tail && kept.tail->position == ctx->Line;
    if (blank) {
      if (!same_line) {
        ++work.pending_blanks;
      }
      return 0;
    }
    if (!text) text = "";
    if (same_line) {
      kept.tail->AppendText(text);
      Diag_Trace('P', 3, "TextLine %d (chg) [%s]", ctx->Line, text);
    } else {
      uint32_t flags = 0;
      if (work.last_was_text) flags |= KEPT_CONTINUES;
      if (ctx->Nesting != 0) flags |= KEPT_INSIDE;
      for (int i = 0; i < work.pending_blanks; ++i) Diag_Trace('P', 3, "TextLine %d (add) []", ctx->Line);
      new DlgKeptLine(&kept, text, work.pending_blanks, ctx->Line, flags);
      Diag_Trace('P', 3, "TextLine %d (add) [%s]", ctx->Line, text);
    }
    work.last_was_text = true;
    work.pending_blanks = 0;
    return 0;
  }

  static obj_hndl BeginObject(pload* ctx, obj_create* info) {
    CheckCtx(ctx);
    SYS_ASSERT(info);
    if (!info->path) SYS_FAIL("info->path");
    CDlgEditDoc& doc = Doc();
    const char* name = info->name ? info->name : "";
    DlgObject* parent = static_cast<DlgObject*>(info->parent.data);
    DlgAnchor* anchor = nullptr;
    if (!parent) {
      anchor = new DlgAnchor(&doc.Root());
    } else {
      if (!parent->IsContainer()) {
        Error(ctx, "Unable to create new object:\nParent object cannot contain child objects.\nPath=\"%.80s\"",
              info->path);
        return obj_hndl{nullptr};
      }
      anchor = parent->Anchor();
    }
    DlgObject* obj = nullptr;
    if (info->tmpl.data) {
      DlgObject* tmpl = static_cast<DlgObject*>(info->tmpl.data);
      obj = tmpl->Clone(anchor, parent, DLG_LINK_LAST_CHILD, name);
      // Made from a copy of a template's child, it is no copy itself (the
      // designer makes it so too): a save writes it as an object of its own.
      obj->ClearTemplateChild();
      tmpl->InstantiateChildren(anchor, obj);
      obj->SetTemplate(tmpl);
    } else if (info->clone.data) {
      DlgObject* cls = static_cast<DlgObject*>(info->clone.data);
      obj = cls->Clone(anchor, parent, DLG_LINK_LAST_CHILD, name);
      DlgPropList::CopyGeometryValues(cls->Props(), obj->Props());
    } else {
      if (info->flags & OBJ_CREATE_CONTAINER)
        obj = new DlgContainer(anchor, parent, DLG_LINK_LAST_CHILD, name);
      else
        obj = new DlgObject(anchor, parent, DLG_LINK_LAST_CHILD, name);
      obj->SetClassRec(info->cls);
      gui_info g{};
      g.wc = info->gui.wc;
      g.setws = info->gui.setws;
      g.setws_ex = info->gui.setws_ex;
      g.data = info->gui.data;
      g.setflags = info->gui.setflags;
      obj->SetGuiInfo(&g);
      obj->ResetGuiApplied();
    }
    if (ctx->IncludeDepth == 0) {
      obj->SetLines(ctx->Line, 0);
      Work().ResetKept();
    }
    TakeCreateFlags(obj, info, ctx->IncludeDepth != 0);
    if (ctx->IncludeDepth == 0)
      Diag_Trace('P', 3, "BeginObject \"%s\", line=%d", info->path, ctx->Line);
    else
      Diag_Trace('P', 3, "BeginObject \"%s\"", info->path);
    DlgPluginWork& work = Work();
    if (++work.progress > 100) work.progress = 10;
    work.Doc().Notify().ProgressSet(work.progress);
    ++ctx->Nesting;
    return DlgObject_Handle(obj);
  }

  static int EndObject(pload* ctx, const char* path) {
    CheckCtx(ctx);
    DlgObject* obj = Doc().FindObject(path);
    if (!obj) return -1;
    if (ctx->IncludeDepth == 0 && obj->FirstLine() > 0) {
      obj->SetLines(obj->FirstLine(), ctx->Line);
      Work().ResetKept();
      Diag_Trace('P', 3, "EndObject \"%s\", line=%d", path, ctx->Line);
    } else {
      Diag_Trace('P', 3, "EndObject \"%s\"", path);
    }
    // The nesting never goes below 0, also for a plug-in that ends an object
    // it did not begin (a class default it only reopened).
    if (ctx->Nesting > 0) --ctx->Nesting;
    return 0;
  }

  static obj_hndl FindChild(pload* ctx, const char* path, obj_hndl* parent) {
    CheckCtx(ctx);
    if (!path) return obj_hndl{nullptr};
    CDlgEditDoc& doc = Doc();
    if (!parent || !parent->data) return obj_hndl{doc.FindObject(path)};
    if (std::strchr(path, '.')) return obj_hndl{nullptr};
    auto* p = dynamic_cast<DlgContainer*>(static_cast<DlgObject*>(parent->data));
    return obj_hndl{p ? p->FirstChildNamed(path) : nullptr};
  }

  static void DropTemporary(pload* ctx) {
    CheckCtx(ctx);
    Doc().Root().CleanUp();
  }

  static classrec* GetClassRec(pload* ctx, obj_hndl obj) {
    CheckCtx(ctx);
    Doc();
    return const_cast<classrec*>(DlgObject_FromHandle(obj)->ClassRec());
  }

  static void SetClassRec(pload* ctx, obj_hndl obj, classrec* cls) {
    CheckCtx(ctx);
    Doc();
    if (!obj.data) SYS_FAIL("hndl.data");
    if (!cls) SYS_FAIL("classrec");
    DlgObject_FromHandle(obj)->SetClassRec(cls);
  }

  static int SetProp(pload* ctx, prop_set* info);

  static int FindPropDef(pload* ctx, obj_hndl obj, const char* name, prop_def* def) {
    CheckCtx(ctx);
    Doc();
    if (!obj.data || !name || !def) return 1;
    auto search = [&](DlgObject* o) -> bool {
      for (DlgPropValue* v = o->Props().Head(); v; v = v->next) {
        if ((v->Def().flags & PROP_F_DECLARED) && v->Def().name && o->Props().NamesEqual(v->Def().name, name)) {
          *def = v->Def();
          return true;
        }
      }
      return false;
    };
    DlgObject* o = DlgObject_FromHandle(obj);
    for (DlgObject* a = o; a; a = a->Parent())
      if (search(a)) return 0;
    if (o->ClassRec() && o->ClassRec()->name && o->RootAnchor()) {
      std::string cls = std::string("~") + o->ClassRec()->name;
      if (DlgObject* c = o->RootAnchor()->FindRootObject(cls.c_str()))
        if (search(c)) return 0;
    }
    return 1;
  }

  static int DefConst(pload* ctx, int32_t group, const char* name, prop_val* value, int32_t index, int redefine) {
    CheckCtx(ctx);
    if (!name || !value) return -1;
    DlgConstTable& table = Doc().Root().Consts();
    table.SetOptions(table.Options() | DLG_CONST_REDEFINE);
    DlgConstEntry* existing = table.FindConstByName(static_cast<uint32_t>(group), name);
    if (existing && existing->Group()->Id() != static_cast<uint32_t>(group)) existing = nullptr;
    DlgConstGroup* g = table.GetGroup(static_cast<uint32_t>(group));
    DlgConstEntry* e = table.Define(g, name, value, index, existing);
    if (!e) return -1;
    if (existing && redefine) e->SetMarks(e->Marks() | DLG_CONST_MARK_REDEFINED);
    if (ctx->IncludeDepth == 0) {
      e->SetLine(ctx->Line);
      Work().ResetKept();
    }
    return 0;
  }

  static int NamedValue(pload* ctx, int32_t group, const char* name, prop_val* value) {
    CheckCtx(ctx);
    if (!name || !value) return -1;
    DlgConstEntry* e = Doc().Root().Consts().FindConstByName(static_cast<uint32_t>(group), name);
    if (!e) return -1;
    e->GetValue(value);
    return static_cast<int>(e->Serial());
  }

  static int DefFont(pload* ctx, font_info* font, int temporary) {
    CheckCtx(ctx);
    if (!font) return -1;
    // An empty description (a font statement none of whose variants was
    // chosen) stands for the system font rather than failing the load.
    if ((!font->text || !*font->text) && !font->hndl) {
      font_info system = *font;
      system.text = "SYSTEM_FONT";
      system.size = -1;
      system.style = 0;
      int rc = Doc().Root().Fonts().AddFont(&system, temporary != 0) ? 0 : -1;
      if (rc == 0) *font = system;
      return rc;
    }
    return Doc().Root().Fonts().AddFont(font, temporary != 0) ? 0 : -1;
  }
};

namespace {

// Sets or clears an object flag through its setter when the property set
// gives its value.
void SetFlagFrom(DlgObject* obj, const int* value, void (DlgObject::*setter)(bool)) {
  if (value) (obj->*setter)(*value != 0);
}

// The raster of a container, from the set's reference font or its own
// raster values; false when refused (the load has the message).
bool SetRaster(pload* ctx, CDlgEditDoc& doc, DlgObject* obj, const prop_set* info, bool* changed) {
  int* raster_x = info->rasterX;
  int* raster_y = info->rasterY;
  int font_w = 0, font_h = 0;
  if (info->font != 0) {
    DlgFontEntry* f = doc.Root().Fonts().FindFont(static_cast<uint32_t>(info->font));
    if (!f) {
      DlgReader::Error(ctx, "Reference font not found");
      return false;
    }
    font_w = f->CharWidth();
    font_h = f->LineHeight();
    raster_x = &font_w;
    raster_y = &font_h;
  }
  if (!raster_x && !raster_y) return true;
  if (!obj->IsContainer()) {
    DlgReader::Error(ctx, "Unable to set raster properties for a non-container object.\nPath=\"%.80s\"", info->path);
    return false;
  }
  obj->SetUnit(raster_x ? *raster_x : obj->GetUnitX(), raster_y ? *raster_y : obj->GetUnitY());
  *changed = true;
  return true;
}

// A negative size or a coordinate beyond what the model holds is refused.
bool CheckGeometry(pload* ctx, const DlgObject* obj, const prop_set* info) {
  if ((info->width && *info->width < 0) || (info->height && *info->height < 0)) {
    DlgReader::Error(ctx, "Unable to set negative object dimension.\nPath=\"%.80s\"", info->path);
    return false;
  }
  if (GeometryOutOfRange(obj, info)) {
    DlgReader::Error(ctx, "Object coordinate out of range.\nPath=\"%.80s\"", info->path);
    return false;
  }
  return true;
}

// An edit moves the object to the set's geometry: a right or bottom edge
// sets the size when the other edge is given or attached, else the place.
void MoveToGeometry(DlgObject* obj, const prop_set* info) {
  int32_t x, y, w, h;
  obj->GetGeometry(&x, &y, &w, &h);
  if (info->width) w = *info->width;
  if (info->height) h = *info->height;
  if (info->xleft) x = *info->xleft;
  if (info->ytop) y = *info->ytop;
  if (DlgObject* parent = obj->Parent()) {
    int32_t pw = obj->ToUnitX(parent->Rect().Width()), ph = obj->ToUnitY(parent->Rect().Height());
    if (info->xright) {
      if (info->xleft || (obj->Flags() & DLG_F_HATTACH_MASK) != 0)
        w = pw - *info->xright - x;
      else
        x = pw - *info->xright - w;
    }
    if (info->ybottom) {
      if (info->ytop || (obj->Flags() & DLG_F_VATTACH_MASK) != 0)
        h = ph - *info->ybottom - y;
      else
        y = ph - *info->ybottom - h;
    }
  }
  obj->SetGeometry(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
}

// The geometry values of the set: a load keeps them as properties (a class
// default object gives up the rectangle it took), an edit moves the object.
// True when the object changed.
bool SetGeometryValues(DlgObject* obj, const prop_set* info, bool loading) {
  if (!info->xleft && !info->ytop && !info->xright && !info->ybottom && !info->width && !info->height) return false;
  if (loading) {
    if (obj->HasFlag(DLG_F_CLASS_DEFAULT)) obj->ResetGeometryTaken();
    return false;
  }
  MoveToGeometry(obj, info);
  return true;
}

// An attachment value: negative attaches the far edge, 0 both edges,
// positive the near edge. True when the object changed.
bool SetAttachments(DlgObject* obj, const prop_set* info) {
  bool changed = false;
  if (info->hattach) {
    uint32_t v =
        *info->hattach < 0 ? DLG_F_HATTACH_RIGHT : (*info->hattach == 0 ? DLG_F_HATTACH_BOTH : DLG_F_HATTACH_LEFT);
    obj->SetHAttach(v);
    changed = true;
  }
  if (info->vattach) {
    uint32_t v =
        *info->vattach < 0 ? DLG_F_VATTACH_BOTTOM : (*info->vattach == 0 ? DLG_F_VATTACH_BOTH : DLG_F_VATTACH_TOP);
    obj->SetVAttach(v);
    changed = true;
  }
  return changed;
}

// The object's text. A width the object does not hold is the text's: in an
// edit it follows the text (and, equal to the default, is not written).
void SetTextValue(DlgObject* obj, const char* text, bool loading) {
  obj->SetText(text);
  if (loading || obj->Props().FindNative(PROP_NATIVE_WIDTH, true)) return;
  int32_t x, y, w, h;
  obj->GetGeometry(&x, &y, &w, &h);
  obj->SetGeometry(x, y, std::max(1, obj->SizeToUnitX(obj->DefaultWidth())), h);
}

// A load's reclass: the object takes the place of another object of its
// class, which goes (a root with its anchor); false when the classes differ.
bool Reclass(pload* ctx, DlgObject* obj, const prop_set* info) {
  if (!Doc().IsLoading()) SYS_FAIL("CDlgEditDoc::IsLoading");
  DlgObject* other = DlgObject_FromHandle(info->reclass);
  if (other->ClassRec() != obj->ClassRec()) {
    DlgReader::Error(ctx, "Unable to change object class\nfrom %s to %s.\nPath=\"%.80s\"", other->ClassName(),
                     obj->ClassName(), info->path);
    return false;
  }
  if (other == obj) return true;
  if (!other->Parent() && other->Anchor() && other->Anchor()->RootObject() == other)
    delete other->Anchor();  // a root goes with its anchor
  else
    delete other;
  return true;
}

void TraceStoredValue(const pload* ctx, const prop_set* info, int32_t serial) {
  if (!Diag_TraceEnabled('P', 3)) return;
  std::string v = info->val->type == VAL_TEXT
                      ? "\"" + std::string(info->val->data.text ? info->val->data.text : "") + "\""
                      : (info->val->type == VAL_INT ? std::to_string(info->val->data.num) : "<unknown>");
  std::string chdl = serial >= 0 ? ", chdl=" + std::to_string(serial) : "";
  Diag_Trace('P', 3, "Property \"%s\" val=%s%s, line=%d", info->def->name ? info->def->name : "", v.c_str(),
             chdl.c_str(), ctx->Line);
}

// The set's value of a definition goes to the typed store; the object's
// GUI information is to be applied again. False when refused.
bool StoreDefinedValue(pload* ctx, CDlgEditDoc& doc, DlgObject* obj, const prop_set* info) {
  int32_t serial = info->index ? *info->index : -1;
  if (!doc.StoreValue(obj, info->def, info->val, serial, ctx)) {
    DlgReader::Error(ctx, "Property data type mismatch:\nPath=\"%.80s\"", info->path);
    return false;
  }
  obj->ResetGuiApplied();
  TraceStoredValue(ctx, info, serial);
  return true;
}

}  // namespace

int DlgReader::SetProp(pload* ctx, prop_set* info) {
  CheckCtx(ctx);
  SYS_ASSERT(info);
  if (!info->obj.data) SYS_FAIL("info->obj.data");
  if (!info->path) SYS_FAIL("info->path");
  CDlgEditDoc& doc = Doc();
  DlgObject* obj = DlgObject_FromHandle(info->obj);
  const bool loading = doc.IsLoading();
  bool changed = false;
  if (!SetRaster(ctx, doc, obj, info, &changed)) return -1;
  SetFlagFrom(obj, info->flag27, &DlgObject::SetPosUnits);
  SetFlagFrom(obj, info->flag28, &DlgObject::SetSizeUnits);
  if (!CheckGeometry(ctx, obj, info)) return -1;
  if (SetGeometryValues(obj, info, loading)) changed = true;
  if (SetAttachments(obj, info)) changed = true;
  if (info->name && obj->SetName(info->name)) changed = true;
  if (info->text) {
    SetTextValue(obj, info->text, loading);
    changed = true;
  }
  if (info->visible) {
    SetFlagFrom(obj, info->visible, &DlgObject::SetShown);
    changed = true;
  }
  if (info->reclass.data && !Reclass(ctx, obj, info)) return -1;
  if (info->def && info->val && info->def->native != PROP_NATIVE_RECLASS) {
    if (!StoreDefinedValue(ctx, doc, obj, info)) return -1;
    changed = true;
  }
  if (!loading && changed) {
    doc.SetModifiedFlag(true);
    doc.Notify().UpdateViews(&doc);
  }
  return 0;
}

void CDlgEditDoc::InitReader(pload* ctx) {
  *ctx = pload{};
  ctx->Open = &DlgGuarded<&DlgReader::Open>::Call;
  ctx->Close = &DlgGuarded<&DlgReader::Close>::Call;
  ctx->Error = &DlgReader::Error;
  ctx->RefFont = &DlgGuarded<&DlgReader::RefFont>::Call;
  ctx->TextLine = &DlgGuarded<&DlgReader::TextLine>::Call;
  ctx->BeginObject = &DlgGuarded<&DlgReader::BeginObject>::Call;
  ctx->EndObject = &DlgGuarded<&DlgReader::EndObject>::Call;
  ctx->FindChild = &DlgGuarded<&DlgReader::FindChild>::Call;
  ctx->DropTemporary = &DlgGuarded<&DlgReader::DropTemporary>::Call;
  ctx->GetClassRec = &DlgGuarded<&DlgReader::GetClassRec>::Call;
  ctx->SetClassRec = &DlgGuarded<&DlgReader::SetClassRec>::Call;
  ctx->SetProp = &DlgGuarded<&DlgReader::SetProp>::Call;
  ctx->FindPropDef = &DlgGuarded<&DlgReader::FindPropDef>::Call;
  ctx->DefConst = &DlgGuarded<&DlgReader::DefConst>::Call;
  ctx->NamedValue = &DlgGuarded<&DlgReader::NamedValue>::Call;
  ctx->DefFont = &DlgGuarded<&DlgReader::DefFont>::Call;
}
