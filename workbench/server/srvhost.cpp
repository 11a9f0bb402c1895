#include "workbench/server/srvhost.h"

#include <cstdlib>

#include <QApplication>

#include "workbench/server/srvnet.h"

SrvHost::SrvHost(int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  app_ = new QApplication(argc, argv);
  net_ = std::make_unique<SrvNet>();
}

SrvHost::~SrvHost() {
  net_.reset();
  delete static_cast<QApplication*>(app_);
}
