// The debugger as a room of the environment: it owns the debugger core (the
// debug session and the run-times it started), makes the debugger's windows
// on it and plugs it into the shell (debuggerwindows.h, debuginstall.h), and
// adds the Debug page to the Application Properties. The core goes with the
// room, after the windows and the plug, and before the server link its
// session's connection belongs to (the server room comes earlier in the
// program's list).
#pragma once

#include <memory>

class Room;

std::unique_ptr<Room> Debugger_Room();
