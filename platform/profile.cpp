// The application profile on the registry store.
#include "platform/profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/hexdigit.h"
#include "platform/registry.h"

namespace {

// A profile with a null store uses the process's default store, which reg_default_store opens on
// first use.
RegStore* store_of(const AppProfile* profile) { return profile->store ? profile->store : reg_default_store(); }

// A name as a reason shows it: control characters as "\xNN".
std::string shown_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters and DEL become "\x" and the byte in hex, so a name with a line feed still
    // shows as one line in a reason.
    if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      hex_append_byte(&out, u);
    } else {
      out += c;
    }
  }
  return out;
}

// True for a status that wrote; else `failure` tells why, naming the key
// and value: the store's own account where a file failed, else the status.
bool noted(AppProfile* profile, int status, const std::string& key, const char* entry) {
  if (status == REG_OK) {
    profile->failure.clear();
    return true;
  }
  const char* store_text = reg_last_error(store_of(profile));
  // The store's text is used only for access, input/output and damaged-file statuses, where it
  // names the file and the system's reason. For any other status that text may be left over from
  // an earlier failure, so the reason is built from the status text and the key name instead.
  const bool file_failed = status == REG_ACCESS || status == REG_IO || status == REG_CORRUPT;
  std::string name = shown_name(key);
  if (entry != nullptr) name += std::string(" \"") + shown_name(entry) + "\"";
  profile->failure = file_failed && store_text != nullptr && *store_text != '\0'
                         ? std::string(store_text)
                         : std::string(reg_status_text(status)) + ": " + name;
  return false;
}

}  // namespace

// A null name gives an empty part: registry_key "Tool" with a null profile_name makes root
// "Software\Tool\".
void profile_init(AppProfile* profile, RegStore* store, const char* registry_key, const char* profile_name) {
  profile->store = store;
  profile->root = "Software\\";
  profile->root += registry_key ? registry_key : "";
  profile->root += "\\";
  profile->root += profile_name ? profile_name : "";
}

std::string profile_section_key(const AppProfile* profile, const char* section) {
  std::string key = profile->root;
  // A null or empty section means the application's key itself; section "View\Columns" becomes
  // root + "\View\Columns", a sub-key two levels down.
  if (section && *section) {
    key += "\\";
    key += section;
  }
  return key;
}

std::string profile_get_string(AppProfile* profile, const char* section, const char* entry, const char* fallback) {
  std::string text;
  std::string key = profile_section_key(profile, section);
  // Any failure gives the fallback: a missing key or value, a damaged file, or a value of another
  // type. A dword is such a type for reg_get_string.
  if (entry == nullptr || reg_get_string(store_of(profile), REG_HIVE_USER, key.c_str(), entry, &text) != REG_OK)
    return fallback ? fallback : "";
  return text;
}

bool profile_write_string(AppProfile* profile, const char* section, const char* entry, const char* value) {
  std::string key = profile_section_key(profile, section);
  RegStore* store = store_of(profile);
  // A key or value that no name could reach was never there to delete.
  if (entry == nullptr) {
    int status = reg_delete_key(store, REG_HIVE_USER, key.c_str());
    // This success skips noted, so `failure` keeps whatever it held before; only a call that
    // reaches noted clears it.
    return status == REG_NOT_FOUND || status == REG_INVALID || noted(profile, status, key, nullptr);
  }
  if (value == nullptr) {
    int status = reg_delete_value(store, REG_HIVE_USER, key.c_str(), entry);
    return status == REG_NOT_FOUND || status == REG_INVALID || noted(profile, status, key, entry);
  }
  return noted(profile, reg_set_string(store, REG_HIVE_USER, key.c_str(), entry, value), key, entry);
}

int profile_get_int(AppProfile* profile, const char* section, const char* entry, int fallback) {
  if (entry == nullptr) return fallback;
  std::string key = profile_section_key(profile, section);
  RegValueInfo value;
  if (reg_query_value(store_of(profile), REG_HIVE_USER, key.c_str(), entry, &value) != REG_OK) return fallback;
  // The dword's bits are read as a signed int, so 0xFFFFFFFF reads back as -1, which is what
  // profile_write_int stores for -1.
  if (uint32_t number; reg_dword_of(value.type, value.data, &number)) return static_cast<int>(number);
  if (value.type == REG_TYPE_SZ && !value.data.empty()) {
    const char* text = value.data.c_str();
    char* end = nullptr;
    errno = 0;
    long number = strtol(text, &end, 10);
    // Only a whole decimal text within int's range is taken. "42" gives 42 and " 7" gives 7, since
    // strtol skips leading blanks. "42x" falls back, and so does a number strtol marks ERANGE or
    // one beyond INT_MAX.
    if (errno == 0 && end && *end == '\0' && number >= INT_MIN && number <= INT_MAX) return static_cast<int>(number);
  }
  return fallback;
}

bool profile_write_int(AppProfile* profile, const char* section, const char* entry, int value) {
  // Unlike profile_write_string, a null entry deletes nothing here and leaves `failure` unchanged.
  if (entry == nullptr) return false;
  std::string key = profile_section_key(profile, section);
  return noted(profile,
               reg_set_dword(store_of(profile), REG_HIVE_USER, key.c_str(), entry, static_cast<uint32_t>(value)), key,
               entry);
}

bool profile_get_binary(AppProfile* profile, const char* section, const char* entry, std::string* out) {
  if (entry == nullptr) return false;
  std::string key = profile_section_key(profile, section);
  // Only a binary value is returned; a text or a dword under the same name gives false.
  return reg_get_binary(store_of(profile), REG_HIVE_USER, key.c_str(), entry, out) == REG_OK;
}

bool profile_write_binary(AppProfile* profile, const char* section, const char* entry, const void* data, size_t size) {
  if (entry == nullptr) return false;
  std::string key = profile_section_key(profile, section);
  return noted(profile, reg_set_binary(store_of(profile), REG_HIVE_USER, key.c_str(), entry, data, size), key, entry);
}

std::vector<std::string> profile_value_names(AppProfile* profile, const char* section) {
  std::vector<std::string> names;
  std::vector<RegValueInfo> values;
  std::string key = profile_section_key(profile, section);
  // Any failure gives an empty list, the same as a section without values.
  if (reg_enum_values(store_of(profile), REG_HIVE_USER, key.c_str(), &values) != REG_OK) return names;
  names.reserve(values.size());
  for (RegValueInfo& v : values) names.push_back(std::move(v.name));
  return names;
}

// Each begin must be matched by one profile_end; the hive stays locked until the outermost end.
void profile_begin(AppProfile* profile) { reg_begin(store_of(profile), REG_HIVE_USER); }

bool profile_end(AppProfile* profile) {
  // Only the outermost end writes the batch. A failure is reported against the application's key,
  // since the batch spans many keys.
  return noted(profile, reg_end(store_of(profile), REG_HIVE_USER), profile->root, nullptr);
}
