// A shell sink for tests: records every box and debugger output, answers
// boxes with a chosen button, and throws instead of ending the process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "workbench/base/shellsink.h"

struct RecordedBox {
  std::string caption;
  std::string text;
  unsigned style;
};

struct ProcessEnded {
  int code;
};

class RecordingSink : public ShellSink {
 public:
  RecordingSink() { previous_ = Shell_SetSink(this); }
  ~RecordingSink() override { Shell_SetSink(previous_); }

  int message_box(void*, const char* caption, const char* text, unsigned style) override {
    boxes.push_back({caption ? caption : "", text ? text : "", style});
    return chooser ? chooser(boxes.back()) : answer;
  }
  void debug_output(const char* text) override { debug += text; }
  bool open_text_file(const char* path) override {
    opened.push_back(path);
    return open_result;
  }
  void end_process(int code) override { throw ProcessEnded{code}; }
  void beep(unsigned kind) override { beeps.push_back(kind); }
  void wait_cursor(bool on) override { wait_cursors.push_back(on); }

  std::vector<RecordedBox> boxes;
  std::string debug;
  std::vector<std::string> opened;
  std::vector<unsigned> beeps;
  std::vector<bool> wait_cursors;
  int answer = SHELL_IDOK;
  // When set, answers each box in place of `answer` (seeded sessions).
  std::function<int(const RecordedBox&)> chooser;
  bool open_result = true;

 private:
  ShellSink* previous_ = nullptr;
};

// The buttons a box of `style` offers, as box results (OK alone for a style
// it does not know).
inline std::vector<int> Shell_BoxButtons(unsigned style) {
  switch (style & SHELL_MB_BUTTONS) {
    case SHELL_MB_OKCANCEL: return {SHELL_IDOK, SHELL_IDCANCEL};
    case SHELL_MB_YESNOCANCEL: return {SHELL_IDYES, SHELL_IDNO, SHELL_IDCANCEL};
    case SHELL_MB_YESNO: return {SHELL_IDYES, SHELL_IDNO};
    case SHELL_MB_RETRYCANCEL: return {SHELL_IDRETRY, SHELL_IDCANCEL};
    default: return {SHELL_IDOK};
  }
}

// A box result's button name ("Yes"), for logs.
inline const char* Shell_ButtonName(int answer) {
  switch (answer) {
    case SHELL_IDOK: return "OK";
    case SHELL_IDCANCEL: return "Cancel";
    case SHELL_IDRETRY: return "Retry";
    case SHELL_IDYES: return "Yes";
    case SHELL_IDNO: return "No";
    default: return "?";
  }
}
