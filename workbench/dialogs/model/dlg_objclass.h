// What a dialog object's class and file give it: the plug-in's class record
// (set once), the template object it was made from (not owned), its
// property values, and the source lines of its opening and closing. Part of
// DlgObject.
#pragma once

#include <cstdint>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_prop.h"

class DlgObjClass {
 public:
  // The property values belong to `owner`.
  explicit DlgObjClass(DlgObject* owner) : props_(owner) {}

  const classrec* ClassRec() const { return classrec_; }
  const char* ClassName() const { return classrec_ && classrec_->name ? classrec_->name : ""; }
  // Takes the class record; a null one, or a second, is a fatal check.
  void SetClassRec(const classrec* cls);
  // The class's width extras of a text (see DlgObject::DefaultWidth).
  bool HidesAmpersands() const { return classrec_ && (classrec_->flags & CLASS_F_AMPERSAND); }
  int64_t CharOffset() const { return classrec_ ? classrec_->w_char_offset : 0; }
  int64_t EdgeOffset() const { return classrec_ ? classrec_->w_edge_offset : 0; }

  DlgObject* Template() const { return tmpl_; }
  // Takes the template object; a null one is a fatal check.
  void SetTemplate(DlgObject* tmpl);
  // What a copy of the object takes: the class record and the template.
  void CopyClass(const DlgObjClass& src) {
    tmpl_ = src.tmpl_;
    classrec_ = src.classrec_;
  }

  DlgPropList& Props() { return props_; }
  const DlgPropList& Props() const { return props_; }

  // Source lines of the opening and the closing (0: none).
  int32_t FirstLine() const { return first_line_; }
  int32_t LastLine() const { return last_line_; }
  void SetLines(int32_t first, int32_t last) {
    first_line_ = first;
    last_line_ = last;
  }

 private:
  const classrec* classrec_ = nullptr;
  DlgObject* tmpl_ = nullptr;
  DlgPropList props_;
  int32_t first_line_ = 0;
  int32_t last_line_ = 0;
};
