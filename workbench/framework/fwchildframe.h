// A child frame of the main frame's MDI area. Its content is a splitter
// with one or two rows, each a view of the same document. It follows which
// of its views had the focus last, and shows the document's title with
// ":n" when the document has several windows and " *" when modified.
//
// A frame that offers splitting (OfferSplit) takes the command "Split"
// (ID_WINDOW_SPLIT): one row splits in the middle, two rows go back to the
// row the user works in. Its views show a split box above their vertical
// scroll bars while it has one row (fwsplitbox.h); dragging the bar between
// the rows to an edge of the frame, so that a row is left smaller than
// FW_MIN_PANE, removes that row.
#pragma once

#include <QMdiSubWindow>

#include "workbench/framework/fwcmdtarget.h"

// The least width and height of a row's view, in pixels.
inline constexpr int FW_MIN_PANE = 10;

class FwDocTemplate;
class FwDocument;
class FwView;
class QSplitter;

class FwChildFrame : public QMdiSubWindow, public FwCmdTarget {
 public:
  explicit FwChildFrame(FwDocument* doc);
  ~FwChildFrame() override;

  // Makes the splitter and the first view from the template.
  virtual void CreateClient(FwDocTemplate* tmpl);
  // Adds the second row (a second view of the document); false when the
  // frame has two rows already. The first row keeps `first_height` pixels
  // (-1: half of the frame).
  bool SplitRows(int first_height = -1);
  // Removes a row of two: its view leaves the document and is freed when
  // safe; the other row keeps the focus and becomes the active view.
  bool RemoveRow(int row);
  // The command's work: split in the middle, or remove the row that is not
  // the active one.
  void ToggleSplit();
  int RowCount() const;
  FwView* View(int row) const;

  void OfferSplit(bool on) { offers_split_ = on; }
  bool OffersSplit() const { return offers_split_; }
  // Whether a split box belongs on the frame's view now.
  bool CanSplit() const { return offers_split_ && tmpl_ != nullptr && RowCount() < 2; }

  bool OnCommand(int id) override;
  bool OnUpdateCommand(FwCmdUI& ui) override;
  bool HasCommand(int id) const override;

  FwDocument* Document() const { return doc_; }
  // The window kind of the frame: its template's resource id, 0 for none.
  int Kind() const;
  FwView* ActiveView() const;
  void SetActiveView(FwView* view) { active_ = view; }
  QSplitter* Splitter() const { return splitter_; }

  // The frame's title from its document.
  virtual void UpdateTitle();
  // The title rule on its own: title, ":n" of n windows, " *".
  static std::string FrameTitle(const std::string& title, int number, int windows, bool modified);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The views hear that the rows changed.
  void RowsChanged();
  // After the bar between the rows was let go: a row left smaller than the
  // least size goes.
  void RemoveShrunkRow();

  FwDocument* doc_;
  FwDocTemplate* tmpl_ = nullptr;
  QSplitter* splitter_ = nullptr;
  FwView* active_ = nullptr;
  bool offers_split_ = false;
};

// The child frame that holds `widget` (the widget itself when it is one),
// or null.
FwChildFrame* Fw_ChildFrameOf(QWidget* widget);
