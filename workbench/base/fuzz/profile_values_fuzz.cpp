// Fuzzing target of how the environment reads its settings from the
// profile: every value may have any type and any content, list totals
// included. Each input line stores one value under the environment's key,
//
//     <type><section>|<key>=<data>
//
// type "s" a text, "d" a dword (data: a decimal number), "b" bytes, "m" a
// text list, "x" a text with variables; then every settings record and list
// is loaded as the environment loads them at start and on its pages.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "platform/registry.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/base/settings/cfgprofile.h"
#include "workbench/base/settings/cfgrecent.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/settings/findutil.h"

namespace {

uint32_t type_of(char c) {
  switch (c) {
    case 'd': return REG_TYPE_DWORD;
    case 'b': return REG_TYPE_BINARY;
    case 'm': return REG_TYPE_MULTI_SZ;
    case 'x': return REG_TYPE_EXPAND_SZ;
    default: return REG_TYPE_SZ;
  }
}

// Stores one "<type><section>|<key>=<data>" line; a line of another form is
// passed over.
void store_line(AppProfile* profile, const std::string& line) {
  size_t bar = line.find('|');
  size_t eq = bar == std::string::npos ? bar : line.find('=', bar);
  if (line.empty() || eq == std::string::npos) return;
  const std::string section = line.substr(1, bar - 1);
  const std::string key = line.substr(bar + 1, eq - bar - 1);
  const std::string data = line.substr(eq + 1);
  const uint32_t type = type_of(line[0]);
  const std::string full = profile_section_key(profile, section.c_str());
  if (type == REG_TYPE_DWORD) {
    uint32_t number = static_cast<uint32_t>(std::strtoul(data.c_str(), nullptr, 10));
    reg_set_dword(profile->store, REG_HIVE_USER, full.c_str(), key.c_str(), number);
  } else {
    reg_set_value(profile->store, REG_HIVE_USER, full.c_str(), key.c_str(), type, data.data(), data.size());
  }
}

struct Profile {
  std::string dir;
  AppProfile profile;
  Profile() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/profile-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    profile_init(&profile, reg_open_store(dir.c_str()), "Orvantis", "QX Varnica Development Environment");
    Cfg_SetProfile(&profile);
  }
};

void load_everything() {
  CfgSettings settings;
  settings.Load(1280, 1024);
  CfgMruFiles mru;
  mru.Load();
  CfgBreakpoints breakpoints;
  breakpoints.Load();
  CfgExplore explore;
  explore.Load();
  FindHistory find("Find");
  find.Load();
  Cfg_GetEnvironmentValue("PATH");
  Cfg_ListNames("Server");
  Cfg_ListNames("Passwords");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Profile* const p = new Profile();
  RegStore* store = p->profile.store;
  reg_begin(store, REG_HIVE_USER);
  reg_delete_key(store, REG_HIVE_USER, "Software");
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    store_line(&p->profile, text.substr(at, nl - at));
    at = nl + 1;
  }
  reg_end(store, REG_HIVE_USER);
  load_everything();
  return 0;
}
