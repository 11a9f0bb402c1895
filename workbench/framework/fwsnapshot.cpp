#include "workbench/framework/fwsnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwcommandtable.h"
#include "workbench/framework/fwnestedwait.h"
#include "platform/atomicfile.h"

namespace {

class SnapshotFilter : public QObject {
 public:
  SnapshotFilter(QWidget* window, QString path) : QObject(window), window_(window), path_(std::move(path)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !armed_) {
      armed_ = true;
      // Let the first paint (and the children's) finish, then grab.
      QTimer::singleShot(100, this, [this] { Take(); });
    }
    return false;
  }

 private:
  void Take() {
    if (!window_) return;
    // A request still waited for (a file opening from a server) would be
    // cut short by the close below, and the picture would not show its end.
    if (FwNestedWait::Depth() > 0) {
      QTimer::singleShot(kBusyRetryMs, this, [this] { Take(); });
      return;
    }
    if (!commands_run_) {
      commands_run_ = true;
      if (RunCommands()) {
        // Let what the commands showed lay itself out and paint first.
        QTimer::singleShot(kSettleMs, this, [this] { Take(); });
        return;
      }
    }
    QPixmap shot = window_->grab();
    if (!Fw_SavePicture(shot, path_)) fprintf(stderr, "tessarine: cannot write %s\n", path_.toLocal8Bit().constData());
    window_->close();
    EndOnceRunning();
  }

  // A window closed inside a nested loop before the application's own loop
  // began (a question while starting) quits nothing: the quit is repeated
  // until the application's loop takes it.
  static void EndOnceRunning() {
    auto* again = new QTimer(QCoreApplication::instance());
    QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::quit(); });
    again->start(kQuitRetryMs);
  }

  // Runs the commands of VARNICA_SNAPSHOT_COMMANDS; false when none ran.
  static bool RunCommands() {
    const char* list = std::getenv("VARNICA_SNAPSHOT_COMMANDS");
    FwApp* app = Fw_App();
    if (list == nullptr || *list == '\0' || app == nullptr) return false;
    bool ran = false;
    std::string names = list;
    size_t pos = 0;
    while (pos <= names.size()) {
      size_t comma = names.find(',', pos);
      if (comma == std::string::npos) comma = names.size();
      const std::string name = names.substr(pos, comma - pos);
      pos = comma + 1;
      if (name.empty()) continue;
      const int id = app->Commands().IdOfText(name);
      if (id != 0 && app->Commands().Trigger(id))
        ran = true;
      else
        fprintf(stderr, "tessarine: snapshot command \"%s\" %s\n", name.c_str(), id ? "is disabled" : "is unknown");
    }
    return ran;
  }

  // Time for a command's windows to settle before the grab.
  static constexpr int kSettleMs = 300;
  // How often the quit is repeated until the application's loop takes it.
  static constexpr int kQuitRetryMs = 200;
  // How often to look again while a request is waited for.
  static constexpr int kBusyRetryMs = 100;

  QPointer<QWidget> window_;
  QString path_;
  bool armed_ = false;
  bool commands_run_ = false;
};

// Saves the picture of the first modal window that comes up (a question,
// a dialog a command opened) once it has settled, then cancels it and every
// modal window after it, so that what opened them goes on and the run ends.
class DialogSnapshot : public QObject {
 public:
  DialogSnapshot(QObject* owner, QString path) : QObject(owner), path_(std::move(path)) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      seen_ = 0;
      return;
    }
    if (++seen_ < kSettlePolls) return;
    seen_ = 0;
    if (!taken_ && !Fw_SavePicture(modal->grab(), path_))
      fprintf(stderr, "tessarine: cannot write %s\n", path_.toLocal8Bit().constData());
    taken_ = true;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  // How often to look, and for how many looks a window must stay before
  // its picture is taken (its layout and first paint done).
  static constexpr int kPollMs = 100;
  static constexpr int kSettlePolls = 3;

  QString path_;
  QTimer timer_;
  int seen_ = 0;
  bool taken_ = false;
};

}  // namespace

bool Fw_WatchForSnapshot(QWidget* window) {
  const char* path = std::getenv("VARNICA_SNAPSHOT");
  if (path == nullptr || *path == '\0' || window == nullptr) return false;
  int width = 0, height = 0;
  const char* size = std::getenv("VARNICA_SNAPSHOT_SIZE");
  if (size != nullptr && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
    window->resize(width, height);
  window->installEventFilter(new SnapshotFilter(window, QString::fromLocal8Bit(path)));
  const char* dialog = std::getenv("VARNICA_SNAPSHOT_DIALOG");
  if (dialog != nullptr && *dialog != '\0') new DialogSnapshot(window, QString::fromLocal8Bit(dialog));
  return true;
}

bool Fw_SavePicture(const QPixmap& picture, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return false;
  const QByteArray name = path.toLocal8Bit();
  return atomic_save_file(name.constData(), bytes.constData(), static_cast<size_t>(bytes.size()), 0666) == 0;
}
