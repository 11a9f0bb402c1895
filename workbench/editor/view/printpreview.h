// The print preview of an editor view: the job is laid out first (with a
// progress window that can cancel it when the lay-out takes a while), then
// a window shows one page at a time. Only the page shown is painted, each
// time it is shown, and nothing of the job outlives the window: the cost
// of a preview grows with the lines, not with pages painted ahead.
#pragma once

#include <string>

#include <QDialog>

#include "workbench/editor/view/editprint.h"

class QLabel;
class QPrinter;
class QPushButton;

class CPrintPreviewPage;

class CPrintPreviewDlg : public QDialog {
 public:
  // What the window was closed with: Print asks for the print window next.
  enum Result { Closed = 0, PrintRequested = 2 };

  CPrintPreviewDlg(EditorPrintJob& job, QWidget* parent);

  uint32_t Page() const { return page_; }
  void ShowPage(uint32_t page);
  // The number of pages painted so far (each paint of the page shown).
  uint64_t PagesPainted() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateControls();

  EditorPrintJob& job_;
  uint32_t page_ = 0;
  CPrintPreviewPage* view_;
  QLabel* where_;
  QPushButton* first_;
  QPushButton* previous_;
  QPushButton* next_;
  QPushButton* last_;
};

// The Print Preview command: lays out `model`'s text (the selection when
// `selection` is set) on `printer`'s paper and shows it. True when the user
// asked to print from the preview.
bool Editor_PrintPreview(EditorModel& model, const std::string& file_name, QPrinter* printer, bool selection,
                         QWidget* parent);
