// What the dialog documents tell the designer's windows, and how the
// windows reach the environment around them: new designer frames, captions,
// views to repaint, the wait cursor, and the neighbours of the designer (the
// property grid, the palette, the status bar, the file properties sheet).
// The designer's windows (DlgWindows) own or are given one for their life
// and hands it to the documents its template makes: their views, the palette
// and the property grid reach each other through their document's notifier.
// The environment may derive from it to take the status texts to its status
// bar.
#pragma once

#include <string>

#include <QObject>

#include "workbench/dialogs/document/dlgnotify.h"

class DlgDesigner;
class DlgGridWindow;
class DlgPaletteWindow;
class DlgPanels;
class FwDocTemplate;

// A QObject only so that the documents hold it through a QPointer.
class DlgWinNotify : public QObject, public DlgDocNotify {
 public:
  // Installs itself as the designer's notifier; the previous one comes back
  // when it goes.
  explicit DlgWinNotify(DlgDesigner& designer);
  ~DlgWinNotify() override;
  DlgWinNotify(const DlgWinNotify&) = delete;
  DlgWinNotify& operator=(const DlgWinNotify&) = delete;

  // The template of the dialog documents.
  void SetTemplate(FwDocTemplate* t) { template_ = t; }
  FwDocTemplate* Template() const { return template_; }
  // The palette and the property grid, given by the windows while they
  // are installed (null: none).
  void SetPanels(DlgPanels* panels) { panels_ = panels; }

  // DlgDocNotify.
  void StatusText(const char* text) override;
  void StatusError(const char* text) override;
  void WaitCursor(bool on) override;
  void UpdateViews(CDlgEditDoc* doc) override;
  void TitleChanged(CDlgEditDoc* doc) override;
  void XrefModified(CDlgEditDoc* doc) override;
  void XrefAdd(CDlgEditDoc* doc, DlgObject* obj) override;
  void XrefSelect(CDlgEditDoc* doc, DlgObject* obj) override;
  void XrefRemove(CDlgEditDoc* doc, DlgObject* obj) override;
  void ObjectDestroyed(CDlgEditDoc* doc, DlgObject* obj) override;
  void DocumentRemoved(CDlgEditDoc* doc) override;
  void ActivateDocument(CDlgEditDoc* doc) override;
  DlgView* OpenAnchorView(CDlgEditDoc* doc, DlgAnchor* anchor) override;
  // Documents open through the template, in a designer frame.
  CDlgEditDoc* OpenDocument(const char* path, const FwOpenRequest& request) override;
  void ShowProperties(CDlgEditDoc* doc, DlgObject* obj, const prop_def* def) override;
  void ObjectRemoved(CDlgEditDoc* doc, DlgObject* obj) override;
  void PropertiesChanged(CDlgEditDoc* doc, DlgObject* obj, int native) override;

  // The designer's requests: a view of the document's dialog took the
  // focus (`primary`: its selected object, or null); a view's selected
  // object changed.
  void ViewFocused(CDlgEditDoc* doc, DlgAnchor* anchor, DlgObject* primary);
  void PrimaryChanged(CDlgEditDoc* doc, DlgObject* obj);
  void EditProperties(CDlgEditDoc* doc, DlgObject* obj);
  void OpenPalette(CDlgEditDoc* doc, DlgAnchor* anchor);
  // The document's file properties sheet.
  virtual void FileProperties(CDlgEditDoc* doc);

  // The last status text (tests read it).
  const std::string& LastStatus() const { return last_status_; }

 protected:
  // Where the status texts go (the environment's status bar).
  virtual void ShowStatus(const char* text, bool error);

 private:
  DlgPaletteWindow* Palette(bool open = false) const;
  DlgGridWindow* Grid(bool open = false) const;

  DlgDesigner& designer_;
  FwDocTemplate* template_ = nullptr;
  DlgPanels* panels_ = nullptr;
  DlgDocNotify* previous_ = nullptr;
  std::string last_status_;
  int wait_depth_ = 0;
};
