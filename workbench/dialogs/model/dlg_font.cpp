/*
 * Interns font descriptions in a doubly linked list keyed by a canonical text, makes each font
 * once through the table's measurer and stores its average width and line height. Stock fonts are
 * small integer tokens carried in pointers, while the headless measurer's fonts are heap records
 * it tracks in a set. Measure combines a measurer's metrics with the sample text and the edge
 * height, then lets the w and h expressions override them. ReleaseMeasurer has to run before a
 * windowed measurer is destroyed, because entries hold fonts it made.
 */
#include "workbench/dialogs/model/dlg_font.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "workbench/dialogs/model/dlg_prop.h"
#include "workbench/dialogs/model/expr.h"
#include "workbench/base/chain.h"
#include "workbench/base/sysassert.h"

namespace {

struct HeadlessFont {
  int32_t tenths;
  int32_t weight;
  bool italic;
};

// Entry ids are process-wide and never reused.
uint32_t font_id_counter = 0;

// A stock token is stored as the pointer's integer value; StockTokenOf reads back only values 1 to
// FONT_STOCK_LAST and gives 0 for anything else.
void* StockToken(int token) { return reinterpret_cast<void*>(static_cast<uintptr_t>(token)); }

int StockTokenOf(const void* hndl) {
  auto v = reinterpret_cast<uintptr_t>(hndl);
  return v >= 1 && v <= FONT_STOCK_LAST ? static_cast<int>(v) : 0;
}

struct StockName {
  const char* text;
  int token;
};

const StockName kStockNames[] = {
    {"SYSTEM", FONT_STOCK_SYSTEM},
    {"SYSTEM_FONT", FONT_STOCK_SYSTEM},
    {"SYSTEM_FIXED_FONT", FONT_STOCK_SYSTEM_FIXED},
    {"ANSI_VAR_FONT", FONT_STOCK_ANSI_VAR},
    {"ANSI_FIXED_FONT", FONT_STOCK_ANSI_FIXED},
    {"DEVICE_DEFAULT_FONT", FONT_STOCK_DEVICE_DEFAULT},
    {"DEFAULT_GUI_FONT", FONT_STOCK_DEFAULT_GUI},
    {"OEM_FIXED_FONT", FONT_STOCK_OEM_FIXED},
};

struct MeasureSymbols {
  int32_t w;
  int32_t h;
};

// Callback for expr_eval: returns 0 when the symbol is known and written to *value, and 1 for any
// other name.
int LookupMeasure(const char* name, double* value, void* context) {
  const auto* s = static_cast<const MeasureSymbols*>(context);
  if (std::strcmp(name, "w") == 0) {
    *value = s->w;
    return 0;
  }
  if (std::strcmp(name, "h") == 0) {
    *value = s->h;
    return 0;
  }
  return 1;
}

}  // namespace

void* DlgHeadlessFontMeasurer::CreatePointFont(const char* face, int32_t tenths, int32_t weight, bool italic) {
  // Returning null leaves the entry without a handle, and the table then measures it as the system
  // font.
  if (!face || !*face) return nullptr;
  auto* f = new HeadlessFont{tenths, weight, italic};
  fonts_.insert(f);
  return f;
}

void DlgHeadlessFontMeasurer::DeleteFont(void* font) {
  // Only handles in fonts_ are deleted, so a stock token, a foreign pointer or a second delete of
  // the same font does nothing.
  if (fonts_.erase(font)) delete static_cast<HeadlessFont*>(font);
}

bool DlgHeadlessFontMeasurer::Measure(void* font, const char* sample, int32_t* sample_width, DlgFontMetrics* metrics) {
  static const DlgFontMetrics kStock[] = {
      {8, 16, 0}, {8, 15, 0}, {6, 13, 0}, {8, 13, 0}, {8, 16, 0}, {7, 13, 0}, {8, 12, 0},
  };
  DlgFontMetrics m;
  if (int token = StockTokenOf(font)) {
    m = kStock[token - 1];
  } else if (fonts_.count(font)) {
    const auto* f = static_cast<const HeadlessFont*>(font);
    // A size outside 1 to 100000 tenths is measured as 8 points. For 10 points (100 tenths):
    // height (400 + 15) / 30 = 13, width (13 + 1) / 2 = 7 (8 when bold), leading 13 / 8 = 1.
    int32_t tenths = f->tenths > 0 && f->tenths <= 100000 ? f->tenths : 80;
    m.height = (4 * tenths + 15) / 30;
    if (m.height < 1) m.height = 1;
    m.avg_char_width = (m.height + 1) / 2 + (f->weight >= 700 ? 1 : 0);
    m.external_leading = m.height / 8;
  } else {
    return false;
  }
  *metrics = m;
  if (sample_width) {
    int64_t w = 0;
    for (const char* p = sample ? sample : ""; *p; ++p) {
      // With an average width of 7, "WM" measures 7 + 3 + 7 + 3 = 20 and "ab" measures 14; the sum
      // is kept in 64 bits and clipped to INT32_MAX.
      w += m.avg_char_width + ((*p == 'W' || *p == 'M') ? m.avg_char_width / 2 : 0);
    }
    *sample_width = w > INT32_MAX ? INT32_MAX : static_cast<int32_t>(w);
  }
  return true;
}

DlgFontEntry::DlgFontEntry(DlgFontTable* table, const char* text)
    : table_(table), id_(++font_id_counter), text_(DlgDupText(text)) {}

DlgFontEntry::~DlgFontEntry() {
  // Unlinking here lets the table's destructor keep deleting head until the list is empty.
  chain_unlink(table_->head, table_->tail, this);
  std::free(text_);
  if (font_) table_->Measurer().DeleteFont(font_);
}

DlgFontTable::DlgFontTable(DlgFontMeasurer* measurer) : measurer_(measurer ? measurer : &headless_) {
  default_.id = -1;
  default_.text = "SYSTEM_FONT";
  default_.size = -1;
  default_.sample = "X";
  default_.hndl = StockToken(FONT_STOCK_SYSTEM);
  // The default font goes through the same Measure: with the headless measurer, sample "X" gives
  // cx 8 and cy 16 + 0 + 2 * 2 = 20.
  Measure(default_.hndl, default_, &default_.cx, &default_.cy);
}

DlgFontTable::~DlgFontTable() {
  while (head) delete head;
}

void DlgFontTable::Measure(void* hndl, const font_info& info, int32_t* cx, int32_t* cy) const {
  DlgFontMetrics m;
  int32_t sample_width = 0;
  const char* sample = info.sample && *info.sample ? info.sample : nullptr;
  if (!hndl || !measurer_->Measure(hndl, sample, &sample_width, &m)) {
    // A handle the engine does not know is measured as the system font.
    hndl = StockToken(FONT_STOCK_SYSTEM);
    SYS_ASSERT(measurer_->Measure(hndl, sample, &sample_width, &m) && "font_info->hndl");
  }
  int32_t w = m.avg_char_width;
  // w becomes the sample's average character width, rounded down; without a sample the font's own
  // average width stands.
  if (sample) w = sample_width / static_cast<int32_t>(std::strlen(sample));
  // Line height adds the external leading and the edge height above and below; the sum is kept in
  // 64 bits and clipped.
  int64_t h = int64_t{m.height} + m.external_leading + 2 * int64_t{measurer_->EdgeHeight()};
  MeasureSymbols symbols{w, h > INT32_MAX ? INT32_MAX : static_cast<int32_t>(h)};
  double value = 0;
  int32_t result = 0;
  // wexpr is evaluated before hexpr, so hexpr sees the overridden w. A failed evaluation or a
  // value that does not convert to int32 leaves the measure as it was.
  if (info.wexpr && *info.wexpr && !expr_eval(info.wexpr, &value, LookupMeasure, &symbols) &&
      expr_to_int32(value, &result) == 0) {
    symbols.w = result;
  }
  if (info.hexpr && *info.hexpr && !expr_eval(info.hexpr, &value, LookupMeasure, &symbols) &&
      expr_to_int32(value, &result) == 0) {
    symbols.h = result;
  }
  *cx = symbols.w;
  *cy = symbols.h;
}

DlgFontEntry* DlgFontTable::AddFont(font_info* info, bool temporary) {
  SYS_ASSERT(info && "font_info");
  const char* text = info->text ? info->text : "";
  int32_t size = info->size;
  const char* face = text;
  // A leading "size." part sets the point size: "10.Arial" gives size 10 and face "Arial", while
  // ".Arial" keeps info->size. A non-digit or six digits before the dot gives null.
  if (const char* dot = std::strchr(text, '.')) {
    size_t digits = static_cast<size_t>(dot - text);
    if (digits > 5) return nullptr;  // no point size has that many digits
    for (const char* p = text; p < dot; ++p) {
      if (*p < '0' || *p > '9') return nullptr;
    }
    if (digits > 0) size = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    face = dot + 1;
  }
  size_t face_len = std::strlen(face);
  if (face_len < 1 || face_len > DLG_FONT_FACE_MAX) return nullptr;

  // The canonical text is the lookup key. "Arial" at 10 points, bold, becomes "Arial:10,bold", and
  // a later description with the same text shares that entry, temporary mark included.
  std::string canon(face);
  if (size >= 0) canon += ":" + std::to_string(size);
  if (info->style & FONT_BOLD) canon += ",bold";
  if (info->style & FONT_ITALIC) canon += ",italic";
  if (info->wexpr && *info->wexpr) canon += std::string(",w=") + info->wexpr;
  if (info->hexpr && *info->hexpr) canon += std::string(",h=") + info->hexpr;

  DlgFontEntry* entry = nullptr;
  for (DlgFontEntry* e = head; e; e = e->next) {
    if (std::strcmp(e->text_, canon.c_str()) == 0) {
      entry = e;
      break;
    }
  }
  if (!entry) {
    entry = new DlgFontEntry(this, canon.c_str());
    // In the table at once, so that a failed allocation below frees it with
    // the table's own unlinking; an entry left half made would give later
    // uses of the same font a null handle.
    chain_insert_after(head, tail, tail, entry);
    try {
      entry->size_ = size;
      entry->style_ = info->style;
      if (temporary) entry->marks_ |= DLG_FONT_TEMPORARY;
      if (info->hndl) {
        entry->hndl_ = info->hndl;
      } else {
        // Only a canonical text with no size or style parts can equal a stock name, such as
        // "SYSTEM_FONT" with a negative size.
        for (const StockName& s : kStockNames) {
          if (canon == s.text) entry->hndl_ = StockToken(s.token);
        }
        if (!entry->hndl_) {
          size_t colon = canon.find(':');
          // The face is the canonical text up to the first ':', or up to the first ',' when there
          // is no size part.
          std::string name = canon.substr(0, colon == std::string::npos ? canon.find(',') : colon);
          SYS_ASSERT(name.size() <= DLG_FONT_FACE_MAX && "len <= 32");
          // A negative size, or one whose tenths would overflow, asks for 0 tenths.
          int32_t tenths = size >= 0 && size <= INT32_MAX / 10 ? size * 10 : 0;
          entry->font_ = measurer_->CreatePointFont(name.c_str(), tenths, (info->style & FONT_BOLD) ? 700 : 400,
                                                    (info->style & FONT_ITALIC) != 0);
          entry->hndl_ = entry->font_;
        }
      }
      Measure(entry->hndl_, *info, &entry->cx_, &entry->cy_);
    } catch (...) {
      delete entry;
      throw;
    }
  }
  // The description is written back from the entry, so a reused entry replaces what the caller
  // passed, handle included.
  info->id = static_cast<int32_t>(entry->id_);
  info->text = entry->text_;
  info->size = entry->size_;
  info->style = entry->style_;
  info->hndl = entry->hndl_;
  info->cx = entry->cx_;
  info->cy = entry->cy_;
  return entry;
}

void DlgFontTable::ReleaseMeasurer(DlgFontMeasurer* going) {
  if (!going || measurer_ != going) return;
  for (DlgFontEntry* e = head; e; e = e->next) {
    if (!e->font_) continue;
    // A handle that was the made font becomes the system token before that font is deleted; a
    // handle the plug-in passed in stays as it was.
    if (e->hndl_ == e->font_) e->hndl_ = StockToken(FONT_STOCK_SYSTEM);
    measurer_->DeleteFont(e->font_);
    e->font_ = nullptr;
  }
  measurer_ = &headless_;
}

DlgFontEntry* DlgFontTable::FindFont(uint32_t id) const {
  for (DlgFontEntry* e = head; e; e = e->next) {
    if (e->id_ == id) return e;
  }
  return nullptr;
}

void DlgFontTable::DeleteTemporaryFonts() {
  for (DlgFontEntry* e = head; e;) {
    // next is read before the delete, because the destructor unlinks the entry.
    DlgFontEntry* n = e->next;
    if (e->marks_ & DLG_FONT_TEMPORARY) delete e;
    e = n;
  }
}

int32_t DlgFontTable::CharWidth(uint32_t id) const {
  const DlgFontEntry* e = FindFont(id);
  return e ? e->cx_ : default_.cx;
}

int32_t DlgFontTable::LineHeight(uint32_t id) const {
  const DlgFontEntry* e = FindFont(id);
  return e ? e->cy_ : default_.cy;
}

int32_t DlgFontTable::TextWidth(uint32_t id, const char* text) const {
  if (!text || !*text) return 0;
  const DlgFontEntry* e = FindFont(id);
  DlgFontMetrics m;
  int32_t width = 0;
  // An unknown handle falls back to the system font; the result is 0 when even that cannot be
  // measured.
  if (!measurer_->Measure(e ? e->hndl_ : default_.hndl, text, &width, &m) &&
      !measurer_->Measure(StockToken(FONT_STOCK_SYSTEM), text, &width, &m))
    return 0;
  return width;
}
