#include "workbench/framework/fwfontpreload.h"

#include <QFontDatabase>

FwFontPreload::FwFontPreload() : thread_([] { QFontDatabase::families(); }) {}

FwFontPreload::~FwFontPreload() { thread_.join(); }
