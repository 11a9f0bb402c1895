/*
 * A room whose Install adds the Server page and builds a server link on the context's neighbour
 * table; the link lives as long as the room.
 */
#include "workbench/server/view/serverroom.h"

#include <optional>

#include "workbench/server/srvnet.h"
#include "workbench/server/view/serverpage.h"
#include "workbench/shell/frames/room.h"

namespace {

class ServerRoom : public Room {
 public:
  void Install(RoomContext& context) override {
    Server_AddSettingsPages(context.settings_pages);
    // Calling Install again replaces the previous link.
    link_.emplace(context.neighbours);
  }

 private:
  std::optional<SrvNet> link_;
};

}  // namespace

std::unique_ptr<Room> Server_Room() { return std::make_unique<ServerRoom>(); }
