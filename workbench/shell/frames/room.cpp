/*
 * Keeps the rooms in the order added; Install and Started walk them first to last, while Ended and
 * destruction walk them last to first.
 */
#include "workbench/shell/frames/room.h"

#include <utility>

// Popping from the back destroys the rooms newest first.
RoomList::~RoomList() {
  while (!rooms_.empty()) rooms_.pop_back();
}

Room& RoomList::Add(std::unique_ptr<Room> room) {
  rooms_.push_back(std::move(room));
  return *rooms_.back();
}

void RoomList::Install(RoomContext& context) {
  for (const std::unique_ptr<Room>& room : rooms_) room->Install(context);
}

void RoomList::Started(RoomContext& context) {
  for (const std::unique_ptr<Room>& room : rooms_) room->Started(context);
}

void RoomList::Ended(RoomContext& context) {
  for (auto room = rooms_.rbegin(); room != rooms_.rend(); ++room) (*room)->Ended(context);
}
