// The program documents of an application: the template that makes them and
// the opener of the files a plug-in claims, kept together as one of the
// application's parts. The room's install (programsplug.h) fills it; the
// documents (progdocwin.h) find their template and the opener here.
#pragma once

#include <functional>
#include <string>

class FwApp;
class FwDocTemplate;

struct ProgDocKeep {
  // The template of the program documents; null before the install.
  FwDocTemplate* tmpl = nullptr;
  // Takes a file a plug-in file type claims: opens it and answers true
  // (empty: no plug-ins).
  std::function<bool(const std::string& path)> plugin_opener;
};

// The part of `app`.
ProgDocKeep& Programs_Keep(FwApp& app);
// The application's template of program documents; null before the install
// and without an application.
FwDocTemplate* Programs_Template();
// The opener of the files a plug-in claims (CProgDoc::OfferToPlugins), kept
// with `app`'s template of program documents: the designer sets it as it
// installs and drops it as the application ends (null: none).
void Programs_SetPluginOpener(FwApp& app, std::function<bool(const std::string& path)> opener);
// The opener kept with the application's template; null without an
// application.
std::function<bool(const std::string& path)>* Programs_PluginOpener();
