// What the application sets up as it starts. Its style: the bars' extension
// arrows drawn as the wrapped style draws them, for either layout direction,
// and a bar too short for its buttons still shows its arrow. Its fonts, read
// on a thread of their own: text measured while they are read is measured as
// it is afterwards, and a start that ends early ends the thread.
#include <filesystem>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include "workbench/framework/fwfontpreload.h"
#include "workbench/framework/fwstyle.h"
#include "tests/support/testsupport.h"
#include "workbench/framework/tests/fwtest.h"

namespace {

QImage Drawn(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }

TEST(FwStyleTest, ExtensionArrowsAreTheWrappedStylesForEachDirection) {
  Fw_TestQApp();
  std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
  FwStyle style(QStyleFactory::create("Fusion"));
  struct Case {
    QStyle::StandardPixmap which;
    Qt::LayoutDirection direction;
  };
  const Case cases[] = {
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
      {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
  };
  for (const Case& c : cases) {
    QStyleOption option;
    option.direction = c.direction;
    const QImage want = Drawn(plain->standardIcon(c.which, &option));
    ASSERT_FALSE(want.isNull());
    const QIcon lazy = style.standardIcon(c.which, &option);
    EXPECT_FALSE(lazy.isNull());
    EXPECT_EQ(Drawn(lazy), want) << c.which << " " << c.direction;
  }
  // The two directions draw different arrows: the direction is kept.
  QStyleOption ltr, rtl;
  rtl.direction = Qt::RightToLeft;
  EXPECT_NE(Drawn(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &ltr)),
            Drawn(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl)));
  // Other icons are the wrapped style's at once.
  EXPECT_EQ(Drawn(style.standardIcon(QStyle::SP_DialogOkButton)),
            Drawn(plain->standardIcon(QStyle::SP_DialogOkButton)));
}

TEST(FwStyleTest, AShortBarShowsItsArrowUnderTheInstalledStyle) {
  QApplication* app = Fw_TestQApp();
  const QString before = QApplication::style()->name();
  Fw_InstallStyle();
  Fw_InstallStyle();  // a second call keeps the one wrapper
  auto* installed = dynamic_cast<FwStyle*>(QApplication::style());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->baseStyle()->name(), before);
  QMainWindow window;
  auto* bar = new QToolBar("Bar", &window);
  window.addToolBar(bar);
  for (int i = 0; i < 20; ++i) bar->addAction(QString("Command %1").arg(i));
  window.resize(200, 100);
  window.show();
  app->processEvents();
  auto* arrow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->isVisible());
  EXPECT_EQ(Drawn(arrow->icon()),
            Drawn(installed->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
  QPixmap shot = window.grab();
  EXPECT_FALSE(shot.isNull());
}

TEST(FwFontPreloadTest, TextMeasuredWhileTheFontsAreReadIsMeasuredAsAfterwards) {
  Fw_TestQApp();
  const QString text = QStringLiteral("File Edit View Program Window Help");
  int during = 0;
  {
    FwFontPreload fonts;
    FwFontPreload::Listing listing(fonts);
    // The first window measures its text at once, while the thread reads.
    QLabel first(text);
    during = first.sizeHint().width();
  }
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
  QLabel after(text);
  EXPECT_GT(during, 0);
  EXPECT_EQ(after.sizeHint().width(), during);
}

// The threads of this process, as the system lists them.
size_t ThreadCount() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// A start that ends before its application object is made (a display that
// cannot be opened, say) ends the thread waiting for its listing: the thread
// runs while the preload lasts and is gone with it.
TEST(FwFontPreloadTest, EndsWithoutAListing) {
  const size_t before = ThreadCount();
  for (int i = 0; i < 3; ++i) {
    {
      FwFontPreload fonts;
      EXPECT_EQ(ThreadCount(), before + 1);
    }
    // A joined thread leaves the system's list a moment after the join.
    EXPECT_TRUE(vtest::wait_until([&] { return ThreadCount() == before; })) << ThreadCount();
  }
}

}  // namespace
