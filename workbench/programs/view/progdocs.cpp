/*
 * Reaches the ProgDocKeep held as one of the application's parts, which keeps the program template
 * and the plug-in opener; the two calls without an `app` argument answer null when Fw_App gives no
 * application.
 */
#include "workbench/programs/view/progdocs.h"

#include <utility>

#include "workbench/framework/fwapp.h"

ProgDocKeep& Programs_Keep(FwApp& app) { return app.Part<ProgDocKeep>(); }

FwDocTemplate* Programs_Template() {
  FwApp* app = Fw_App();
  return app != nullptr ? Programs_Keep(*app).tmpl : nullptr;
}

void Programs_SetPluginOpener(FwApp& app, std::function<bool(const std::string& path)> opener) {
  Programs_Keep(app).plugin_opener = std::move(opener);
}

std::function<bool(const std::string& path)>* Programs_PluginOpener() {
  FwApp* app = Fw_App();
  return app != nullptr ? &Programs_Keep(*app).plugin_opener : nullptr;
}
