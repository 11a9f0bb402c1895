// What the pictures of the environment (scripts/pictures.sh) ask of a
// started tessarine beyond the window layer's own snapshot (fwsnapshot.h):
// VARNICA_SNAPSHOT_EXPLORE=folder, with VARNICA_SNAPSHOT set, opens an
// explore window on that folder once the start has finished; the document
// window active before stays active, so that the picture's commands go to
// it. Without those variables nothing happens.
#pragma once

#include <memory>

class ExplorerRoom;
class ExplorerWindows;
class FwApp;
class Room;

void Tessarine_SnapshotHooks(FwApp& app, ExplorerWindows& explorer);
// The same as the last room of the program's list: it runs the hooks once
// the application has started, on the explore windows of `explorer`.
std::unique_ptr<Room> Tessarine_SnapshotRoom(ExplorerRoom& explorer);
