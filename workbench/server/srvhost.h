// A host for the server link in a program without windows of its own (the
// probe of the tests and the demo): the offscreen application whose event
// loop the link's nested waits run on, the window layer's application whose
// neighbour table the file layer finds the link in, and the link itself.
// The header is free of Qt.
#pragma once

#include <memory>

class FwApp;
class SrvNet;

class SrvHost {
 public:
  SrvHost(int& argc, char** argv);
  ~SrvHost();  // closes every connection first
  SrvHost(const SrvHost&) = delete;
  SrvHost& operator=(const SrvHost&) = delete;

  // The program's server link.
  SrvNet& Net() { return *net_; }

 private:
  void* app_;
  std::unique_ptr<FwApp> fw_;
  std::unique_ptr<SrvNet> net_;
};
