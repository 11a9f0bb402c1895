/*
 * Makes, tracks and measures the fonts of the windowed designer. Each QFont that CreatePointFont
 * makes is recorded in a set kept as one of the application's parts, and a handle is read as a
 * QFont only after it is found there. Handles from 1 to FONT_STOCK_LAST are stock tokens rather
 * than pointers and map to the desktop's fixed or general font. Measure, FontOf and
 * DlgQt_ObjectFont resolve a handle this same way.
 */
#include "workbench/dialogs/view/dlgqtmeasurer.h"

#include <cstdint>
#include <set>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include "workbench/dialogs/document/dlgdesigner.h"
#include "workbench/dialogs/model/dlg_obj.h"
#include "workbench/dialogs/model/dlg_rootanchor.h"
#include "workbench/framework/fwapp.h"
#include "workbench/shell/controls/guiutil.h"

namespace {

// The fonts made by any Qt measurer, so that a foreign handle is never read:
// one of the application's parts. Those still made when it ends go with it.
struct QtFonts {
  QtFonts() = default;
  QtFonts(const QtFonts&) = delete;
  QtFonts& operator=(const QtFonts&) = delete;
  ~QtFonts() {
    // The set holds const void*, so each pointer is cast back to the QFont it was made as before
    // it is deleted.
    for (const void* f : made) delete static_cast<const QFont*>(f);
  }
  std::set<const void*> made;
};

// Null once the application is gone: then no font is made or known.
std::set<const void*>* MadeFonts() {
  FwApp* app = Fw_App();
  return app != nullptr ? &app->Part<QtFonts>().made : nullptr;
}

bool IsMadeFont(const void* handle) {
  const std::set<const void*>* fonts = MadeFonts();
  return fonts != nullptr && fonts->count(handle) != 0;
}

// A stock font arrives as a small integer in a handle. 3 gives token 3 when FONT_STOCK_LAST is at
// least 3, while 0 and any larger value, including every real pointer, give 0 for "not stock".
int StockToken(const void* handle) {
  const auto v = reinterpret_cast<uintptr_t>(handle);
  return v >= 1 && v <= FONT_STOCK_LAST ? static_cast<int>(v) : 0;
}

// The fixed-pitch stock fonts; the others are the general font.
bool StockIsFixed(int token) {
  return token == FONT_STOCK_SYSTEM_FIXED || token == FONT_STOCK_ANSI_FIXED || token == FONT_STOCK_OEM_FIXED;
}

// The heaviest weight that still counts as normal text.
constexpr int32_t kBoldWeight = 700;
// The largest point size (in tenths) a font is made at.
constexpr int32_t kMaxTenths = 100000;
constexpr int32_t kDefaultTenths = 80;

}  // namespace

DlgQtFontMeasurer::~DlgQtFontMeasurer() = default;

void* DlgQtFontMeasurer::CreatePointFont(const char* face, int32_t tenths, int32_t weight, bool italic) {
  std::set<const void*>* fonts = MadeFonts();
  // With no application there is no set to record the font in, so none is made.
  if (!face || !*face || fonts == nullptr) return nullptr;
  auto* f = new QFont(GUI_WindowText(face));
  // A size outside 1..kMaxTenths falls back to kDefaultTenths: 95 gives 9.5 points, while 0 or -5
  // gives 8.0.
  const int32_t t = tenths > 0 && tenths <= kMaxTenths ? tenths : kDefaultTenths;
  f->setPointSizeF(t / 10.0);
  // A weight of kBoldWeight or more is drawn bold, and anything lighter is regular.
  f->setBold(weight >= kBoldWeight);
  f->setItalic(italic);
  fonts->insert(f);
  return f;
}

void DlgQtFontMeasurer::DeleteFont(void* font) {
  std::set<const void*>* fonts = MadeFonts();
  // Only a handle still in the set is deleted, so a stock token, a foreign pointer or a second
  // delete of the same font does nothing.
  if (fonts != nullptr && fonts->erase(font)) delete static_cast<QFont*>(font);
}

size_t DlgQtFontMeasurer::LiveFonts() {
  const std::set<const void*>* fonts = MadeFonts();
  return fonts != nullptr ? fonts->size() : 0;
}

QFont DlgQtFontMeasurer::FontOf(const void* handle) const {
  if (int token = StockToken(handle))
    return QFontDatabase::systemFont(StockIsFixed(token) ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
  if (IsMadeFont(handle)) return *static_cast<const QFont*>(handle);
  return QApplication::font();
}

bool DlgQtFontMeasurer::Measure(void* font, const char* sample, int32_t* sample_width, DlgFontMetrics* metrics) {
  // An unknown handle is rejected before anything is written to metrics.
  if (!StockToken(font) && !IsMadeFont(font)) return false;
  const QFontMetrics fm(FontOf(font));
  metrics->avg_char_width = fm.averageCharWidth();
  metrics->height = fm.height();
  // QFontMetrics::leading() can be negative, so it is clamped to zero.
  metrics->external_leading = fm.leading() > 0 ? fm.leading() : 0;
  if (sample_width) *sample_width = fm.horizontalAdvance(GUI_WindowText(sample ? sample : ""));
  return true;
}

DlgQtMeasurerScope::DlgQtMeasurerScope(DlgDesigner& designer)
    : designer_(designer), previous_(designer.SetMeasurer(&measurer_)) {}

DlgQtMeasurerScope::~DlgQtMeasurerScope() { designer_.SetMeasurer(previous_); }

QFont DlgQt_ObjectFont(const DlgObject* obj) {
  DlgRootAnchor* root = obj ? obj->RootAnchor() : nullptr;
  if (!root) return QApplication::font();
  // A font id of zero, or one missing from the table, falls back to the table's default font
  // handle.
  const DlgFontEntry* entry = obj->FontId() ? root->Fonts().FindFont(obj->FontId()) : nullptr;
  const void* handle = entry ? entry->Handle() : root->Fonts().DefaultFont().hndl;
  if (int token = StockToken(handle))
    return QFontDatabase::systemFont(StockIsFixed(token) ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
  if (IsMadeFont(handle)) return *static_cast<const QFont*>(handle);
  return QApplication::font();
}
