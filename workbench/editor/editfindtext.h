// The text the editor views search for while no Edit bar's Find box holds
// one (a main window without its bars, a view of a test): the Find and
// Replace dialogs and a view's find field leave their text here, and a
// view's Find Next reads it. One for the views of an application, held in
// what its editor windows share (EditorShared, editor/view/editshared.h).
#pragma once

#include <string>

class EditorFindText {
 public:
  const std::string& Text() const { return text_; }
  void Set(const std::string& text) { text_ = text; }

 private:
  std::string text_;
};
