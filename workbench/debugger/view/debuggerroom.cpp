#include "workbench/debugger/view/debuggerroom.h"

#include "workbench/debugger/session/debugcore.h"
#include "workbench/debugger/view/debuggerwindows.h"
#include "workbench/debugger/view/debuginstall.h"
#include "workbench/debugger/view/debugpage.h"
#include "workbench/shell/frames/room.h"

namespace {

class DebuggerRoom : public Room {
 public:
  void Install(RoomContext& context) override {
    Debugger_AddSettingsPages(context.settings_pages);
    windows_ = Debugger_InstallWindows(context.app, core_);
    plug_ = Debugger_Install(context.app, core_, &windows_->variables);
  }

 private:
  // In the order they go in reverse: the plug, then the windows, then the
  // core they stand on.
  DebugCore core_;
  std::unique_ptr<DebuggerWindows> windows_;
  std::unique_ptr<DebuggerPlug> plug_;
};

}  // namespace

std::unique_ptr<Room> Debugger_Room() { return std::make_unique<DebuggerRoom>(); }
