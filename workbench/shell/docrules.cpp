#include "workbench/shell/docrules.h"

#include <algorithm>

#include "workbench/base/shellsink.h"

namespace {

int ask(const std::string& text, unsigned style) {
  return Shell_Sink().message_box(Shell_OwnerWindow(), Shell_AppName(), text.c_str(), style);
}

// Passes every box on to the sink in force while it lives, and notes
// whether one of them told the user something (a box with OK alone): a save
// that failed with a box of its own (the file layer's, naming the cause) has
// told the user already.
class ReportWatch : public ShellSink {
 public:
  ReportWatch() : next_(Shell_Sink()), restore_(Shell_SetSink(this)) {}
  ~ReportWatch() override { Shell_SetSink(restore_); }
  ReportWatch(const ReportWatch&) = delete;
  ReportWatch& operator=(const ReportWatch&) = delete;

  bool Reported() const { return reported_; }

  int message_box(void* owner, const char* caption, const char* text, unsigned style) override {
    if ((style & SHELL_MB_BUTTONS) == SHELL_MB_OK) reported_ = true;
    return next_.message_box(owner, caption, text, style);
  }
  void debug_output(const char* text) override { next_.debug_output(text); }
  bool open_text_file(const char* path) override { return next_.open_text_file(path); }
  void end_process(int code) override { next_.end_process(code); }
  void beep(unsigned kind) override { next_.beep(kind); }
  void wait_cursor(bool on) override { next_.wait_cursor(on); }

 private:
  ShellSink& next_;
  ShellSink* restore_;
  bool reported_ = false;
};

// A save that did not write everything says so, once: one the user stopped
// has said everything already, and so has one that showed its failure.
void show_failure(const std::string& reason) {
  if (!reason.empty()) ask(reason, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
}

}  // namespace

bool Doc_SaveModified(ShellDocument& doc, bool cancel_allowed) {
  if (!doc.DocModified()) return true;
  // Nothing of it can be written: it goes with its window, as it is.
  if (!doc.DocUnsavable().empty()) return true;
  const std::string question = "Save changes to " + doc.DocName() + "?";
  switch (ask(question, (cancel_allowed ? SHELL_MB_YESNOCANCEL : SHELL_MB_YESNO) | SHELL_MB_ICONQUESTION)) {
    case SHELL_IDYES: {
      std::string reason;
      bool reported = false;
      {
        ReportWatch watch;
        if (doc.DocSave(&reason)) return true;
        reported = watch.Reported();
      }
      if (!reported) show_failure(reason);
      return false;
    }
    // The changes are given up with the window; until it has gone (a close
    // stopped by Cancel or a failed save of another document on Exit) they
    // are still there, and the document still says it is modified.
    case SHELL_IDNO: return true;
    default: return false;
  }
}

bool Doc_SaveModifiedAll(const std::vector<ShellDocument*>& docs) {
  for (ShellDocument* doc : docs)
    if (doc != nullptr && !Doc_SaveModified(*doc)) return false;
  return true;
}

std::string Doc_SaveAll(const std::function<std::vector<ShellDocument*>()>& open) {
  std::string first;
  int failed = 0;
  for (ShellDocument* doc : open()) {
    const std::vector<ShellDocument*> now = open();
    if (std::find(now.begin(), now.end(), doc) == now.end() || !doc->DocModified()) continue;
    std::string reason;
    if (doc->DocSave(&reason)) continue;
    if (failed++ == 0) first = reason.empty() ? "\"" + doc->DocName() + "\" was not saved." : reason;
  }
  if (failed > 1) return std::to_string(failed) + " documents were not saved. " + first;
  return first;
}

bool Doc_ConfirmReplace(const std::string& path, DocReplace found) {
  switch (found) {
    case DocReplace::exists:
      return ask(path + DOC_ASK_REPLACE, SHELL_MB_YESNO | SHELL_MB_ICONQUESTION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
    case DocReplace::changed:
      // Who changed it is not known: another program, or this one through
      // another name of the file (a link).
      return ask("The file \"" + path +
                     "\" has been changed since it was read or saved here.\n\n"
                     "Do you want to overwrite it? The changes made to it since will be lost.",
                 SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
    case DocReplace::unknown:
      // The save never takes a version it cannot tell for the same.
      return ask("It cannot be told whether the file \"" + path +
                     "\" has been changed since it was read or saved here.\n\n"
                     "Do you want to overwrite it? Any changes made to it since will be lost.",
                 SHELL_MB_YESNO | SHELL_MB_ICONEXCLAMATION | SHELL_MB_DEFBUTTON2) == SHELL_IDYES;
    case DocReplace::unreachable: return false;
    case DocReplace::free: break;
  }
  return true;
}
