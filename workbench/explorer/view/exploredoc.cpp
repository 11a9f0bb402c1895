/*
 * Holds the explore windows' documents and the object that owns them. A CExploreDoc keeps one
 * window's folder, mode and the names taken from the list, and DocAction turns the file-name field
 * into steps decided by Explore_DocAction, which RunAction carries out in order. ExplorerWindows
 * makes every document through a template whose factory reads next_mode_, next_attached_ and
 * next_plugin_, so OpenWindow sets them just before OpenDocument and resets them after. DoSaveAs
 * opens the Save As window, disables the attached document's frames and blocks in a nested wait
 * that Finish ends through SaveAsFinished, handing the result back through SetResultTarget's
 * pointers.
 */
#include "workbench/explorer/view/exploredoc.h"

#include <sys/stat.h>

#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMenu>

#include "platform/dirpath.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/explorer/view/driveview.h"
#include "workbench/explorer/view/exploreframe.h"
#include "workbench/explorer/view/explorerows.h"
#include "workbench/explorer/view/fileview.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwdoctemplate.h"
#include "workbench/framework/fwmainframe.h"
#include "workbench/framework/fwnestedwait.h"
#include "workbench/framework/fwwindows.h"
#include "workbench/files/dirutil.h"
#include "workbench/shell/controls/filecombos.h"
#include "workbench/shell/appneighbours.h"

namespace {

// The explore windows' resource: their kind, their rows' kind.

constexpr const char* kAlreadySaving =
    "You have already opened a \"Save As\" window.\nPlease close it first before trying another \"Save As\".";

// Shows a box over the shell's owner window and returns its answer, which callers compare with
// SHELL_IDYES.
int Ask(const char* caption, const std::string& text, unsigned style) {
  return Shell_Sink().message_box(Shell_OwnerWindow(), caption, text.c_str(), style);
}

// What is typed into File Open's menu: the digits of its windows stay the
// menu's, any other text closes it and is kept for a new window's field.
class MenuTyping : public QObject {
 public:
  // `windows` is the number of window items in the menu, so only the digits 1 to `windows` stay
  // the menu's.
  MenuTyping(QMenu* menu, int windows) : menu_(menu), windows_(windows) {}
  // FileOpen keeps this object on its stack, so the application-wide filter must go with it.
  ~MenuTyping() override { StopHolding(); }
  MenuTyping(const MenuTyping&) = delete;
  MenuTyping& operator=(const MenuTyping&) = delete;
  const QString& Typed() const { return typed_; }
  // Hands the keys held since typing began to `to` (the new window's
  // field), in the order they came; none is lost to the window that had
  // the focus while the new one was being made.
  void GiveHeldKeys(QWidget* to) {
    // Stops holding first: the presses sent below pass through the application's filters too and
    // would otherwise be held again.
    StopHolding();
    std::vector<HeldKey> keys;
    // The swap empties held_, so a second call sends nothing.
    keys.swap(held_);
    // Without a field the held keys are dropped.
    if (to == nullptr) return;
    for (const HeldKey& k : keys) {
      // Only presses are replayed; Hold swallowed the releases.
      QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
      QCoreApplication::sendEvent(to, &press);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Once holding, every event of the application comes through here, not only the menu's.
    if (holding_) return Hold(event);
    if (watched != menu_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Empty or non-printing text and Ctrl or Alt chords go to the menu unchanged, so arrows, Enter
    // and Escape still work.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    const int digit = text.at(0).digitValue();
    // With 3 windows, a first "2" stays the menu's and picks window 2; "4", "0", or a "2" typed
    // after a letter starts the typed text instead.
    if (typed_.isEmpty() && text.size() == 1 && digit >= 1 && digit <= windows_) return false;
    typed_ += text;
    // What is typed from now on is the new window's, whatever has the
    // focus until it is there.
    holding_ = true;
    // Installed on the application, the filter sees keys sent to any object while the new window
    // is built.
    QCoreApplication::instance()->installEventFilter(this);
    // Closing the menu makes its exec return in FileOpen; returning true keeps this key from the
    // menu.
    menu_->close();
    return true;
  }

 private:
  struct HeldKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  bool Hold(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // A box the new window asks while it is made (a server that does not
    // answer) takes its keys itself.
    if (QApplication::activeModalWidget() != nullptr) return false;
    // Releases are swallowed but not kept.
    if (event->type() == QEvent::KeyRelease) return true;
    const auto* key = static_cast<QKeyEvent*>(event);
    held_.push_back({key->key(), key->modifiers(), key->text()});
    return true;
  }
  void StopHolding() {
    // The guard lets both the destructor and GiveHeldKeys call this without removing the filter
    // twice.
    if (!holding_) return;
    holding_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
  }

  QMenu* menu_;
  int windows_;
  QString typed_;
  bool holding_ = false;
  std::vector<HeldKey> held_;
};

// A name shown in the file-name field: in quotes when it holds blanks.
QString FieldName(const std::string& name) {
  // "my file.c" is shown in quotes; "a.c" is not. A tab also brings the quotes.
  const QString shown = Explore_DisplayName(name);
  return name.find_first_of(" \t") == std::string::npos ? shown : "\"" + shown + "\"";
}

// The folder and the name of a proposed path.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  // A path without "/" is all name: "a.c" gives folder "" and name "a.c".
  if (path.find('/') == std::string::npos) {
    folder->clear();
    *name = path;
    return;
  }
  *folder = DirUtil_GetDir(path);
  *name = DirUtil_GetName(path);
}

}  // namespace

// ------------------------------------------------------------ document

CExploreDoc::CExploreDoc(ExplorerWindows& windows, ExploreMode mode, SaveAsDocument* attached,
                         std::optional<SaveAsPlugin> plugin)
    : windows_(windows), mode_(mode), attached_(attached), plugin_(std::move(plugin)) {}

CExploreDoc::~CExploreDoc() = default;

bool CExploreDoc::OnNewDocument() {
  UpdateTitle("");
  return true;
}

int CExploreDoc::DoSaveAs(SaveAsDocument* doc, const std::string& path, const SaveAsPlugin* plugin) {
  return Shell_Neighbours().explorer->DoSaveAs(doc, path, plugin);
}

// The first child frame that is a CExploreFrame, or nullptr when there is none.
CExploreFrame* CExploreDoc::Frame() const {
  for (FwChildFrame* frame : Frames())
    if (auto* f = dynamic_cast<CExploreFrame*>(frame)) return f;
  return nullptr;
}

// Views are searched by type; a document without a drive view is reported through
// Sys_AssertFailed.
CDriveView* CExploreDoc::GetDriveView() const {
  for (FwView* view : Views())
    if (auto* v = dynamic_cast<CDriveView*>(view)) return v;
  Sys_AssertFailed("!\"CExploreDoc::GetDriveView() CDriveView not attached\"", __FILE__, __LINE__);
}

CFileView* CExploreDoc::GetFileView() const {
  for (FwView* view : Views())
    if (auto* v = dynamic_cast<CFileView*>(view)) return v;
  Sys_AssertFailed("!\"CExploreDoc::GetFileView() CFileView not attached\"", __FILE__, __LINE__);
}

void CExploreDoc::SetCurrentPath(const std::string& path) {
  // The path is stored before the views are told, so a view that reads CurrentPath during the
  // update sees the new folder.
  path_ = path;
  UpdateTitle(path);
  UpdateAllViews(nullptr, FwUpdateKind::FolderChanged);
}

void CExploreDoc::FilterChanged() { UpdateAllViews(nullptr, FwUpdateKind::FilterChanged); }

void CExploreDoc::UpdateTitle(const std::string& text) {
  std::string title;
  switch (mode_) {
    case ExploreMode::open: title = "Open"; break;
    case ExploreMode::save_as:
      // A Save As window always needs its attached document for the title.
      SYS_ASSERT(attached_ && "pAttachedDoc");
      title = "Save " + attached_->SaveAsTitle();
      break;
  }
  // In open mode, "/home" gives "Open [/home]" and "" leaves just "Open".
  if (!text.empty()) title += " [" + text + "]";
  SetTitle(title);
  UpdateFrameTitles();
}

void CExploreDoc::SetNamesFromList(const std::vector<std::string>& names) {
  CExploreFrame* frame = Frame();
  if (frame == nullptr || frame->BottomBar() == nullptr) return;
  QStringList shown;
  for (const std::string& name : names) shown << FieldName(name);
  QLineEdit* field = frame->BottomBar()->GetWndFileName();
  field->setText(shown.join(' '));
  // list_field_ is taken after setText, so it is the text the field really holds; ActionInput
  // passes the names on only while the field still equals it.
  list_names_ = names;
  list_field_ = field->text();
}

struct CExploreDoc::OpenChoice {
  CfgFileMode mode = CfgFileMode_Auto;
  bool read_only = false;
};

// The callbacks ask the tree, the file system and the program lazily, while the decision runs
// inside DocAction.
ExploreActionInput CExploreDoc::ActionInput(const QString& field, CDriveView* tree) const {
  ExploreActionInput input;
  input.mode = mode_;
  input.field = field.toStdString();
  // Once the user edits the field, the list's names are dropped and the field text is decided
  // alone.
  if (field == list_field_) input.names = list_names_;
  input.folder = path_;
  input.is_subfolder = [tree](const std::string& name) { return tree->IsFolder(name, false); };
  input.is_folder = [](const std::string& path) {
    struct stat st;
    // A path counts as a folder only when DirUtil_SkipServerPrefix gives nullptr and stat reports
    // a directory.
    return DirUtil_SkipServerPrefix(path.c_str()) == nullptr && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  input.file_seen = [](const std::string& path) { return DirUtil_FileSeen(path.c_str()); };
  input.is_open = [](const std::string& path) { return Shell_Neighbours().program->IsOpen(path.c_str()); };
  return input;
}

CExploreDoc::OpenChoice CExploreDoc::TakeOpenChoice(CExploreFrame* frame, ExploreActionInput* input) const {
  OpenChoice choice;
  CFileOpenAsCB* open_as = frame->TopBar() != nullptr ? frame->TopBar()->OpenAs() : nullptr;
  if (open_as != nullptr) {
    choice.mode = open_as->GetMode();
    // The field is copied, so the call's pointer argument cannot change input->field.
    std::string probe = input->field;
    DesignerFileType type;
    if (open_as->GetPluginFileType(&probe, &type, false) >= 0 && !type.extension.empty())
      input->default_extension = type.extension;
  }
  // Only in Auto mode does the decision test paths against the plug-ins' file types.
  if (choice.mode == CfgFileMode_Auto)
    input->plugin_type = [](const std::string& path) {
      DesignerFileType type;
      return CFileOpenAsCB::FindPluginFileType(path, &type) >= 0;
    };
  if (frame->TopBar() != nullptr && frame->TopBar()->ReadOnly() != nullptr)
    choice.read_only = frame->TopBar()->ReadOnly()->isChecked();
  // Example: an Auto choice with a binary NewFileMode in the configuration marks the program
  // binary.
  input->binary_program =
      Cfg_IsBinaryFileMode(choice.mode) ||
      (choice.mode == CfgFileMode_Auto && Cfg_IsBinaryFileMode(windows_.Config().General.NewFileMode));
  return choice;
}

void CExploreDoc::TakeSaveFormat(CExploreFrame* frame, ExploreActionInput* input) {
  if (CFileSaveAsCB* format = frame->TopBar() != nullptr ? frame->TopBar()->SaveAs() : nullptr) {
    // A plug-in format never counts as a binary program.
    input->binary_program = !format->HasPlugin() && Cfg_IsBinaryFileMode(format->GetMode());
    // The name asked about before it is replaced is the one the chosen
    // format writes.
    attached_->SetSaveAsFormat(format->HasPlugin() ? format->GetPluginFileType() : format->GetMode());
  }
  // save_name depends on the format just set on attached_, so it is installed after it.
  input->save_name = [this](const std::string& path) { return attached_->SaveAsName(path); };
}

bool CExploreDoc::RunAction(const ExploreAction& action, const OpenChoice& choice, CDriveView* tree, QLineEdit* field) {
  switch (action.step) {
    case ExploreStep::none: break;
    case ExploreStep::up: tree->Up(); break;
    // The field is cleared only when the folder was found; a failed navigation reports and keeps
    // the text.
    case ExploreStep::navigate:
      if (tree->SelectPath(action.path, true)) field->clear();
      break;
    case ExploreStep::refuse: Ask("Save As", action.message, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION); break;
    // Only the save step can close the window, so only it can return true.
    case ExploreStep::save: return SaveAs(action.path, action.message);
    case ExploreStep::activate:
    case ExploreStep::open:
      // The folder of the opened file is remembered before the request; NewExplorer starts the
      // next window there.
      windows_.Explore().SetOpenDirectory(action.path.c_str(), true);
      Shell_Neighbours().program->OpenRequest(action.path.c_str(), choice.mode, choice.read_only, false);
      break;
    case ExploreStep::create:
      // Any answer but Yes skips this step and the following steps still run.
      if (Ask("Open", action.message, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION) != SHELL_IDYES) break;
      windows_.Explore().SetOpenDirectory(action.path.c_str(), true);
      // A dialog file is made by its plug-in in the designer; program
      // documents know no plug-in file mode.
      if (action.dialog)
        Shell_Neighbours().designer->NewDocumentAt(action.path.c_str(), choice.read_only);
      else
        Shell_Neighbours().program->OpenRequest(action.path.c_str(), choice.mode, choice.read_only, true);
      break;
  }
  return false;
}

void CExploreDoc::DocAction() {
  CExploreFrame* frame = Frame();
  if (frame == nullptr || frame->BottomBar() == nullptr) return;
  QLineEdit* field = frame->BottomBar()->GetWndFileName();
  // An empty field only beeps; no decision is made.
  if (field->text().isEmpty()) {
    Shell_Sink().beep(SHELL_MB_ICONEXCLAMATION);
    return;
  }
  CDriveView* tree = GetDriveView();
  ExploreActionInput input = ActionInput(field->text(), tree);
  OpenChoice choice;
  switch (mode_) {
    case ExploreMode::open: choice = TakeOpenChoice(frame, &input); break;
    case ExploreMode::save_as: TakeSaveFormat(frame, &input); break;
    default: Sys_AssertFailed("!\"CExploreDoc::DocAction() invalid ExploreMode\"", __FILE__, __LINE__);
  }
  for (const ExploreAction& action : Explore_DocAction(input))
    if (RunAction(action, choice, tree, field)) return;  // the window is closing
}

bool CExploreDoc::SaveAs(const std::string& path, const std::string& question) {
  SYS_ASSERT(attached_ && "pAttachedDoc");
  CExploreFrame* frame = Frame();
  // The format is applied again, so the file written matches the combo's current choice.
  if (CFileSaveAsCB* format = frame != nullptr && frame->TopBar() != nullptr ? frame->TopBar()->SaveAs() : nullptr)
    attached_->SetSaveAsFormat(format->HasPlugin() ? format->GetPluginFileType() : format->GetMode());
  // The question defaults to No; a refusal or a failed SaveAsPath keeps the window open and
  // result_ at 0.
  if (!question.empty() &&
      Ask("Save As", question, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2) != SHELL_IDYES)
    return false;
  if (!attached_->SaveAsPath(path)) return false;
  windows_.AddRecentFile(path);
  // 1 is the result handed over by Finish when the save succeeded.
  result_ = 1;
  if (frame != nullptr) frame->close();
  return true;
}

void CExploreDoc::Finish() {
  // finished_ makes a second call do nothing, so the result and the re-enabling happen once.
  if (finished_) return;
  finished_ = true;
  if (result_target_ != nullptr) *result_target_ = result_;
  if (mode_ == ExploreMode::save_as && attached_ != nullptr)
    if (FwDocument* doc = attached_->SaveAsFrames()) {
      const std::vector<FwChildFrame*> frames = doc->Frames();
      // Undoes DoSaveAs's disabling of the attached document's frames, then raises and activates
      // the first of them.
      for (FwChildFrame* f : frames) f->setEnabled(true);
      if (!frames.empty() && frames.front()->mdiArea() != nullptr) {
        frames.front()->raise();
        frames.front()->mdiArea()->setActiveSubWindow(frames.front());
      }
    }
  // DoSaveAs passes a false flag, so the toggle makes it true and tells DoSaveAs the window ended
  // normally.
  if (done_ != nullptr) *done_ = !*done_;
  // Ends DoSaveAs's nested wait when this is the current Save As window.
  windows_.SaveAsFinished(this);
}

// ------------------------------------------------------------ the window kind

ExplorerWindows::ExplorerWindows(CfgExplore& explore, CfgSettings& config, CfgMruFiles* mru)
    : explore_(explore), config_(config), mru_(mru) {}

ExplorerWindows::~ExplorerWindows() {
  // The application's table, when the windows go before the application.
  if (FwApp* app = Fw_App(); app != nullptr && Shell_Neighbours(*app).explorer == this)
    Shell_Neighbours(*app).explorer = previous_;
  // The frames are deleted before the template that tracks their documents.
  for (CExploreDoc* doc : Documents())
    for (FwChildFrame* frame : doc->Frames()) delete frame;
  template_.reset();
}

FwDocTemplate* ExplorerWindows::Template() {
  // The template is made on first use; its document factory reads next_mode_, next_attached_ and
  // next_plugin_ when OpenDocument runs.
  if (!template_)
    template_ = std::make_unique<FwDocTemplate>(
        IDR_EXPLORETYPE,
        [this] { return std::make_unique<CExploreDoc>(*this, next_mode_, next_attached_, next_plugin_); },
        [this](FwDocument* doc) -> FwChildFrame* {
          return new CExploreFrame(static_cast<CExploreDoc*>(doc), &config_.WindowPositions);
        },
        [](FwDocument* doc, QWidget* parent) -> FwView* { return new CDriveView(doc, parent); });
  return template_.get();
}

std::vector<CExploreDoc*> ExplorerWindows::Documents() const {
  std::vector<CExploreDoc*> out;
  // Empty before the template exists.
  if (template_)
    for (FwDocument* d : template_->Documents())
      if (auto* e = dynamic_cast<CExploreDoc*>(d)) out.push_back(e);
  return out;
}

int ExplorerWindows::Count() const { return static_cast<int>(Documents().size()); }

CExploreDoc* ExplorerWindows::OpenWindow(ExploreMode mode, SaveAsDocument* attached, const SaveAsPlugin* plugin) {
  next_mode_ = mode;
  next_attached_ = attached;
  next_plugin_ = plugin != nullptr ? std::optional<SaveAsPlugin>(*plugin) : std::nullopt;
  FwDocument* doc = Template()->OpenDocument(nullptr);
  // Reset, so any other document the template makes is a plain Open window.
  next_mode_ = ExploreMode::open;
  next_attached_ = nullptr;
  next_plugin_.reset();
  return dynamic_cast<CExploreDoc*>(doc);
}

void ExplorerWindows::NewExplorer() {
  // Opened from a dialog document, the window lists that plug-in's files.
  std::string active;
  // The active document's path, or its title when it has no path, picks the filter's plug-in.
  if (FwApp* app = Fw_App(); app != nullptr && app->MainFrame() != nullptr)
    if (FwChildFrame* child = app->MainFrame()->ActiveChild(); child != nullptr && child->Document() != nullptr)
      active = child->Document()->PathName().empty() ? child->Document()->Title() : child->Document()->PathName();
  CExploreDoc* doc = OpenWindow(ExploreMode::open, nullptr, nullptr);
  if (doc == nullptr) return;
  // The folder files were last opened from: the window's title names it.
  if (!explore_.OpenDirectory.empty()) doc->GetDriveView()->SelectPath(explore_.OpenDirectory, false);
  if (CExploreFrame* frame = doc->Frame()) {
    if (!active.empty() && frame->TopBar() != nullptr) frame->TopBar()->Filter()->SelectPluginOf(active);
    frame->show();
    frame->KeepInsideArea();
    if (frame->mdiArea() != nullptr) frame->mdiArea()->setActiveSubWindow(frame);
    if (frame->BottomBar() != nullptr) frame->BottomBar()->GetWndFileName()->setFocus();
  }
  // The title is set after the selection so that it names the selected folder.
  doc->UpdateTitle(doc->CurrentPath());
}

void ExplorerWindows::Activate(int index) {
  const std::vector<CExploreDoc*> docs = Documents();
  // An index outside the open windows is ignored.
  if (index < 0 || index >= static_cast<int>(docs.size())) return;
  CExploreFrame* frame = docs[static_cast<size_t>(index)]->Frame();
  if (frame == nullptr) return;
  if (frame->isMinimized()) frame->showNormal();
  frame->raise();
  if (frame->mdiArea() != nullptr) frame->mdiArea()->setActiveSubWindow(frame);
}

std::vector<std::string> ExplorerWindows::FileOpenMenuTexts() const {
  std::vector<std::string> texts{"&Open New Explore Window"};
  const std::vector<CExploreDoc*> docs = Documents();
  // Windows beyond the range ID_EXPLORER_FIRST to ID_EXPLORER_LAST get no item; the first window
  // is "&1 " plus its title.
  for (size_t i = 0; i < docs.size() && ID_EXPLORER_FIRST + static_cast<int>(i) <= ID_EXPLORER_LAST; ++i)
    texts.push_back("&" + std::to_string(i + 1) + " " + docs[i]->Title());
  return texts;
}

void ExplorerWindows::FileOpen() {
  // With no window the menu is skipped and a new window opens at once.
  if (Count() == 0) {
    NewExplorer();
    return;
  }
  FwApp* app = Fw_App();
  if (app == nullptr) return;
  QMenu menu;
  const std::vector<std::string> texts = FileOpenMenuTexts();
  // The items only name their commands: the choice runs once the menu is
  // gone. A new window stands highlighted (Enter takes it), the digits
  // choose the windows, and anything else typed starts a new window with
  // what was typed: a name typed at once after Ctrl+O is the new window's,
  // not keys the menu swallowed (or took as its letters).
  auto add = [&menu](int id, const std::string& text) {
    QAction* action = menu.addAction(QString::fromStdString(text));
    action->setData(id);
    return action;
  };
  menu.setActiveAction(add(ID_NEW_EXPLORER, texts[0]));
  menu.addSeparator();
  // Item i of the texts gets the command ID_EXPLORER_FIRST + i - 1, so "&1" triggers
  // ID_EXPLORER_FIRST.
  for (size_t i = 1; i < texts.size(); ++i) add(ID_EXPLORER_FIRST + static_cast<int>(i) - 1, texts[i]);
  MenuTyping typing(&menu, static_cast<int>(texts.size()) - 1);
  menu.installEventFilter(&typing);
  QPoint at = QCursor::pos();
  if (FwMainFrame* main = app->MainFrame()) {
    const QRect area(main->mapToGlobal(QPoint(0, 0)), main->size());
    // The menu pops up at the cursor, or at the main frame's centre when the cursor is outside it.
    if (!area.contains(at)) at = area.center();
  }
  QAction* chosen = menu.exec(at);
  // Typed text wins over any chosen item.
  if (!typing.Typed().isEmpty()) {
    const int before = Count();
    app->Commands().Trigger(ID_NEW_EXPLORER);
    QLineEdit* field = nullptr;
    // A new window is the last document only if the count grew; otherwise the typed text and held
    // keys are dropped.
    if (Count() > before)
      if (CExploreFrame* frame = Documents().back()->Frame(); frame != nullptr && frame->BottomBar() != nullptr)
        field = frame->BottomBar()->GetWndFileName();
    // The first typed character goes in before the held keys, keeping the order in which they were
    // typed.
    if (field != nullptr) field->insert(typing.Typed());
    typing.GiveHeldKeys(field);
    return;
  }
  // chosen is nullptr when the menu was dismissed.
  if (chosen != nullptr) app->Commands().Trigger(chosen->data().toInt());
}

void ExplorerWindows::AddRecentFile(const std::string& path) {
  if (mru_ != nullptr) mru_->AddFile(path.c_str());
}

void ExplorerWindows::CloseSaveAs() {
  if (save_as_ != nullptr)
    if (CExploreFrame* frame = save_as_->Frame()) frame->close();
}

void ExplorerWindows::SaveAsFinished(CExploreDoc* doc) {
  // Only the current Save As window ends the wait.
  if (doc == save_as_ && wait_ != nullptr) wait_->Exit(0);
}

int ExplorerWindows::DoSaveAs(SaveAsDocument* doc, const std::string& path, const SaveAsPlugin* plugin) {
  SYS_ASSERT(doc && "pDoc");
  // Only one Save As at a time; a refusal or a window that was not made returns 0.
  if (save_as_ != nullptr) {
    Ask("Save As", kAlreadySaving, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
    return 0;
  }
  CExploreDoc* explore = OpenWindow(ExploreMode::save_as, doc, plugin);
  if (explore == nullptr) return 0;
  std::string folder, name;
  SplitPath(path, &folder, &name);
  // "/src/a.c" with /src found selects the folder, then a.c in the list and the field; when the
  // folder is not found only the name goes into the field.
  if (!folder.empty() && explore->GetDriveView()->SelectPath(folder, false)) {
    explore->GetFileView()->SelectName(name);
    if (!name.empty()) explore->SetNamesFromList({name});
  } else if (!name.empty()) {
    explore->SetNamesFromList({name});
  }
  // The document's own windows wait while its Save As is open.
  if (FwDocument* attached = doc->SaveAsFrames())
    for (FwChildFrame* f : attached->Frames()) f->setEnabled(false);
  explore->UpdateTitle(explore->CurrentPath());
  if (CExploreFrame* frame = explore->Frame()) {
    frame->show();
    frame->KeepInsideArea();
    if (frame->mdiArea() != nullptr) frame->mdiArea()->setActiveSubWindow(frame);
    if (frame->BottomBar() != nullptr) {
      // The proposed name is selected, so that a name typed replaces it.
      QLineEdit* field = frame->BottomBar()->GetWndFileName();
      field->setFocus();
      field->selectAll();
    }
  }

  // Set before the wait, so SaveAsOpen, CloseSaveAs and SaveAsFinished see this window while it
  // runs.
  save_as_ = explore;
  int result = 0;
  bool done = false;
  explore->SetResultTarget(&result, &done);
  FwNestedWait wait;
  wait_ = &wait;
  // Blocks in a nested loop until SaveAsFinished calls Exit.
  wait.Run();
  wait_ = nullptr;
  // done is still false when the wait ended without Finish.
  if (!done) {
    // The application is quitting: the window goes and the quit is passed on.
    explore->SetResultTarget(nullptr, nullptr);
    save_as_ = nullptr;
    if (CExploreFrame* frame = explore->Frame()) frame->close();
    QCoreApplication::quit();
    return 0;
  }
  save_as_ = nullptr;
  return result;
}

std::unique_ptr<ExplorerWindows> Explorer_Install(CfgExplore& explore, CfgSettings& config, CfgMruFiles* mru) {
  // One frame per explore document, tracked by the template; the frames
  // keep their own place.
  FwApp* app = Fw_App();
  SYS_ASSERT(app != nullptr);
  // The window kind is registered only once, however often this is called.
  if (app->Windows().Kind(IDR_EXPLORETYPE) == nullptr)
    app->Windows().Register(
        {IDR_EXPLORETYPE, ID_NONE, nullptr, FwKindScope::PerDocument, FwKindHost::MdiChild, nullptr},
        Explore_CommandRows(), Explore_PlaceRows());
  auto windows = std::make_unique<ExplorerWindows>(explore, config, mru);
  ShellNeighbours& neighbours = Shell_Neighbours(*app);
  // The previous neighbour is kept so the destructor can put it back.
  windows->previous_ = neighbours.explorer;
  neighbours.explorer = windows.get();
  return windows;
}
