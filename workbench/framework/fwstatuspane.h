// One pane of the status bar: a command id (0 for none), a width (or the
// width of its text), style bits and a text. A pane may
// hold one child widget (a progress bar, an edit field) that fills it.
#pragma once

#include <QString>
#include <QWidget>

#include "workbench/framework/fwpanestyle.h"

class FwStatusPane : public QWidget {
 public:
  FwStatusPane(int id, unsigned style, int width, QWidget* parent = nullptr);

  int Id() const { return id_; }
  unsigned Style() const { return style_; }
  void SetStyle(unsigned style);
  // A fixed width in pixels, or 0 for the width of the text.
  void SetPaneWidth(int width);
  const QString& Text() const { return text_; }
  void SetText(const QString& text);
  // A command's prompt shown in place of the text while it lasts; empty:
  // the text again.
  void SetPrompt(const QString& prompt);
  const QString& Prompt() const { return prompt_; }
  // The one child widget of the pane (owned by the pane).
  void SetChild(QWidget* child);
  QWidget* Child() const { return child_; }

  QSize sizeHint() const override;
  // A pane that stretches may shrink below its text: a long message must
  // not widen the window that holds the bar.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The inside of the pane, within its one-pixel border.
  QRect Inner() const { return rect().adjusted(1, 1, -1, -1); }

 private:
  int id_;
  unsigned style_;
  int width_;
  QString text_;
  QString prompt_;
  QWidget* child_ = nullptr;
};
