// How a room joins the environment. The program keeps one Room object for
// each room, in a list whose order is the order the rooms install in, and
// walks it: every room installs with what it is handed (RoomContext), the
// application starts, every room hears that it started (in the list's
// order), the event loop runs and the application ends, every room hears
// that it ended (in reverse order), and the rooms go in reverse order,
// before the application.
#pragma once

#include <memory>
#include <vector>

#include "workbench/shell/frames/yqapp.h"

class AppSheetPages;
class CMainFrame;

// What a room is handed: the application and its parts. A room may keep
// references to them for as long as it lives.
struct RoomContext {
  CYqApp& app;
  // The table the rooms reach each other through.
  ShellNeighbours& neighbours;
  // The application's settings and lists (yqapp.h).
  CfgSettings& config;
  CfgMruFiles& recent_files;
  CfgBreakpoints& breakpoints;
  CfgExplore& explore;
  // The pages of the Application Properties: a room adds its own as it
  // installs; the sheets built later show them.
  AppSheetPages& settings_pages;

  // The main frame: null until the application has started.
  CMainFrame* MainFrame() const { return app.MainWnd(); }
};

inline RoomContext Room_Context(CYqApp& app, AppSheetPages& settings_pages) {
  return {app, app.Neighbours(), app.Config(), app.MruFiles(), app.Breakpoints(), app.Explore(), settings_pages};
}

class Room {
 public:
  virtual ~Room() = default;
  // Registers the room's window kinds and command rows with the
  // application, adds its settings pages and plugs its neighbour objects
  // in. Called once, after the rooms before it in the list, before the
  // application starts.
  virtual void Install(RoomContext& context) = 0;
  // The application has started: its main window is there.
  virtual void Started(RoomContext& context) { (void)context; }
  // The application has ended (or its start failed); every room is still
  // there.
  virtual void Ended(RoomContext& context) { (void)context; }
};

// The program's rooms in their order. Each step walks them all: Install and
// Started in the list's order, Ended in reverse; the rooms go in reverse
// order when the list does.
class RoomList {
 public:
  RoomList() = default;
  RoomList(const RoomList&) = delete;
  RoomList& operator=(const RoomList&) = delete;
  ~RoomList();

  // Adds a room at the end; returns it.
  Room& Add(std::unique_ptr<Room> room);
  template <class R>
  R& Add(std::unique_ptr<R> room) {
    R& added = *room;
    Add(std::unique_ptr<Room>(std::move(room)));
    return added;
  }
  void Install(RoomContext& context);
  void Started(RoomContext& context);
  void Ended(RoomContext& context);
  size_t Count() const { return rooms_.size(); }

 private:
  std::vector<std::unique_ptr<Room>> rooms_;
};
