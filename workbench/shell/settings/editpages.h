// The sheet's pages of how text is edited and shown: Edit, Colors and
// Program.
#pragma once

#include "workbench/shell/settings/pagebases.h"

// "Edit": the two edit items, one shown at a time.
class CAppPropertyPage4 : public CRecordPage<CfgEdit> {
 public:
  explicit CAppPropertyPage4(CfgSettings* config);
  bool OnApply() override;
  int Category() const { return category_; }
  QComboBox* CategoryCombo() const { return category_combo_; }

 protected:
  void Activate() override;

 private:
  CfgEditItem& Shown() { return copy_.items[category_]; }
  int category_ = 0;
  QComboBox* category_combo_;
};

// "Colors": the colour entries, their sample and the syntax colouring.
class CAppPropertyPage5 : public CRecordPage<CfgColors> {
 public:
  explicit CAppPropertyPage5(CfgSettings* config);
  bool OnApply() override;
  // Stores a picked colour into the selected entry.
  void SetSelectedColor(bool background, CfgColor color);
  ColorList* List() const { return list_; }
  QWidget* Sample() const { return sample_; }
  QCheckBox* SyntaxCheck() const { return syntax_; }

 protected:
  void Activate() override;

 private:
  void PickColor(bool background);
  ColorList* list_;
  QWidget* sample_;
  QCheckBox* syntax_;
};

// "Program": the CfgProgram record.
class CAppPropertyPage8 : public CRecordPage<CfgProgram> {
 public:
  explicit CAppPropertyPage8(CfgSettings* config);
  bool OnApply() override;
  // The Colors page's "Syntax-coloring" writes here.
  void SetSyntaxColor(bool on);
};
