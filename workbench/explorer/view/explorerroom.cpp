/*
 * Installs the explore windows from the context's settings, configuration and recent files, and
 * owns them.
 */
#include "workbench/explorer/view/explorerroom.h"

#include "workbench/explorer/view/exploredoc.h"

ExplorerRoom::ExplorerRoom() = default;
ExplorerRoom::~ExplorerRoom() = default;

void ExplorerRoom::Install(RoomContext& context) {
  windows_ = Explorer_Install(context.explore, context.config, &context.recent_files);
}
