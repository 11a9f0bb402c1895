// The program-server link as a room of the environment: it owns the link
// (SrvNet, the application's connections), plugged into the application's
// neighbour table as it installs, and adds the Server page to the
// Application Properties. The link goes with the room.
#pragma once

#include <memory>

class Room;

std::unique_ptr<Room> Server_Room();
