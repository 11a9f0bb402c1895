// The explorer as a room of the environment: it installs the explore
// windows (Explorer_Install) over the settings, configuration and recent
// files it is handed, and keeps them as long as it lives.
#pragma once

#include <memory>

#include "workbench/shell/frames/room.h"

class ExplorerWindows;

class ExplorerRoom : public Room {
 public:
  ExplorerRoom();
  ~ExplorerRoom() override;
  void Install(RoomContext& context) override;
  // The explore windows; null before the install.
  ExplorerWindows* Windows() const { return windows_.get(); }

 private:
  std::unique_ptr<ExplorerWindows> windows_;
};
