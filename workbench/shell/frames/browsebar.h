// The docking browse bar with the tabs "Files" (the cross-reference window)
// and "Help" (the help contents pane). There is at most one: the main frame
// makes it and registers it as a window kind of the application, whose
// toggle (View/Browse) shows and hides it. "Docking View" switches it
// between docking and a window of the MDI area; Shift+F10, the menu key and
// the right button give its context menu.
#pragma once

#include <functional>

#include <QDockWidget>

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QTabWidget;

class CBrowseBar : public QDockWidget {
 public:
  explicit CBrowseBar(QWidget* parent);
  ~CBrowseBar() override;

  // The tabs, made with their placeholders when the bar first shows or when
  // first asked for: a bar hidden all session long never makes them.
  QTabWidget* Tabs();
  // Runs made once the tabs are there: at once if they are.
  void WhenTabsMade(std::function<void()> made);
  // Puts a pane in place of tab n's placeholder (or its earlier pane, which
  // is deleted); the tab keeps its text. The bar takes the pane.
  void SetPane(int index, QWidget* pane);

  // Shown docked or as a window.
  bool Shown() const;
  void SetShown(bool shown) { setVisible(shown); }
  // Hiding the bar while it is a window closes the window (the tabs come
  // back to the bar, which stays hidden); showing it then leaves the window
  // as it is.
  void setVisible(bool visible) override;
  // As a window of the MDI area (true) or docked (false).
  bool InWindow() const { return window_ != nullptr; }
  void SetInWindow(bool in_window, QMdiArea* area);
  QMdiSubWindow* Window() const { return window_; }
  // The bar's context menu at a point of the screen.
  void ShowContextMenu(const QPoint& global);
  // Shift+F10 or the menu key: the menu at the client's corner; false for
  // any other key.
  bool MenuKey(QKeyEvent* event, QWidget* client);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The window closed by the user: the tabs come back, the bar stays hidden.
  void WindowClosed();

  QTabWidget* tabs_ = nullptr;
  std::function<void()> tabs_made_;
  QMdiSubWindow* window_ = nullptr;
};
