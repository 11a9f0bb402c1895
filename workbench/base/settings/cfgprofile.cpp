// Typed accessors of the application profile and their text forms.
#include "workbench/base/settings/cfgprofile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/profile.h"
#include "platform/registry.h"
#include "workbench/base/diag.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

namespace {

using WINDOWPLACEMENT = CfgPlacement;

// Null until Cfg_SetProfile; every accessor then uses the default profile through Cfg_Profile.
AppProfile* g_profile = nullptr;
// A failure to write is told once until a batch is written again: a profile
// that cannot be written (read-only) would otherwise ask for every value.
bool g_write_failing = false;
// Batches open now (only the outermost one writes), and whether a value in
// them could not be written.
int g_batch_depth = 0;
bool g_batch_failed = false;

// Built once on first use with a null store. report_write then falls back to reg_default_store()
// for the failure text.
AppProfile& default_profile() {
  static AppProfile profile;
  static bool ready = false;
  if (!ready) {
    profile_init(&profile, nullptr, "Orvantis", "QX Varnica Development Environment");
    ready = true;
  }
  return profile;
}

// A setting that could not be written is told to the user in a box (and
// logged), once until an outermost batch is written again (a single value
// or an inner batch may report success without writing); the settings
// interface has no way to hand the failure back.
void report_write(bool ok, bool written = false) {
  // Example: inside a batch, a failing value sets g_batch_failed and shows the box once. The
  // outermost batch then ends with written false, so g_write_failing stays set and later failures
  // are not shown. Only an outermost batch that ends with no failure inside it clears
  // g_write_failing.
  if (!ok && g_batch_depth > 0) g_batch_failed = true;
  if (ok && written) g_write_failing = false;
  if (ok || g_write_failing) return;
  g_write_failing = true;
  AppProfile* profile = Cfg_Profile();
  RegStore* store = profile->store ? profile->store : reg_default_store();
  // The profile's account of the failure; the store's where it has none.
  std::string reason = profile->failure.empty() ? std::string(reg_last_error(store)) : profile->failure;
  // A failure with no text from either source still gets a readable line in the box.
  if (reason.empty()) reason = "The settings store gave no reason.";
  Diag_ErrorBox("Settings Not Saved", "Settings could not be saved:\n%s", reason.c_str());
}

// Only space and tab count as blanks in the parsers below.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Never null: without a set profile the default one is used.
AppProfile* Cfg_Profile() { return g_profile ? g_profile : &default_profile(); }

void Cfg_SetProfile(AppProfile* profile) {
  g_profile = profile;
  // A newly set profile has its first write failure shown again. The batch depth is left as it is.
  g_write_failing = false;
}

CfgProfileBatch::CfgProfileBatch() {
  // Only the outermost batch clears the failure flag. Every batch is paired with profile_begin
  // here and profile_end in the destructor.
  if (g_batch_depth++ == 0) g_batch_failed = false;
  profile_begin(Cfg_Profile());
}

CfgProfileBatch::~CfgProfileBatch() {
  const bool ok = profile_end(Cfg_Profile());
  // The depth drops before report_write, so a depth of 0 marks the outermost batch, the only one
  // whose success counts as written.
  --g_batch_depth;
  report_write(ok, g_batch_depth == 0 && !g_batch_failed);
}

// ------------------------------------------------------------ strings, ints

std::string Cfg_GetString(const char* section, const char* key, std::string* out) {
  std::string text = profile_get_string(Cfg_Profile(), section, key, "");
  // An absent and an empty value both give empty text and leave *out untouched, so *out can carry
  // a default.
  if (out && !text.empty()) *out = text;
  return text;
}

void Cfg_PutString(const char* section, const char* key, const char* value) {
  SYS_ASSERT(key);
  // A null value is stored as the empty text; deleting goes through Cfg_DeleteValue instead.
  report_write(profile_write_string(Cfg_Profile(), section, key, value ? value : ""));
}

void Cfg_DeleteValue(const char* section, const char* key) {
  SYS_ASSERT(key);
  // A null value removes the key.
  report_write(profile_write_string(Cfg_Profile(), section, key, nullptr));
}

std::vector<std::string> Cfg_ValueNames(const char* section) { return profile_value_names(Cfg_Profile(), section); }

void Cfg_DeleteSection(const char* section) {
  SYS_ASSERT(section);
  // A null key and a null value remove the whole section.
  report_write(profile_write_string(Cfg_Profile(), section, nullptr, nullptr));
}

int Cfg_GetInt(const char* section, const char* key) { return profile_get_int(Cfg_Profile(), section, key, 0); }

int Cfg_GetInt(const char* section, const char* key, int32_t* out) {
  SYS_ASSERT(out);
  // The default -1 marks an absent value. Absent and negative values leave *out untouched and
  // return 0, so a return of 0 does not tell a stored 0 from a missing one.
  int value = profile_get_int(Cfg_Profile(), section, key, -1);
  if (value < 0) return 0;
  *out = value;
  return value;
}

int Cfg_GetInt(const char* section, const char* key, uint32_t* out) {
  SYS_ASSERT(out);
  int value = profile_get_int(Cfg_Profile(), section, key, -1);
  if (value < 0) return 0;
  *out = static_cast<uint32_t>(value);
  return value;
}

int Cfg_GetInt(const char* section, const char* key, uint16_t* out) {
  SYS_ASSERT(out);
  int value = profile_get_int(Cfg_Profile(), section, key, -1);
  if (value < 0) return 0;
  *out = static_cast<uint16_t>(value);
  return value;
}

void Cfg_PutInt(const char* section, const char* key, int value) {
  SYS_ASSERT(key);
  report_write(profile_write_int(Cfg_Profile(), section, key, value));
}

// ------------------------------------------------------------ booleans

bool Cfg_ParseBool(const char* text, bool* out) {
  if (text == nullptr) return false;
  while (is_blank(*text)) ++text;
  // Only the text before the first comma counts, with blanks trimmed and case ignored: "  on , x"
  // gives true. Any other word returns false and leaves *out untouched.
  const char* end = strchr(text, ',');
  if (!end) end = text + strlen(text);
  while (end > text && is_blank(end[-1])) --end;
  std::string word(text, end);
  if (strcasecmp(word.c_str(), "True") == 0 || strcasecmp(word.c_str(), "On") == 0) {
    *out = true;
    return true;
  }
  if (strcasecmp(word.c_str(), "False") == 0 || strcasecmp(word.c_str(), "Off") == 0) {
    *out = false;
    return true;
  }
  return false;
}

bool Cfg_GetBool(const char* section, const char* key, bool* out) {
  SYS_ASSERT(out);
  std::string text = Cfg_GetString(section, key);
  return Cfg_ParseBool(text.c_str(), out);
}

bool Cfg_GetFlag(const char* section, const char* key, uint32_t* flags, uint32_t bit) {
  SYS_ASSERT(flags);
  bool on = false;
  // Without a valid word the bit keeps its current state.
  if (!Cfg_GetBool(section, key, &on)) return false;
  if (on)
    *flags |= bit;
  else
    *flags &= ~bit;
  return true;
}

void Cfg_PutBool(const char* section, const char* key, bool value) {
  // "True"/"False" and "On"/"Off" are both read back by Cfg_ParseBool.
  Cfg_PutString(section, key, value ? "True" : "False");
}

void Cfg_PutOnOff(const char* section, const char* key, bool value) {
  Cfg_PutString(section, key, value ? "On" : "Off");
}

// ------------------------------------------------------------ colours

bool Cfg_ParseColor(const char* text, CfgColor* out) {
  if (text == nullptr || *text == '\0') return false;
  const char* first = strchr(text, ',');
  if (!first) return false;
  const char* second = strchr(first + 1, ',');
  if (!second) return false;
  // Two commas are required, and atoi stops at the first non-digit, so "12abc,3,4" gives red 12
  // and a non-numeric field gives 0.
  unsigned red = static_cast<unsigned>(atoi(text));
  unsigned green = static_cast<unsigned>(atoi(first + 1));
  unsigned blue = static_cast<unsigned>(atoi(second + 1));
  *out = Cfg_RGB(red, green, blue);
  return true;
}

bool Cfg_GetColor(const char* section, const char* key, CfgColor* out) {
  SYS_ASSERT(out);
  std::string text = Cfg_GetString(section, key);
  return Cfg_ParseColor(text.c_str(), out);
}

void Cfg_PutColor(const char* section, const char* key, CfgColor color) {
  char text[48];
  // The decimal triple written here is the form Cfg_ParseColor reads.
  snprintf(text, sizeof text, "%u,%u,%u", Cfg_Red(color), Cfg_Green(color), Cfg_Blue(color));
  Cfg_PutString(section, key, text);
}

// ------------------------------------------------------------ enumerations

const char* Cfg_EnumName(const CfgEnumEntry* table, int value) {
  SYS_ASSERT(table);
  // The table ends at the entry whose value is -1. An unknown value gives null.
  for (const CfgEnumEntry* e = table; e->value != -1; ++e)
    if (e->value == value) return e->name;
  return nullptr;
}

bool Cfg_GetEnum(const char* section, const char* key, const CfgEnumEntry* table, int* out) {
  SYS_ASSERT(table);
  SYS_ASSERT(out);
  std::string text = Cfg_GetString(section, key);
  if (text.empty()) return false;
  for (const CfgEnumEntry* e = table; e->value != -1; ++e) {
    if (strcasecmp(e->name, text.c_str()) == 0) {
      *out = e->value;
      return true;
    }
  }
  *out = table[0].value != -1 ? table[0].value : 0;
  return true;
}

void Cfg_PutEnum(const char* section, const char* key, const CfgEnumEntry* table, int value) {
  SYS_ASSERT(table);
  const char* name = Cfg_EnumName(table, value);
  // The value must be in the table.
  SYS_ASSERT(name);
  Cfg_PutString(section, key, name);
}

// ------------------------------------------------------------ number lists

bool Cfg_ParseHexList(const char* text, uint32_t* out, size_t count) {
  if (text == nullptr || count == 0) return false;
  std::string lower = text;
  // Case is folded first, so "0X1F" and "1f" read alike.
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const char* p = lower.c_str();
  if (*p == '\0') return false;
  size_t n = 0;
  uint32_t values[16];
  // The stack buffer holds 16 numbers, so a larger count is refused. *out is written only on full
  // success.
  if (count > 16) return false;
  for (;;) {
    while (is_blank(*p)) ++p;
    if (p[0] == '0' && p[1] == 'x') p += 2;
    int digits = 0;
    uint64_t value = 0;
    while (isxdigit(static_cast<unsigned char>(*p))) {
      // At most 16 hex digits, so the 64-bit accumulator cannot overflow. Only the low 32 bits are
      // kept: "0x100000005" reads as 5.
      if (++digits > 16) return false;
      int d = isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : *p - 'a' + 10;
      value = (value << 4) | static_cast<uint64_t>(d);
      ++p;
    }
    if (digits == 0) return false;
    while (is_blank(*p)) ++p;
    // More numbers than count fail. Fewer fail at the check after the loop, and a trailing comma
    // is allowed: "0x1, 2A ," with count 2 gives {1, 42}.
    if (n >= count) return false;
    values[n++] = static_cast<uint32_t>(value & 0xFFFFFFFFu);
    if (*p == ',') {
      ++p;
      while (is_blank(*p)) ++p;
      if (*p == '\0') break;
      continue;
    }
    if (*p != '\0') return false;
    break;
  }
  if (n != count) return false;
  memcpy(out, values, count * sizeof(uint32_t));
  return true;
}

std::string Cfg_FormatHexList(const uint32_t* values, size_t count) {
  std::string text;
  char number[24];
  for (size_t i = 0; i < count; ++i) {
    // Lowercase, unpadded and comma-joined: {1, 42} gives "0x1,0x2a".
    snprintf(number, sizeof number, "0x%lx", static_cast<unsigned long>(values[i]));
    if (i) text += ",";
    text += number;
  }
  return text;
}

bool Cfg_GetHex(const char* section, const char* key, uint32_t* out) {
  SYS_ASSERT(out);
  std::string text = Cfg_GetString(section, key);
  return Cfg_ParseHexList(text.c_str(), out, 1);
}

void Cfg_PutHex(const char* section, const char* key, uint32_t value) {
  Cfg_PutString(section, key, Cfg_FormatHexList(&value, 1).c_str());
}

bool Cfg_GetPair(const char* section, const char* key, int32_t* first, int32_t* second) {
  SYS_ASSERT(first);
  SYS_ASSERT(second);
  uint32_t values[2];
  std::string text = Cfg_GetString(section, key);
  // Negative numbers go through their 32-bit form and come back unchanged: -1 is stored as
  // 0xffffffff.
  if (!Cfg_ParseHexList(text.c_str(), values, 2)) return false;
  *first = static_cast<int32_t>(values[0]);
  *second = static_cast<int32_t>(values[1]);
  return true;
}

void Cfg_PutPair(const char* section, const char* key, int32_t first, int32_t second) {
  uint32_t values[2] = {static_cast<uint32_t>(first), static_cast<uint32_t>(second)};
  Cfg_PutString(section, key, Cfg_FormatHexList(values, 2).c_str());
}

bool Cfg_GetPlacement(const char* section, const char* key, CfgPlacement* out) {
  SYS_ASSERT(out);
  uint32_t v[10];
  std::string text = Cfg_GetString(section, key);
  // Exactly ten numbers are needed, in the order written by Cfg_PutPlacement: flags, showCmd,
  // minimum x and y, maximum x and y, then the normal rectangle's left, top, right and bottom.
  if (!Cfg_ParseHexList(text.c_str(), v, 10)) return false;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = v[0];
  out->showCmd = v[1];
  out->ptMinPosition = {static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
  out->ptMaxPosition = {static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5])};
  out->rcNormalPosition = {static_cast<int32_t>(v[6]), static_cast<int32_t>(v[7]), static_cast<int32_t>(v[8]),
                           static_cast<int32_t>(v[9])};
  return true;
}

void Cfg_PutPlacement(const char* section, const char* key, const CfgPlacement& placement) {
  // The placement's length must cover the structure.
  SYS_ASSERT(placement.length >= sizeof(WINDOWPLACEMENT));
  const CfgPlacement& p = placement;
  uint32_t v[10] = {
      p.flags,
      p.showCmd,
      static_cast<uint32_t>(p.ptMinPosition.x),
      static_cast<uint32_t>(p.ptMinPosition.y),
      static_cast<uint32_t>(p.ptMaxPosition.x),
      static_cast<uint32_t>(p.ptMaxPosition.y),
      static_cast<uint32_t>(p.rcNormalPosition.left),
      static_cast<uint32_t>(p.rcNormalPosition.top),
      static_cast<uint32_t>(p.rcNormalPosition.right),
      static_cast<uint32_t>(p.rcNormalPosition.bottom),
  };
  Cfg_PutString(section, key, Cfg_FormatHexList(v, 10).c_str());
}

// ------------------------------------------------------------ code pages

void Cfg_Roman8ToIso(void* buffer, size_t length) { Sys_ConvertCodepage(0, 1, buffer, length); }

// Passes the same two codes as Cfg_Roman8ToIso, in the opposite order.
void Cfg_IsoToRoman8(void* buffer, size_t length) { Sys_ConvertCodepage(1, 0, buffer, length); }
