/*
 * Maps help ids and keywords to topic names and sends each request through AppHelp to one sink,
 * which by default is a DesktopHelp that spawns one viewer process per request. CallHelp is the
 * single gate. It drops a request when there is no base, while suppressed_ is set, or when it
 * repeats the last topic within a second. ShowHelp clears the suppression flag for one explicit
 * request and sets it again afterwards. From then on, framework WinHelp requests are dropped until
 * OnIdle clears the flag, and OnIdle also lets the sink reap viewers that have ended.
 */
#include "workbench/shell/apphelp.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "workbench/base/diag.h"
#include "workbench/base/shellsink.h"
#include "workbench/framework/fwcommandids.h"

// posix_spawnp is given this process's environment, so the viewer inherits the same variables.
extern char** environ;

namespace {

// A request for the topic shown last is left out for this long after it.
constexpr int64_t kRepeatGuardMs = 1000;

// One row of the lookup table: a help id and the topic name shown for it.
struct HelpTopic {
  unsigned long id;
  const char* topic;
};

// Searched in order, the first match wins: the "Colors" page shares its
// help id with the property grid, whose topic it shows.
const HelpTopic kHelpTopics[] = {
    {Fw_HelpIdOf(IDR_MAINFRAME), "HIDR_MAINFRAME"},
    {Fw_HelpIdOf(IDR_EDITTYPE), "HIDR_EDITTYPE"},
    {Fw_HelpIdOf(IDR_DLGEDITTYPE), "HIDR_DLGEDITTYPE"},
    {Fw_HelpIdOf(IDR_EXPLORETYPE), "HIDR_EXPLORETYPE"},
    {Fw_HelpIdOf(IDR_OUTPUTTYPE), "HIDR_OUTPUTTYPE"},
    {Fw_HelpIdOf(IDR_VARIABLETYPE), "HIDR_VARIABLETYPE"},
    {Fw_HelpIdOf(IDR_CALLSTACKTYPE), "HIDR_CALLSTACKTYPE"},
    {Fw_HelpIdOf(IDR_DLGPROPTYPE), "HIDR_DLGPROPTYPE"},
    {Fw_HelpIdOf(IDR_DLGPROPTYPE_OTHER), "HIDR_DLGPROPTYPE"},
    {Fw_HelpIdOf(IDR_DLGPALETTYPE), "HIDR_DLGPALETTYPE"},
    {Fw_HelpIdOf(IDD_ABOUTBOX), "HIDD_ABOUTBOX"},
    {Fw_HelpIdOf(IDD_PRINT_PAGE_SETUP), "HIDD_PRINT_PAGE_SETUP"},
    {Fw_HelpIdOf(IDD_FIND), "HIDD_FIND"},
    {Fw_HelpIdOf(IDD_REPLACE), "HIDD_REPLACE"},
    {Fw_HelpIdOf(IDD_PROP_GENERAL), "HIDD_PROP_GENERAL"},
    {Fw_HelpIdOf(IDD_PROP_SERVER), "HIDD_PROP_SERVER"},
    {Fw_HelpIdOf(IDD_PROP_DEBUG), "HIDD_PROP_DEBUG"},
    {Fw_HelpIdOf(IDD_PROP_EDIT), "HIDD_PROP_EDIT"},
    {Fw_HelpIdOf(IDD_PROP_COLORS), "HIDD_PROP_COLORS"},
    {Fw_HelpIdOf(IDD_PROP_FILE), "HIDD_PROP_FILE"},
    {Fw_HelpIdOf(IDD_PROP_FILE_OTHER), "HIDD_PROP_FILE"},
    {Fw_HelpIdOf(IDD_PROP_HELP), "HIDD_PROP_HELP"},
    {Fw_HelpIdOf(IDD_PROP_PROGRAM), "HIDD_PROP_PROGRAM"},
    {Fw_HelpIdOf(IDD_PROP_PASSWD), "HIDD_PROP_PASSWD"},
    {Fw_HelpIdOf(IDD_PROP_ENV), "HIDD_PROP_ENV"},
    {Fw_HelpIdOf(IDD_PROP_PLUGIN), "HIDD_PROP_PLUGIN"},
    {Fw_HelpIdOf(IDD_SERVER_SETUP), "HIDD_SERVER_SETUP"},
    {Fw_HelpIdOf(IDD_DEBUG_SESSION), "HIDD_DEBUG_SETUP"},
    {Fw_HelpIdOf(IDD_PASSWD_SETUP), "HIDD_PASSWD_SETUP"},
    {Fw_HelpIdOf(IDD_ENV_SETUP), "HIDD_ENV_SETUP"},
    {Fw_HelpIdOf(IDD_PLUGIN_INFO), "HIDD_PLUGIN_INFO"},
    {Fw_HelpIdOf(IDD_BREAKPOINTS), "HIDD_BREAKPOINTS"},
    {Fw_HelpIdOf(IDD_LINEDRAW), "HIDD_LINEDRAW"},
    {Fw_HelpIdOf(IDD_PASSWD_ENTER), "HIDD_PASSWD_ENTER"},
    {Fw_HelpIdOf(IDD_PASSWD_ADDTOLIST), "HIDD_PASSWD_ADDTOLIST"},
    {Fw_HelpIdOf(IDD_PASSWD_CHANGE), "HIDD_PASSWD_CHANGE"},
};

// The desktop viewer: the base address with "#" and the topic, opened by
// the desktop's URL handler (VARNICA_HELP_VIEWER names another program).
// A viewer that cannot be started is reported at once; one that ends with a
// failure is reported, and every one is reaped, at the next idle time.
class DesktopHelp : public HelpSink {
 public:
  // An unset or empty VARNICA_HELP_VIEWER falls back to xdg-open, which posix_spawnp looks up on
  // PATH. argv points into the local strings, and they live through the call. A spawn that fails
  // is reported at once with strerror. A spawn that succeeds is only recorded, and reap judges its
  // outcome later.
  void show(const std::string& base, const std::string& topic) override {
    std::string url = base + "#" + topic;
    const char* env = std::getenv("VARNICA_HELP_VIEWER");
    std::string viewer = env != nullptr && *env != '\0' ? env : "xdg-open";
    pid_t pid = 0;
    char* argv[] = {viewer.data(), url.data(), nullptr};
    const int err = posix_spawnp(&pid, viewer.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
      Report(viewer, url, std::strerror(err));
      return;
    }
    children_.push_back({pid, viewer, url});
  }

  // Each child is polled with WNOHANG, and 0 means it still runs, so it stays and the index moves
  // on. Any other result removes the child without advancing i, because the next child slides into
  // slot i. The entry is copied before the erase. A failed wait is dropped silently, and so is
  // exit code 0. Other exit codes are reported, and so is an end that is not a normal exit.
  void reap() override {
    for (size_t i = 0; i < children_.size();) {
      int status = 0;
      const pid_t done = waitpid(children_[i].pid, &status, WNOHANG);
      if (done == 0) {
        ++i;
        continue;
      }
      const Child child = children_[i];
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      if (done < 0) continue;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
      char why[64];
      if (WIFEXITED(status))
        std::snprintf(why, sizeof why, "it ended with exit code %d", WEXITSTATUS(status));
      else
        std::snprintf(why, sizeof why, "it ended with signal %d", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      Report(child.viewer, child.url, why);
    }
  }

 private:
  // A viewer that was started, with what it was asked to show, kept so a later report can name
  // both.
  struct Child {
    pid_t pid;
    std::string viewer, url;
  };

  // The message box is owned by the shell's owner window and is titled "Help".
  static void Report(const std::string& viewer, const std::string& url, const char* why) {
    const std::string text = "The help viewer \"" + viewer + "\" could not show\n" + url + "\n(" + why + ").";
    Shell_Sink().message_box(Shell_OwnerWindow(), "Help", text.c_str(), SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
  }

  std::vector<Child> children_;
};

}  // namespace

// Linear search in table order. An unknown id gives "TOPIC_NOT_FOUND", which CallHelp passes on
// like any other topic.
const char* Help_TopicForId(unsigned long help_id) {
  for (const auto& t : kHelpTopics)
    if (t.id == help_id) return t.topic;
  return "TOPIC_NOT_FOUND";
}

// A resource of zero or below means the main frame's help id.
unsigned long Help_IdForWindow(int resource) { return Fw_HelpIdOf(resource > 0 ? resource : IDR_MAINFRAME); }

// Example: "for each" becomes "Key__FOR_EACH", and "#if" becomes "Key__IF". The cast to unsigned
// char keeps toupper defined for bytes above 127.
std::string Help_KeywordTopic(const char* text) {
  std::string topic = "Key__";
  if (text == nullptr) return topic + "NULL";
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '#') continue;
    topic += *p == ' ' ? '_' : static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  }
  return topic;
}

// desktop_ is declared before sink_, so it is built first and sink_ can start out pointing at it.
AppHelp::AppHelp() : desktop_(std::make_unique<DesktopHelp>()), sink_(desktop_.get()) {}

AppHelp::~AppHelp() = default;

// The caller keeps ownership of any sink it sets. The desktop sink is never handed out, so a null
// return means the desktop sink was in force.
HelpSink* AppHelp::SetSink(HelpSink* sink) {
  HelpSink* previous = sink_;
  sink_ = sink ? sink : desktop_.get();
  return previous == desktop_.get() ? nullptr : previous;
}

// The now_ms >= last_tick_ check lets a clock that went backwards through. last_tick_ starts far
// in the past, so the first request always passes. Example: with the last showing at 5000, the
// same topic at 5999 is dropped and at 6000 it is shown. last_tick_ is set only after show
// returns.
bool AppHelp::CallHelp(const std::string& base, const std::string& topic, int64_t now_ms) {
  if (base.empty() || suppressed_) return false;
  if (topic == last_topic_ && now_ms >= last_tick_ && now_ms - last_tick_ < kRepeatGuardMs) return false;
  last_topic_ = topic;
  Diag_Trace('H', 3, "CYqApp::CallHelp(strTopic=\"%s\")", topic.c_str());
  sink_->show(base, topic);
  last_tick_ = now_ms;
  return true;
}

// The flag is set again even when nothing was shown, so framework requests stay blocked until
// OnIdle.
bool AppHelp::ShowHelp(const std::string& base, const std::string& topic, int64_t now_ms) {
  suppressed_ = false;
  bool shown = CallHelp(base, topic, now_ms);
  suppressed_ = true;
  return shown;
}

bool AppHelp::ShowKeywordHelp(const std::string& base, const char* text, int64_t now_ms) {
  return ShowHelp(base, Help_KeywordTopic(text), now_ms);
}

// Commands 1 and 8 treat data as a help id. Any other command, such as HELP_CONTENTS (3), shows
// "CONTENTS". Suppression is left as it is, so these requests can be dropped.
bool AppHelp::WinHelp(const std::string& base, unsigned long data, unsigned command, int64_t now_ms) {
  const char* topic = command == 1 || command == 8 ? Help_TopicForId(data) : "CONTENTS";
  return CallHelp(base, topic, now_ms);
}
