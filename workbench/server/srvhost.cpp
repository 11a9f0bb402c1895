/*
 * Builds the offscreen application, the window layer's application and the link, then destroys
 * them in the reverse order.
 */
#include "workbench/server/srvhost.h"

#include <cstdlib>

#include <QApplication>

#include "workbench/framework/fwapp.h"
#include "workbench/server/srvnet.h"
#include "workbench/shell/appneighbours.h"

SrvHost::SrvHost(int& argc, char** argv) {
  // The last argument 0 means a platform already set in the environment is kept.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  app_ = new QApplication(argc, argv);
  fw_ = std::make_unique<FwApp>();
  net_ = std::make_unique<SrvNet>(Shell_Neighbours(*fw_));
}

SrvHost::~SrvHost() {
  net_.reset();
  fw_.reset();
  delete static_cast<QApplication*>(app_);
}
