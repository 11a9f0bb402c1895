/*
 * Opens an explore window on a folder named in the environment once the program has started, then
 * hands activation back to the document window that was active before. Tessarine_SnapshotHooks
 * does the work, and SnapshotRoom calls it from its Started step.
 */
#include "workbench/tessarine/snapshothooks.h"

#include <cstdlib>

#include <QMdiArea>
#include <QPointer>

#include "workbench/explorer/view/driveview.h"
#include "workbench/explorer/view/exploredoc.h"
#include "workbench/explorer/view/explorerroom.h"
#include "workbench/framework/fwapp.h"
#include "workbench/framework/fwchildframe.h"
#include "workbench/framework/fwmainframe.h"

void Tessarine_SnapshotHooks(FwApp& app, ExplorerWindows& explorer) {
  const char* folder = std::getenv("VARNICA_SNAPSHOT_EXPLORE");
  // Both variables must be set; without either, nothing opens.
  if (std::getenv("VARNICA_SNAPSHOT") == nullptr || folder == nullptr) return;
  // A QPointer turns null if the frame is destroyed while the explorer opens, so the restore below
  // is skipped.
  QPointer<FwChildFrame> active = app.MainFrame() ? app.MainFrame()->ActiveChild() : nullptr;
  explorer.NewExplorer();
  if (!explorer.Documents().empty()) explorer.Documents().back()->GetDriveView()->SelectPath(folder, false);
  if (active && active->mdiArea()) active->mdiArea()->setActiveSubWindow(active);
}

namespace {

class SnapshotRoom : public Room {
 public:
  explicit SnapshotRoom(ExplorerRoom& explorer) : explorer_(explorer) {}
  // Nothing to install: the hooks need the started application.
  void Install(RoomContext&) override {}
  void Started(RoomContext& context) override {
    // Without explore windows the hooks do not run.
    if (ExplorerWindows* windows = explorer_.Windows()) Tessarine_SnapshotHooks(context.app, *windows);
  }

 private:
  ExplorerRoom& explorer_;
};

}  // namespace

std::unique_ptr<Room> Tessarine_SnapshotRoom(ExplorerRoom& explorer) {
  return std::make_unique<SnapshotRoom>(explorer);
}
