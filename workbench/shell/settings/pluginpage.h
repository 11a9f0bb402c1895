// The sheet's Plug-In page.
#pragma once

#include "workbench/shell/settings/pagebases.h"

// "Plug-In": the loaded dialog plug-ins, their information and set-up.
class CAppPropertyPage11 : public CAppPropertyPage {
 public:
  CAppPropertyPage11();
  QTreeWidget* List() const { return list_; }
  void OnInfo();
  void OnSetup();

 protected:
  void Activate() override;

 private:
  QTreeWidget* list_;
  bool filled_ = false;
};
