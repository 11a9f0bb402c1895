// The designer's child frame: one designer view, a minimum height of a
// scroll bar and two scroll arrows, and the caption "Title [Root]" with
// ":n" when the dialog has several windows and " *" while the document is
// modified. As every document window of the environment it takes File
// Close, which closes every window of its document after one question. It
// asks its window document (a DlgDocWindow) what it shows, its number and
// whether it may close.
#pragma once

#include <string>

#include "workbench/shell/frames/childframe.h"

class CDlgEditFrame : public CChildFrame {
 public:
  explicit CDlgEditFrame(FwDocument* doc);

  void UpdateTitle() override;
  // The caption rule on its own.
  static std::string Caption(const std::string& title, const char* root_name, int number, bool modified);

 protected:
  void closeEvent(QCloseEvent* event) override;
};
