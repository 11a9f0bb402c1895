// The environment's whole run, as tessarine makes it: the Qt application,
// the windows of every room installed, the application object started on
// the command line, the event loop, and what the end saves. The start-up
// benchmark's probe runs the same sequence.
#pragma once

#include <functional>

class CMainFrame;

// Called once the main window is shown and the start has finished, before
// the event loop runs.
using TessarineStarted = std::function<void(CMainFrame* main)>;

// argv[0] is the program; the rest is tessarine's command line. Returns the
// exit status.
int Tessarine_Run(int argc, char** argv, const TessarineStarted& started = nullptr);
