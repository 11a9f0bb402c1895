// Starting and ending debug sessions, the stop-display state and the
// environment's macro expansion.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "workbench/base/diag.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/shellsink.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"
#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/session/debuglocal.h"
#include "workbench/debugger/variables/variablelink.h"
#include "workbench/server/srvconn.h"
#include "workbench/server/srvqueue.h"
#include "workbench/server/srvrequests.h"
#include "workbench/shell/appneighbours.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/shell/statusmodel.h"

namespace {

// Shows a modal OK box owned by the shell's owner window, with the given icon or-ed into the
// button flags.
void box(const char* caption, const char* text, unsigned icon) {
  Shell_Sink().message_box(Shell_OwnerWindow(), caption, text, SHELL_MB_OK | icon);
}

}  // namespace

// local_ is made together with the core and given it to report back through, so DropQueue can call
// SessionEnded on it without a null check.
DebugCore::DebugCore() : local_(std::make_unique<DebugLocalRuns>(*this)) {}

DebugCore::~DebugCore() {
  // The host may be gone: the exchange goes without a word to the windows,
  // and the run-times are stopped and waited for as the runs go.
  if (queue_) DropQueue();
}

// Asserts that a host is plugged in; the start and breakpoint paths that cannot go on without
// windows use it, while the other methods take Host() and skip their window work on null.
DebugHost& DebugCore::host() const {
  SYS_ASSERT(host_);
  return *host_;
}

// Receives the start's first message and waits for the first stop, or only
// for the reply loop when the program runs on.
void DebugCore::FinishStart(bool wait_stop) {
  // The CONVERT flag goes on before the session's first message is read, so the first read, in
  // WaitStop or Response, already has it set.
  queue_->flags |= SrvQueue::SrvQueue_CONVERT;
  if (wait_stop)
    WaitStop();
  else
    Response();
}

// host_mutex_ also guards PostOutput and PostEnded, so once this returns with null, no later post
// reaches the old host.
void DebugCore::SetHost(DebugHost* host) {
  std::lock_guard<std::mutex> lock(host_mutex_);
  host_ = host;
}

void DebugCore::PostOutput(std::string text, uint64_t run) {
  // tab_has_text_ is set outside the lock and only for output of the run the Debug tab belongs to
  // (RunInTab); the text itself is handed on under the lock, or dropped when no host is plugged
  // in.
  if (RunInTab(run)) tab_has_text_ = true;
  std::lock_guard<std::mutex> lock(host_mutex_);
  if (host_) host_->PostOutput(std::move(text), run);
}

void DebugCore::PostEnded() {
  std::lock_guard<std::mutex> lock(host_mutex_);
  if (host_) host_->PostEnded();
}

void DebugCore::SetBusy(bool busy) {
  busy_ = busy;
  if (DebugHost* h = Host()) h->SetBusy(busy);
}

void DebugCore::QueueOutputLine(const std::string& line) {
  // Reply lines always lose NUL and ESC, and lose the C1 bytes only when the host's Debug tab uses
  // enhancements; tab_has_text_ is set even when no host takes the line.
  tab_has_text_ = true;
  if (DebugHost* h = Host()) h->QueueOutputLine(Debug_CleanOutputLine(line, h->DebugTabUsesEnhancements()));
}

void DebugCore::OnOutputText(const std::string& text) {
  // Pipe text is queued as received, with no byte cleaning here, and the host is asked to show the
  // Debug tab once idle.
  tab_has_text_ = true;
  DebugHost* h = Host();
  if (!h) return;
  h->ShowDebugTabOnIdle();
  h->QueueOutputLine(text);
}

// Copies the line byte by byte, skipping NUL, DEBUG_BYTE_ESC and, with drop_c1, every byte from
// DEBUG_C1_FIRST to DEBUG_C1_LAST; the unsigned cast keeps high bytes from comparing as negative
// where char is signed. Example: "a", ESC, "[1mb" gives "a[1mb".
std::string Debug_CleanOutputLine(const std::string& line, bool drop_c1) {
  std::string out;
  out.reserve(line.size());
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0 || c == DEBUG_BYTE_ESC || (drop_c1 && c >= DEBUG_C1_FIRST && c <= DEBUG_C1_LAST)) continue;
    out += ch;
  }
  return out;
}

// ------------------------------------------------------------ session control

void Debug_ReportNoSetup() {
  // Shown when no session is chosen or when the chosen entry has no Command.
  box("Debug Session [1]",
      "Please setup your Debug Session Parameters\nin the Application Properties\nbefore you start a Debug Session.",
      SHELL_MB_ICONEXCLAMATION);
}

// Always returns true; the core's tab and stop state are cleared even with no host, so a new
// session starts with an empty tab and no stop.
bool DebugCore::ResetState() {
  if (DebugHost* h = Host()) {
    h->ClearDebugTab();
    if (VariablesPane* pane = h->Variables()) pane->ResetContents();
    h->ClearCallStack();
  }
  tab_has_text_ = false;
  tab_run_ = 0;
  stop_ = StopState();
  return true;
}

// Always returns true; removes the last stop's statement marks and raises the main frame.
bool DebugCore::ClearStopDisplay() {
  if (DebugHost* h = Host()) {
    h->ClearStatementMarks();
    h->BringMainFrameForward();
  }
  return true;
}

void DebugCore::DropQueue() {
  // queue_ is nulled before the delete, so while the old queue is destroyed the core already reads
  // as having no session; SessionEnded runs even when there was no queue, as at each start.
  SrvQueue* old = queue_;
  queue_ = nullptr;
  delete old;
  local_->SessionEnded();
}

void DebugCore::EndSession() {
  // The queue goes first, then the marks; each window step checks for a host on its own, so ending
  // works with none plugged in.
  DropQueue();
  ClearStopDisplay();
  // What the windows showed of the stopped program is gone with it.
  if (DebugHost* h = Host()) {
    h->ClearCallStack();
    if (VariablesPane* pane = h->Variables()) pane->ResetContents();
  }
}

// True only while a queue exists and its BUSY flag marks an exchange in progress.
bool DebugCore::SessionWaiting() const { return queue_ && (queue_->flags & SrvQueue::SrvQueue_BUSY); }

void DebugCore::CancelPending() {
  // With an exchange pending it is cancelled; with a session but nothing pending, start_cancelled_
  // is set, which AcceptLocalTarget checks right after Accept; with no session nothing happens.
  if (SessionWaiting())
    queue_->Cancel();
  else if (queue_)
    start_cancelled_ = true;
}

void DebugCore::RunTimeEnded() {
  // Acts only when a session exists and the run that ended is the current one; then a pending
  // exchange is cancelled once its received data is read, a busy command is left alone, and
  // otherwise the session ends here with a status warning.
  if (!queue_ || !local_->CurrentRunEnded()) return;
  if (SessionWaiting()) {
    // What the run-time sent before it ended is still read.
    queue_->CancelOnceRead();
    return;
  }
  // A command in progress fails on the closed connection and checks the
  // session itself.
  if (Busy()) return;
  EndSession();
  if (DebugHost* h = Host()) h->StatusWarning("The current debug session has been terminated.");
}

void DebugCore::CheckSession() {
  if (!queue_) return;
  // The session stays only when its queue was not cancelled and has an active connection; a
  // missing connection counts as inactive.
  bool cancelled = (queue_->flags & SrvQueue::SrvQueue_CANCELLED) != 0;
  bool active = queue_->Connection() && queue_->Connection()->Active();
  if (!cancelled && active) return;
  EndSession();
  if (DebugHost* h = Host()) h->StatusWarning("The current debug session has been terminated.");
}

bool DebugCore::FlushBreakpoints() {
  CfgBreakpoints& list = host().Breakpoints();
  // pending is cleared before the upload, so a failed Cmd_SET_BREAKPT leaves it at 0 and the
  // result is false; with nothing pending the old statement marks go and the result is true.
  if (list.pending) {
    list.pending = 0;
    return Cmd_SET_BREAKPT();
  }
  host().ClearStatementMarks();
  return true;
}

SrvQueue* DebugCore::StartSession(bool wait_stop) {
  // Requires no queue (asserted). Each start function shows its own box on failure; only queue_
  // decides the outcome, so their return values are not used.
  SYS_ASSERT(!queue_);
  ResetState();
  // The status bar's word on the last session's end is old news now.
  host().Status(SK_PLAIN, "");
  int32_t current = host().DebugSettings().CurrentSession;
  // A negative CurrentSession means none is chosen.
  if (current < 0) {
    Debug_ReportNoSetup();
    return nullptr;
  }
  std::string entry = Cfg_ListGet("Debug", current);
  if (entry.empty()) {
    box("Debug Session [2]",
        "Please check your Debug Session Parameters\nin the Application Properties,\nthe selected debug session "
        "seems to be invalid.",
        SHELL_MB_ICONEXCLAMATION);
    return nullptr;
  }
  int server_index = Cfg_GetInt(entry.c_str(), "ServerIndex");
  // ServerIndex counts from 1 into the "Server" list, so 1 selects its entry 0; 0 or less means a
  // local session.
  if (server_index >= 1)
    StartRemote(entry, server_index - 1, wait_stop);
  else
    StartLocal(entry, wait_stop);
  if (!queue_) return nullptr;
  // pending is cleared before the breakpoints are sent; a failed upload ends the new session and
  // the result is null.
  host().Breakpoints().pending = 0;
  if (Cmd_SET_BREAKPT()) return queue_;
  EndSession();
  return nullptr;
}

SrvQueue* DebugCore::StartRemote(const std::string& entry, int server_index, bool wait_stop) {
  // Sends one SRV_REQ_REMOTE_DEBUG request on a new server connection and then waits as
  // FinishStart does; any CUserException on the way drops the queue and shows one box.
  // AppendCurrentFile is refused before any connection is made.
  SYS_ASSERT(!queue_);
  const char* path = entry.c_str();
  std::string command = Cfg_GetString(path, "Command");
  if (command.empty()) {
    Debug_ReportNoSetup();
    return nullptr;
  }
  bool append = false;
  Cfg_GetBool(path, "AppendCurrentFile", &append);
  if (append) {
    box("Remote Debug Session [20]",
        "The \"Execute current window\" option is currently\nnot supported with remote debug sessions.\nPlease check "
        "your Debug Session Parameters\nin the Application Properties.\n",
        SHELL_MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::string environment = Cfg_GetString(path, "Environment");
  std::string start_dir = Cfg_GetString(path, "StartDirectory");
  std::string tty = Cfg_GetString(path, "TtyDevice");
  std::string server = Cfg_ListGet("Server", server_index);
  if (server.empty()) {
    box("Remote Debug Session [21]",
        "Please check your Debug Session Parameters\nin the Application Properties,\nthe selected remote server seems "
        "to be invalid.",
        SHELL_MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::string host_name = Cfg_EntryName(server.c_str());
  std::string service = Cfg_GetString(server.c_str(), "Service");
  std::string login = Cfg_GetString(server.c_str(), "Login");
  std::string secure = Cfg_GetString(server.c_str(), "SecurePswd");
  // The stored password is decrypted with the host name only when SecurePswd is set; otherwise an
  // empty password is sent.
  std::string password = secure.empty() ? std::string() : DecryptString(secure.c_str(), host_name.c_str());
  // queue_ is null here by the assert, so the call's effect is the local runs' SessionEnded before
  // the new session.
  DropQueue();
  queue_ = Shell_Neighbours().server->DebugConnect(host_name.c_str(), service.c_str(), login.c_str(), password.c_str());
  if (!queue_) return nullptr;
  // Bounds how long a message that has begun may stay silent, at message_wait_ms.
  queue_->LimitSilenceInMessage(message_wait_ms);
  try {
    CfgDebug& words = host().DebugSettings();
    SrvQueue& q = *queue_;
    // Request layout: the code as a short, start directory, tty, then the command's word count as
    // a short and its words, then the same for the macro-expanded environment; the CfgDebug word
    // list is reused for both splits and freed before Go.
    q.PutShort(SRV_REQ_REMOTE_DEBUG);
    q.PutString(start_dir.c_str());
    q.PutString(tty.c_str());
    words.SplitWords(command.c_str());
    q.PutShort(words.WordCount());
    for (int i = 0; i < words.WordCount(); ++i) q.PutString(words.GetWord(i)->c_str());
    std::string expanded = Debug_ExpandMacros(environment.c_str(), host_name.c_str(), login.c_str());
    words.SplitWords(expanded.c_str());
    q.PutShort(words.WordCount());
    for (int i = 0; i < words.WordCount(); ++i) q.PutString(words.GetWord(i)->c_str());
    words.FreeWords();
    q.Go();
    FinishStart(wait_stop);
  } catch (const CUserException&) {
    DropQueue();
    box("Remote Debug Session [22]",
        "The current remote debug session cannot be started.\nPlease check your Debug Session Parameters\nin the "
        "Application Properties.\n",
        SHELL_MB_ICONEXCLAMATION);
    return nullptr;
  }
  return queue_;
}

// With "Execute current window" the program of the foreground window goes
// on the command line; false when there is none to take (the box has said
// why).
bool DebugCore::AppendForegroundProgram(std::string* command) {
  std::string program;
  DebugForeground fg = host().ForegroundProgram(&program);
  if (fg == DebugForeground::NONE) {
    box("Local Debug Session [10]",
        "This command requires a program window in the foreground.\nThis is neccessary since the \"Execute current "
        "window\"\noption is active for the current debug session.\n",
        SHELL_MB_ICONINFORMATION);
    return false;
  }
  // A failed save shows no box here.
  if (fg == DebugForeground::SAVE_FAILED) return false;
  if (fg == DebugForeground::NOT_PROGRAM) {
    box("Local Debug Session [11]",
        "The foreground window dows not contain a program file.\nThis is neccessary since the \"Execute current "
        "window\"\noption is active for the current debug session.\n",
        SHELL_MB_ICONINFORMATION);
    return false;
  }
  // A "://" in the path marks a file on a server.
  if (program.find("://") != std::string::npos) {
    box("Local Debug Session [12]",
        "The program file in the foreground window\nis located at a remote server.\nThe \"Execute current window\" "
        "option currently\ncannot deal with remote servers.\nPlease save the file with a local file name.\n",
        SHELL_MB_ICONINFORMATION);
    return false;
  }
  // The ending must be ".PROG" exactly, so "m.prog" is refused; the size test keeps compare from
  // throwing on shorter names such as "a.PR".
  if (program.size() < 5 || program.compare(program.size() - 5, 5, ".PROG") != 0) {
    box("Local Debug Session [13]",
        "The file name of the program in the foreground window\ndoes not have a .PROG file extension.\nTo use the "
        "\"Execute current window\" option with this\nprogram, please save the file with a .PROG file extension.\n",
        SHELL_MB_ICONINFORMATION);
    return false;
  }
  *command = Debug_AppendProgram(*command, program);
  return true;
}

// Starts the local target with the command's words, told to connect back
// to the queue's listening socket; false when it could not start.
bool DebugCore::LaunchLocalTarget(const std::string& executable, const std::string& command,
                                  const std::string& environment, const std::string& start_dir, bool hide) {
  CfgDebug& words = host().DebugSettings();
  // The command's words are copied into args before BuildEnvironment refills the same word list.
  words.SplitWords(command.c_str());
  std::vector<std::string> args = Debug_LocalArguments(executable, !hide, queue_->Connection()->Host(),
                                                       queue_->Connection()->Service(), words.words);
  words.BuildEnvironment(Debug_ExpandMacros(environment.c_str(), nullptr, nullptr).c_str());
  // The environment block is the first word BuildEnvironment left, or two NUL characters when it
  // left none; FreeWords runs only after this copy.
  std::string block = words.words.empty() ? std::string(2, '\0') : words.words[0];
  words.FreeWords();
  return local_->Start(executable, args, block, start_dir, host().DebugTabUsesEnhancements());
}

// Takes the target's connection and lets it run to its first stop; false
// (reported) when that fails.
bool DebugCore::AcceptLocalTarget(bool wait_stop) {
  try {
    // Neither step waits for ever on a run-time that stays silent; Terminate
    // cancels either at once.
    queue_->LimitNextWait(start_wait_ms);
    queue_->Accept();
    // A Terminate that came as the run-time connected.
    if (start_cancelled_) throw CUserException();
    // LimitNextWait covers only the next wait, so the limit is set again for Continue.
    queue_->LimitNextWait(start_wait_ms);
    queue_->Continue();
    FinishStart(wait_stop);
  } catch (const CUserException&) {
    // Any failure, a cancel included, drops the queue and shows the same communication box.
    DropQueue();
    box("Local Debug Session [16]",
        "The current local debug session cannot be started:\nFailed to establish inter-process communication.\n",
        SHELL_MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

SrvQueue* DebugCore::StartLocal(const std::string& entry, bool wait_stop) {
  // Requires no queue (asserted). Order: bin directory, command, a listening queue, the launch,
  // then the accept; each failure after the queue exists drops it again.
  SYS_ASSERT(!queue_);
  const char* bin = Sys_GetBinDirectory();
  if (!bin) {
    Diag_GeneralFailure(
        "The QX Varnica runtime has not been properly setup.\nPlease execute the QX Varnica runtime setup program.");
    return nullptr;
  }
  std::string executable = std::string(bin) + "/zazovadi";
  const char* path = entry.c_str();
  std::string command = Cfg_GetString(path, "Command");
  bool append = false;
  Cfg_GetBool(path, "AppendCurrentFile", &append);
  // The program is appended before the empty check, so an entry with no Command but with
  // AppendCurrentFile still starts with the program alone.
  if (append && !AppendForegroundProgram(&command)) return nullptr;
  if (command.empty()) {
    Debug_ReportNoSetup();
    return nullptr;
  }
  std::string environment = Cfg_GetString(path, "Environment");
  std::string start_dir = Cfg_GetString(path, "StartDirectory");
  // hide starts true, so the run-time's window stays hidden unless the entry's value turns it off.
  bool hide = true;
  Cfg_GetBool(path, "HideLocalZazoVADI", &hide);
  DropQueue();
  queue_ = Shell_Neighbours().server->DebugListen(false);
  if (!queue_) return nullptr;
  queue_->LimitSilenceInMessage(message_wait_ms);
  // Cleared only now, once the new queue exists, so a Terminate left from an earlier session does
  // not end this start.
  start_cancelled_ = false;
  if (!LaunchLocalTarget(executable, command, environment, start_dir, hide)) {
    DropQueue();
    return nullptr;
  }
  if (!AcceptLocalTarget(wait_stop)) return nullptr;
  return queue_;
}

// ------------------------------------------------------------ pieces

std::vector<std::string> Debug_LocalArguments(const std::string& executable, bool show_window, const std::string& host,
                                              const std::string& port, const std::vector<std::string>& words) {
  // Example: ("/b/x", true, "h", "7000", {"--a"}) gives {"/b/x", "-f", "-rconnect", "h:7000",
  // "--a"}; without show_window "-f" is left out.
  std::vector<std::string> args{executable};
  if (show_window) args.emplace_back("-f");
  args.emplace_back("-rconnect");
  args.push_back(host + ":" + port);
  args.insert(args.end(), words.begin(), words.end());
  return args;
}

std::string Debug_AppendProgram(const std::string& command, const std::string& path) {
  std::string stem = path;
  // The extension is cut only when the last dot follows the last slash or backslash:
  // "/d/a.b/m.PROG" becomes "/d/a.b/m", while "/d/a.b/m" stays whole.
  size_t dot = stem.rfind('.');
  size_t slash = stem.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
  // One word for the splitter: quotes and backslashes in the path are
  // escaped, so blanks, quotes and backslashes survive.
  std::string quoted = "\"";
  for (char c : stem) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Example: command "go" and path "/d/my prog.PROG" give go "/d/my prog"; an empty command gives
  // the quoted word alone.
  return command.empty() ? quoted : command + " " + quoted;
}

std::vector<std::string> DebugLineSplitter::Feed(const char* data, size_t n) {
  // Bytes carry over in line_ between calls; CR, NUL, ESC and, with drop_c1_, C1 bytes are
  // dropped, LF ends a line without being kept, and a line reaching piece_max_ bytes is cut.
  // Example with piece_max_ 4: "abcdef\n" gives "abcd" and "ef"; "abcd\n" gives "abcd" and an
  // empty line.
  std::vector<std::string> lines;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '\r' || c == 0 || c == DEBUG_BYTE_ESC || (drop_c1_ && c >= DEBUG_C1_FIRST && c <= DEBUG_C1_LAST)) continue;
    if (c == '\n') {
      lines.push_back(std::move(line_));
      // line_ is cleared after the move, since a moved-from string has no set value.
      line_.clear();
      continue;
    }
    line_ += static_cast<char>(c);
    if (line_.size() >= piece_max_) {
      lines.push_back(std::move(line_));
      line_.clear();
    }
  }
  return lines;
}

std::string DebugLineSplitter::Finish() {
  // Hands back the unfinished line and leaves the splitter empty; the result is "" when the last
  // byte fed was LF or a cut.
  std::string rest = std::move(line_);
  line_.clear();
  return rest;
}

std::string Debug_JoinLines(const std::vector<std::string>& lines) {
  // Reserves the text sizes plus one per line, one more than the newlines needed.
  size_t size = lines.size();
  for (const std::string& line : lines) size += line.size();
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    // The address test finds the first line, so a later line equal to it still gets its newline.
    // Example: {"a", "b"} gives "a\nb" with no trailing newline; an empty list gives "".
    if (&line != &lines.front()) text += '\n';
    text += line;
  }
  return text;
}

std::string Debug_ExitLine(long code, bool tab_has_text) {
  // Empty only for exit code 0 on an empty tab; otherwise a leading newline is added when the tab
  // has text. Example: code 3 with text gives "\nProcess terminated with exit code 3 (0x3)."; the
  // hex part prints the code as unsigned long, so a negative code shows in that type's full width.
  if (code == 0 && !tab_has_text) return std::string();
  char text[128];
  std::snprintf(text, sizeof text, "%sProcess terminated with exit code %ld (0x%lx).", tab_has_text ? "\n" : "", code,
                static_cast<unsigned long>(code));
  return text;
}

std::string Debug_StopLine(bool tab_has_text) {
  // Same newline rule as Debug_ExitLine, but never empty.
  return std::string(tab_has_text ? "\n" : "") + "The current debug session has been terminated.";
}

// ------------------------------------------------------------ macros

namespace {

bool is_loopback_name(const char* host) {
  // A null host counts as local; the match is exact and case-sensitive, so "LOCALHOST" does not
  // count.
  return !host || std::string(host) == "localhost" || std::string(host) == "127.0.0.1";
}

void host_box(const char* text) {
  // Unlike box, this message has no owner window.
  Shell_Sink().message_box(nullptr, "QX Varnica", text, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
}

std::string local_host_name() {
  char name[256];
  if (gethostname(name, sizeof name) != 0) {
    host_box("Unable to obtain local host name");
    return std::string();
  }
  // The last byte is set because gethostname need not terminate a name it truncated.
  name[sizeof name - 1] = '\0';
  return name;
}

std::string local_address() {
  // Takes the first IPv4 result for this machine's name and prints its four bytes as dotted
  // decimal; a name failure has already shown its box and gives "" without a second one.
  std::string name = local_host_name();
  if (name.empty()) return name;
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
    host_box("Unable to resolve local host name");
    return std::string();
  }
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
  freeaddrinfo(found);
  return text;
}

std::string login_name() {
  char buffer[80];
  // getlogin_r first, then the password entry of the real user id; a fallback name of 80
  // characters or more is refused like one too long for the buffer, and "" results when neither
  // gives a name.
  if (getlogin_r(buffer, sizeof buffer) == 0) return buffer;
  if (passwd* pw = getpwuid(getuid())) {
    std::string name = pw->pw_name;
    if (name.size() < sizeof buffer) return name;
  }
  return std::string();
}

}  // namespace

std::string Debug_ExpandMacros(const char* text, const char* host, const char* login) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    if (*p != '$') {
      out += *p++;
      continue;
    }
    char next = p[1];
    if (next == '\0') {
      out += *p++;
      continue;
    }
    if (next == '(') {
      const char* close = std::strchr(p + 2, ')');
      size_t length = close ? static_cast<size_t>(close - (p + 2)) : 0;
      // With no ")" or a name of 80 characters or more, "$(" is copied as is and scanning goes on
      // after it, so "$(A" gives "$(A".
      if (!close || length >= 80) {
        out += "$(";
        p += 2;
        continue;
      }
      std::string name(p + 2, length);
      if (const char* value = std::getenv(name.c_str())) {
        for (const char* v = value; *v; ++v) {
          out += *v;
          // Each backslash in the value is doubled: a value "a\b" is written as "a\\b".
          if (*v == '\\') out += '\\';
        }
      }
      p = close + 1;
      continue;
    }
    switch (next) {
      case 'H':
      case 'h': out += is_loopback_name(host) ? std::string("localhost") : local_host_name(); break;
      case 'I':
      case 'i': out += is_loopback_name(host) ? std::string("127.0.0.1") : local_address(); break;
      case 'L':
      // A given login is used as is; a null one falls back to this user's login name.
      case 'l': out += login ? std::string(login) : login_name(); break;
      default:
        out += '$';
        out += next;
        break;
    }
    p += 2;
  }
  return out;
}
