/*
 * Keeps the last status of the library and turns a status array, or that last status, into one
 * line of text. The tables map codes to texts, and format_status picks a class word and a detail
 * by word 0 (and word 9), then adds the intrinsic name and mode in front and the code at the end.
 * idb__set_status, idb__set_last and idb__set_last_code write the LastStatus held in
 * idb__library(), which idb__last_status_text reads back. deliver copies the finished line into
 * the caller's buffer, cut to a limit when one is given.
 */
#include "database/client/status.h"

#include <cstdio>
#include <cstring>

#include "database/client/library.h"
#include "database/client/trace.h"

namespace {

// One code with its text; find searches the tables made of these rows in order.
struct CodeText {
  int code;
  const char* text;
};

// Word-0 conditions; codes from -137 to 99 are looked up as they stand, while the row 100 holds a
// %d pattern that format_status fills with the code modulo 100.
const CodeText kDbStatus[] = {
    {-1, "Unable to open database"},
    {-2, "Database in use"},
    {-3, "User name not recognized"},
    {-4, "Password does not match"},
    {-5, "Permission denied"},
    {-10, "No empty database slot"},
    {-11, "Bad database id"},
    {-12, "Conflicting lock request on write attempt"},
    {-14, "Database opened in readonly mode"},
    {-21, "Bad parameter value"},
    {-23, "No write access to data set"},
    {-24, "Bad write attempt on automatic master"},
    {-31, "Illegal mode"},
    {-35, "A deadlock condition has been detected"},
    {-52, "Item not an accessible seach item"},
    {-91, "Incompatible database version"},
    {-92, "Database requires creation"},
    {-94, "Database may be corrupt"},
    {-95, "No master set entry for current detail"},
    {-96, "Corrupt pointer value detected"},
    {-120, "Not enough memory to perform DBLOCK"},
    {-122, "Descriptor list bad"},
    {-123, "Illegal relational operator"},
    {-124, "Descriptor too short"},
    {-125, "Bad set name/number"},
    {-126, "Bad item name/numner"},
    {-127, "Attempt to lock using a compound item"},
    {-128, "Bad descriptor length for numeric item"},
    {-134, "Two descriptors conflict"},
    {-135, "Second lock not with wait option"},
    {-136, "descriptor length exceeds maximum"},
    {-137, "qualifier parameter of wrong type"},
    {11, "End of file reached"},
    {12, "Directed beginning of file"},
    {13, "Directed end of file"},
    {15, "End of chain reached"},
    {17, "No current record or record/key not found"},
    {18, "Broken chain"},
    {20, "Database locked or contains locks"},
    {22, "Dataset locked"},
    {23, "Entries locked within set"},
    {24, "Item conflicts with current locks"},
    {25, "Entry or entries already locked"},
    {27, "Relational operator type conflict"},
    {32, "Transaction nesting exceeds maximum"},
    {33, "No transaction active"},
    {34, "Server transaction level out of sync"},
    {36, "Timeout occured during execution"},
    {41, "Cant alter search item"},
    {43, "Duplicate key value"},
    {44, "Can't delete master with non-empty chains"},
    {50, "Insufficient user buffer"},
    {53, "Bad argument type"},
    {80, "Set not created/not online"},
    {94, "Corrupt data base opened in mode 8"},
    {100, "No chain head for path %d"},
};

// Secondaries (word 9) of the -700 class that are zero or negative; secondary 0 has no row, so
// -700 with secondary 0 renders as an unknown status.
const CodeText kClientStatus[] = {
    {-2, "Unable to connect server"},
    {-3, "Init failed"},
    {-4, "Argument buffer overflow"},
    {-5, "Problem during send"},
    {-6, "Problem during receive"},
    {-7, "Inconsistent ROOT structures detected"},
    {-8, "Inconsistent buffer size detected"},
    {-9, "Unknown server identifier"},
    {-10, "Server does not have required capabilities"},
};

// Secondaries of word-0 code -900.
const CodeText kDaemonStatus[] = {
    {-1, "Bad parameter"},
    {-2, "Internal error"},
    {-10, "No more sessions"},
    {-11, "No more database may be accessed"},
    {-12, "Database not found or not accessible"},
    {-13, "No more database access"},
    {-14, "Conflicting open mode"},
    {-15, "No more locks"},
    {-16, "Secondary lock with odd mode"},
    {-17, "No more files"},
    {-20, "Concurrent lock exists"},
    {-30, "Database is on remote filesystem"},
    {-31, "No permission to open the database"},
};

// Word-0 server classes from -801 to -809; -807 has no row because format_status renders it as
// LOCK.
const CodeText kServerClass[] = {
    {-801, "Storage handler failure"},   {-802, "Node operation failed"},   {-803, "FixRec operation failed"},
    {-804, "BTree operation failed"},    {-805, "Catalog failure"},         {-806, "OS operation failed"},
    {-808, "Server management failure"}, {-809, "Internal QUAREL failure"},
};

// Indexed by secondary - 100 for ISAM secondaries 100 to 118, which is exactly the 19 names held
// here.
const char* const kIsamNames[] = {"EDUPL",   "ENOTOPEN", "EBADARG",  "EBADKEY",  "ETOOMANY", "EBADFILE", "ENOTEXCL",
                                  "ELOCKED", "EKEXISTS", "EPRIMKEY", "EENDFILE", "ENOREC",   "ENOCURR",  "EFLOCKED",
                                  "EFNAME",  "ENOLOK",   "EBADMEM",  "EBADCOLL", "EVIRTUAL"};

// Names that the rendered line shows for word 5 after it is masked to its low 12 bits.
const CodeText kIntrinsics[] = {
    {401, "DBOPEN"},    {402, "PROBEBASE"}, {403, "DBCLOSE"}, {404, "DBFIND"},     {405, "DBGET"},    {406, "DBUPDATE"},
    {407, "DBPUT"},     {408, "DBDELETE"},  {409, "DBLOCK"},  {410, "DBUNLOCK"},   {411, "FORGESET"}, {412, "BLANKSET"},
    {413, "SCRAPBASE"}, {420, "DBLOGON"},   {421, "DBBEGIN"}, {422, "DBROLLBACK"}, {423, "DBCOMMIT"},
};

// Linear search that returns the text of the first row with the code, or null when no row has it.
template <size_t N>
const char* find(const CodeText (&table)[N], int code) {
  for (const CodeText& row : table)
    if (row.code == code) return row.text;
  return nullptr;
}

// Gives the name used only in the trace line of idb__set_last; any code not listed, a server's for
// instance, traces as S_STATUS.
const char* class_name(int code) {
  switch (code) {
    case S_REMOTE: return "S_REMOTE";
    case S_SYSTEM: return "S_SYSTEM";
    case S_BAD: return "S_BAD";
    case S_BADID: return "S_BADID";
    case S_SYSCAT: return "S_SYSCAT";
    case S_MGMT: return "S_MGMT";
    default: return "S_STATUS";
  }
}

// Returns a pointer into `path` itself rather than a copy, so the stored module lives as long as
// the string passed in (the __FILE__ literal of IDB_FAIL).
const char* module_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Text of a system error number, never null.
const char* system_error_text(int number) {
  const char* text = std::strerror(number);
  return text ? text : "Unknown error";
}

// The location text of a server failure into `out`; see idb__location_text.
const char* location_text(int code, char* out, size_t size) {
  // Bits 10 to 15 pick the module, bits 8 and 9 the kind, and the low 8 bits the number; for
  // example 1029 (0x405) gives module 1 BT, kind 0 E and number 5, so the text is "BTE005".
  if (code == -1) return "** unknown **";
  unsigned u = static_cast<unsigned>(code);
  unsigned module = (u >> 10) & 0x3f, kind = (u >> 8) & 3;
  const char* m = module == 0 ? "VOL" : module == 1 ? "BT" : module == 2 ? "SC" : "?";
  const char* k = kind == 0 ? "E" : kind == 1 ? "R" : "?";
  std::snprintf(out, size, "%s%s%03d", m, k, u & 0xff);
  return out;
}

// Renders word 0, 5, 8 and 9 into `out` (IDB_STATUS_TEXT_MAX bytes or more).
void format_status(int code, int intrinsic, int mode, int secondary, bool with_intrinsic, char* out, size_t size) {
  // A zero condition renders as the empty string, so a caller can test the first byte.
  out[0] = '\0';
  if (code == 0) return;
  char detail_buf[160];
  char location[IDB_LOCATION_TEXT_SIZE];
  const char* class_word = nullptr;
  const char* detail = nullptr;
  // The branches are tested in this order; a code that matches none of the classes falls through
  // to the plain table lookup at the end.
  if (code == -900) {
    class_word = "DAEMON";
    detail = find(kDaemonStatus, secondary);
  } else if ((code <= -801 && code >= -806) || code == -808 || code == -809) {
    const char* name = find(kServerClass, code);
    class_word = name ? name : "General server failure";
    // For -806 the secondary is a system error number, shown as a number; the other server classes
    // carry a location code in the secondary.
    if (code == -806) {
      std::snprintf(detail_buf, sizeof detail_buf, "errno %d", secondary);
      detail = detail_buf;
    } else {
      detail = location_text(secondary, location, sizeof location);
    }
  } else if (code == -807) {
    class_word = "LOCK";
    std::snprintf(detail_buf, sizeof detail_buf, "Internal failure (%d)", secondary);
    detail = detail_buf;
  } else if (code == -800) {
    class_word = "ISAM";
    // Secondaries from 100 to 118 name ISAM errors, and any other secondary is read as a system
    // error number.
    const char* name =
        secondary >= 100 && secondary <= 118 ? kIsamNames[secondary - 100] : system_error_text(secondary);
    std::snprintf(detail_buf, sizeof detail_buf, "#%d: %s", secondary, name);
    detail = detail_buf;
  } else if (code == -700) {
    class_word = "REMOTE";
    if (secondary <= 0) {
      detail = find(kClientStatus, secondary);
    } else {
      std::snprintf(detail_buf, sizeof detail_buf, "#%d: %s", secondary, system_error_text(secondary));
      detail = detail_buf;
    }
  } else if (code >= 100) {
    // Code 103 looks up row 100 and fills its %d with 3, which gives "No chain head for path 3";
    // code 250 looks up row 200, finds none, and renders as unknown.
    const char* pattern = find(kDbStatus, code - code % 100);
    if (pattern) {
      std::snprintf(detail_buf, sizeof detail_buf, pattern, code % 100);
      detail = detail_buf;
    }
  } else {
    detail = find(kDbStatus, code);
  }

  int used;
  // An unknown code still gets its bracketed code appended below, because only a truncated line
  // skips the suffix.
  if (!detail) {
    used = std::snprintf(out, size, "Unknown status code");
  } else if (with_intrinsic && intrinsic != 0) {
    const char* name = idb__intrinsic_name(intrinsic & 4095);
    // A word 5 whose low 12 bits name no intrinsic replaces the whole line, detail included.
    if (!name)
      used = std::snprintf(out, size, "Inconsistent status information");
    else if (class_word)
      used = std::snprintf(out, size, "%s(%d): %s: %s", name, mode, class_word, detail);
    else
      used = std::snprintf(out, size, "%s(%d): %s", name, mode, detail);
  } else if (class_word) {
    used = std::snprintf(out, size, "%s: %s", class_word, detail);
  } else {
    used = std::snprintf(out, size, "%s", detail);
  }
  // A line that already filled the buffer, or that failed to format, gets no code suffix.
  if (used < 0 || static_cast<size_t>(used) >= size) return;
  const auto at = static_cast<size_t>(used);
  // Codes below -699 (remote, server, ISAM and daemon) show their secondary too, as in "
  // [-700:-8]".
  if (code < -699)
    std::snprintf(out + at, size - at, " [%d:%d]", code, secondary);
  else
    std::snprintf(out + at, size - at, " [%d]", code);
}

// A limit of 0 copies the whole line, so the text must have room for IDB_STATUS_TEXT_MAX bytes;
// otherwise at most limit - 1 characters are copied before the NUL. It always returns 0.
int deliver(const char* line, char* text, size_t limit, int* length) {
  size_t n = std::strlen(line);
  if (limit != 0 && n >= limit) n = limit - 1;
  std::memcpy(text, line, n);
  text[n] = '\0';
  if (length) *length = static_cast<int>(n);
  return 0;
}

}  // namespace

// Sets all four fields, so a later idb__set_status(-1, ...) copies this code together with this
// secondary.
void idb__set_last(int code, int secondary, const char* module, int line) {
  LastStatus& last = idb__library().last;
  last.code = code;
  last.secondary = secondary;
  last.module = module_name(module);
  last.line = line;
  debug_printf('I', 2, "%s (%d,%d), file %s, line %d", class_name(code), code, secondary, last.module, line);
}

// A new status replaces both halves: a code never pairs with the secondary
// of an earlier failure.
void idb__set_last_code(int code) {
  LastStatus& last = idb__library().last;
  last.code = code;
  last.secondary = 0;
}

const LastStatus& idb__last_status() { return idb__library().last; }

// Words 5 and 8 are left as they are, so an intrinsic and mode stored before the failure still
// render; with code -1 word 0 takes the last code while the function still returns -1.
int idb__set_status(int code, int32_t* status) {
  LastStatus& last = idb__library().last;
  status[0] = code;
  status[4] = status[6] = status[7] = 0;
  if (code == -1) {
    status[0] = last.code;
    status[9] = last.secondary;
  } else {
    status[9] = 0;
    last.code = code;
    last.secondary = 0;
  }
  return -1;
}

// The intrinsic comes from word 5, the mode from word 8 and the secondary from word 9.
int idb__status_text(const int32_t* status, char* text, size_t limit, int* length) {
  char line[IDB_STATUS_TEXT_MAX];
  format_status(status[0], status[5], status[8], status[9], true, line, sizeof line);
  return deliver(line, text, limit, length);
}

// A limit of 0 means no bound, which is why the header demands a buffer of IDB_STATUS_TEXT_MAX
// bytes.
int idb_status_text(const int32_t* status, char* text, int* length) {
  return idb__status_text(status, text, 0, length);
}

// A zero intrinsic and a false flag leave out the intrinsic and mode part, because the last status
// stores neither.
int idb__last_status_text(char* text, size_t limit, int* length) {
  char line[IDB_STATUS_TEXT_MAX];
  const LastStatus& last = idb__last_status();
  format_status(last.code, 0, 0, last.secondary, false, line, sizeof line);
  return deliver(line, text, limit, length);
}

const char* idb__intrinsic_name(int number) { return find(kIntrinsics, number); }

// The text is written into one buffer shared through the library context, so the next call
// overwrites it.
const char* idb__location_text(int code) {
  IdbLibrary& library = idb__library();
  return location_text(code, library.location_text, sizeof library.location_text);
}
