#include "workbench/framework/fwstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include "workbench/framework/fwdeferredicon.h"

namespace {

// A standard icon of a style, asked of the style when first drawn or asked
// about, for the layout direction it was asked for (the arrow points the
// other way right to left).
class StyleIconEngine : public FwDeferredIcon {
 public:
  StyleIconEngine(const QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
      : style_(style), which_(which), direction_(direction) {}

  QString key() const override { return QStringLiteral("FwStyleIcon"); }
  QIconEngine* clone() const override { return new StyleIconEngine(*this); }

 private:
  const QIcon& Icon() override {
    if (!resolved_ && style_ != nullptr) {
      QStyleOption option;
      option.direction = direction_;
      icon_ = style_->standardIcon(which_, &option);
      resolved_ = true;
    }
    return icon_;
  }

  QPointer<const QStyle> style_;  // gone with the application's style: no icon
  QStyle::StandardPixmap which_;
  Qt::LayoutDirection direction_;
  QIcon icon_;
  bool resolved_ = false;
};

}  // namespace

FwStyle::FwStyle(QStyle* base) : QProxyStyle(base) {}

QIcon FwStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
    return QIcon(new StyleIconEngine(baseStyle(), which,
                                     option != nullptr ? option->direction : QGuiApplication::layoutDirection()));
  return QProxyStyle::standardIcon(which, option, widget);
}

void Fw_InstallStyle() {
  if (dynamic_cast<FwStyle*>(QApplication::style()) != nullptr) return;
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  if (base != nullptr) QApplication::setStyle(new FwStyle(base));
}
