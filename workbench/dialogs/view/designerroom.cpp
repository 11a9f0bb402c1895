/*
 * Presents the dialog designer as a Room, whose hooks the environment calls in order: Install
 * makes the designer's plug and routes the files it claims to it, Started shows its documents in
 * the cross-reference pane, and Ended removes the opener again.
 */
#include "workbench/dialogs/view/designerroom.h"

#include <utility>

#include "workbench/dialogs/view/dlgshellplug.h"
#include "workbench/programs/view/programsplug.h"
#include "workbench/shell/frames/room.h"

namespace {

class DesignerRoom : public Room {
 public:
  DesignerRoom(DlgDesigner& designer, std::string plugin_dir)
      : designer_(designer), plugin_dir_(std::move(plugin_dir)) {}

  void Install(RoomContext& context) override {
    // The opener lambda captures this and calls plug_, so it must not outlive the room; Ended
    // unsets it.
    plug_ = Designer_Install(context.app, designer_, plugin_dir_);
    // From the command line, the recent files and the explorer alike.
    Programs_SetPluginOpener(context.app, [this](const std::string& path) { return plug_->OpenClaimedFile(path); });
  }
  // plug_ is set only by Install, so Started must follow it.
  void Started(RoomContext&) override { plug_->ShowInXref(); }
  void Ended(RoomContext& context) override { Programs_SetPluginOpener(context.app, nullptr); }

 private:
  DlgDesigner& designer_;
  std::string plugin_dir_;
  std::unique_ptr<DlgShellPlug> plug_;
};

}  // namespace

std::unique_ptr<Room> Designer_Room(DlgDesigner& designer, std::string plugin_dir) {
  return std::make_unique<DesignerRoom>(designer, std::move(plugin_dir));
}
