#include "workbench/tessarine/startprobe.h"

#include <sys/resource.h>

#include <cstdio>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "workbench/shell/frames/mainframe.h"
#include "workbench/tessarine/tessarinerun.h"

namespace {

// Tells the benchmark of the watched window's first paint and quits the
// event loop after it.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The processor time so far (every thread): steadier than the clock
      // on a loaded machine.
      rusage use{};
      getrusage(RUSAGE_SELF, &use);
      const double ms = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                        static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
      std::printf("painted %.3f\n", ms);
      std::fflush(stdout);
      QTimer::singleShot(0, [] { QApplication::exit(0); });
    }
    return false;
  }
  bool Seen() const { return seen_; }

 private:
  bool seen_ = false;
};

// The second reference: what any window with menus, a tool bar and a status
// bar pays before its first paint (the font database, the first text, the
// icon theme), with as many menus and buttons as the environment shows.
void AddBars(QMainWindow& window) {
  QIcon::setThemeName(QStringLiteral("Adwaita"));
  for (const char* title : {"&File", "&Edit", "&View", "&Project", "&Debug", "&Tools", "&Window", "&Help"}) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
    for (int i = 0; i < 8; ++i) menu->addAction(QStringLiteral("Command %1").arg(i));
  }
  QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
  for (const char* icon : {"document-new", "document-open", "document-save", "edit-cut", "edit-copy", "edit-paste",
                           "edit-undo", "edit-redo", "edit-find", "help-about"})
    bar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), QString::fromLatin1(icon));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
}

}  // namespace

int Tessarine_RunToFirstPaint(int argc, char** argv, StartProbe what) {
  FirstPaint watch;
  if (what != StartProbe::kEnvironment) {
    QApplication qt(argc, argv);
    QMainWindow window;
    if (what == StartProbe::kWindowWithBars) AddBars(window);
    window.resize(1000, 700);
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
  }
  char no_logo[] = "-nologo";
  char* args[] = {argv[0], no_logo, nullptr};
  const int code = Tessarine_Run(2, args, [&watch](CMainFrame* main) { main->installEventFilter(&watch); });
  return code == 0 && watch.Seen() ? 0 : 1;
}
