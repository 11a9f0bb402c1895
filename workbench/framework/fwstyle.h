// The application's style with the tool bars' and menu bar's extension
// arrows loaded when first drawn. Every menu bar and tool bar asks its style
// for that arrow as it is made, and the first image Qt loads that way sniffs
// its format through every image plug-in; the arrow shows only when a bar
// is too short for its buttons, so a start that draws none pays nothing.
// Everything else is the wrapped style's own.
#pragma once

#include <QProxyStyle>

class FwStyle : public QProxyStyle {
 public:
  // Wraps base (taken; a new style of the application's kind when null).
  explicit FwStyle(QStyle* base = nullptr);

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Puts an FwStyle around the style the application would use (its -style
// option and QT_STYLE_OVERRIDE hold); before any window is made. A style of
// an unknown name stays as it is.
void Fw_InstallStyle();
