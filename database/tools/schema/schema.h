// schema: the schema compiler. The scanner and grammar read one schema
// source; the check-and-record routines below validate every construct and
// build the tables of the database (password classes, items, index items,
// sets with entries, paths and indexes, collating sequences); the listing
// prints through one paging writer; the catalog writer turns the tables into
// catalog rows inside one server transaction.
//
// Every table grows as needed: the limits of the database are checked and
// reported, never relied on for storage.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

// Limits of a database and of its parts.
enum {
  SCH_LINE_MAX = 255,           // characters of one source line
  SCH_TOKEN_MAX = 200,          // characters of one token
  SCH_NAME_MAX = 15,            // characters of an item, index item or set name
  SCH_NAME_MAX_COMPAT = 16,     // ... in compatibility mode
  SCH_NAME_KEEP = 16,           // characters kept of a longer name
  SCH_PASSWORD_MAX = 8,         // characters of a password
  SCH_CLASS_COUNT = 32,         // password classes 0 to 31
  SCH_SEGMENT_MAX = 7,          // segments of an index item
  SCH_INDEX_SIZE_LIMIT = 117,   // an index item's segment lengths stay below this
  SCH_KEY_MAX = 120,            // bytes of a master set's search item
  SCH_ENTRY_MAX = 4096,         // bytes of an entry
  SCH_PATH_MAX = 16,            // paths of a set
  SCH_SET_INDEX_MAX = 32,       // indexes of a set
  SCH_ITEM_MAX = 1024,          // items, index items, and both together
  SCH_SET_MAX = 199,            // data sets
  SCH_COLLATE_MAX = 32,         // collating sequences
  SCH_COLLATE_NAME_MAX = 80,    // characters of a collating sequence name
  SCH_COLLATE_DATA_MAX = 8000,  // bytes of one collating map
  SCH_COLLATE_HEADER = 88,      // bytes of a collating sequence file's header
};

// Internal item types.
enum : char {
  SCH_TYPE_BINARY = 'B',
  SCH_TYPE_DOUBLE = 'D',   // 32-bit integer
  SCH_TYPE_INTEGER = 'I',  // 16-bit integer
  SCH_TYPE_SHORT_REAL = 'S',
  SCH_TYPE_LONG_REAL = 'L',
  SCH_TYPE_STRING = 'X',
};

// Set types; 0 when the header named none that is valid.
enum : char { SCH_SET_AUTOMATIC = 'A', SCH_SET_MANUAL = 'M', SCH_SET_DETAIL = 'D' };

struct SchItem {
  std::string name;
  int number;
  char type;
  int count;  // sub-items, at least 1
  int size;   // bytes of one element
  uint32_t format;
  int refs;
};

struct SchSegment {
  int item;
  int length;  // bytes
};

struct SchIItem {
  std::string name;
  int number;  // continues after the items
  int refs;
  std::vector<SchSegment> segments;
};

struct SchPath {
  int set;        // the related set
  int set_path;   // the related set's index of the matching path
  int entry_pos;  // this set's entry position of the path item
  int sort_item;  // item number, -1 for none
};

struct SchIndex {
  int iitem;    // index item position
  int collate;  // 1-based position in the collating sequence list, 0 for none
};

struct SchSet {
  std::string name;
  int number;
  char type;
  uint32_t read_mask;
  uint32_t write_mask;
  long capacity;
  int path_count;  // declared count + 1; 0 when none was declared
  std::vector<int> entry;
  long entry_length;
  std::vector<SchPath> paths;
  std::vector<SchIndex> indexes;
  int error;
};

// One map of a collating sequence, as read from its file.
struct SchCollateMap {
  std::string name;                 // the map's own name from the header
  std::vector<unsigned char> data;  // the entries: per code a length byte and its bytes
};

struct SchCollate {
  std::string name;  // lower case
  std::vector<SchCollateMap> maps;
};

struct Schema {
  std::string db_name;
  int password_defined[SCH_CLASS_COUNT];
  std::string passwords[SCH_CLASS_COUNT];
  bool default_language;
  std::vector<SchItem> items;
  std::vector<SchIItem> iitems;
  std::vector<SchSet> sets;
  std::vector<SchCollate> collates;
  // Positions in items, iitems and sets by name, kept as each is appended.
  std::unordered_map<std::string, int> item_at;
  std::unordered_map<std::string, int> iitem_at;
  std::unordered_map<std::string, int> set_at;
};

// Settings of one run (command line and control lines).
struct SchOptions {
  int listing;
  int set_table;
  int no_catalog;  // -n or $CONTROL NOROOT
  int compat;      // -T
  int width;       // cut lines after this many characters; 0 = no cut
  int trace;       // parser trace level
  const char* user;
  const char* password;
  const char* host;
  const char* service;
};

// The line input of the source (input.cpp).
struct SchInput {
  FILE* file;
  long line_number;
  char line[SCH_LINE_MAX + 2];  // as read, for the listing and the messages
  char scan[SCH_LINE_MAX + 2];  // what the scanner gets
  size_t scan_length;
  size_t scan_pos;
  bool at_end;
};

// The paging writer's place (listing.cpp).
struct SchPager {
  int page;  // pages started so far
  int page_length;
  int lines_on_page;
  bool at_line_start = true;
  std::string title;       // $TITLE
  std::string next_title;  // $PAGE text for the next page
  bool has_next_title;
};

// The set and index item being defined: a position in their table, or
// SCH_SCRATCH for one that is checked but not recorded (a duplicate name, a
// header that did not parse).
enum { SCH_NONE = -2, SCH_SCRATCH = -1 };
struct SchCurrent {
  int set = SCH_NONE;
  SchSet scratch_set;
  int iitem = SCH_NONE;
  SchIItem scratch_iitem;
  bool iitem_size_reported = false;
  bool entry_length_reported = false;
  int last_entry_pos = -1;  // entry position of the item just listed, -1 when it was not recorded
};

// The first two tokens of the definition being read (a definition ends with
// ';'), and a section keyword met inside it: what a definition that failed
// to parse looked like, so that a list can tell a bad definition of its own
// from the start of a section whose keyword is missing.
struct SchDefinition {
  int first = 0, second = 0;
  std::string first_text, second_text;
  int keyword = 0;
  int seen = 0;
  bool ended = false;
};

// What the grammar keeps between its actions (sch_parse.y).
struct SchParseState {
  // What an item definition collected before it is checked.
  long item_count = -1;
  char* item_type = nullptr;
  long item_format = -1;
  // Set while the parser is inside a control line: its syntax errors are
  // reported by the control line's own warning.
  int in_control_line = 0;
  // One "Bad $CONTROL statement" per control line.
  int control_bad_reported = 0;
  SchDefinition def;
  // Whether "SETS:" was read: the sets then cannot lack it.
  bool sets_keyword_seen = false;
  void* scanner = nullptr;  // the scanner of the source (sch_scan.l)
};

// One run of the compiler, made in main and handed to every part: the
// tables, the settings, the construct being defined, the input, the listing
// and the parser's state.
struct SchContext {
  Schema sch{};
  SchOptions opt{};
  SchCurrent cur{};
  SchInput input{};
  SchPager pager{};
  SchParseState parse{};
  // How the front end ends the run after a fatal message: std::exit unless
  // a test harness put its own routine here (which must not return).
  void (*exit_hook)(int code) = nullptr;
};

// ---- Source input (input.cpp) ----
void sch_input_open(SchContext& cx, FILE* file);
// Hands the scanner the next line (cut, upper-cased, with its newline);
// 0 at the end of the source.
size_t sch_input_read(SchContext& cx, char* buffer, size_t max_size);

// ---- Scanner and parser (sch_scan.l, sch_parse.y) ----
// The scanner of the run's source: made before the parse, taken down after
// it (or after a fatal message that a test harness caught).
void sch_scan_start(SchContext& cx);
void sch_scan_finish(SchContext& cx);
// 0 when the parse ran to its end.
int sch_parse(SchContext& cx);

// ---- Paging writer (listing.cpp) ----
// Every line of standard output passes here; formatted pieces are cut at
// 255 characters.
void sch_print(SchContext& cx, const char* text);
void sch_printf(SchContext& cx, const char* format, ...) __attribute__((format(printf, 2, 3)));
// $CONTROL LINES=
void sch_page_length(SchContext& cx, int lines);
// $TITLE: sets (or with null clears) the title of the page headers.
void sch_set_title(SchContext& cx, const char* title);
// $PAGE: the title of the next page; with the listing on, a new page now.
void sch_new_page(SchContext& cx, const char* title);
// The print routine that the error reports use; `user` is the SchContext.
void sch_print_hook(void* user, const char* text);
void sch_print_set_table(SchContext& cx);
void sch_print_summary(SchContext& cx);
// The media record length of a set.
long sch_media_length(const SchSet& set);

// ---- Checks and tables (checks.cpp) ----
void sch_reset(SchContext& cx);
void sch_error(SchContext& cx, const char* message);
void sch_warning(SchContext& cx, const char* message);
void sch_db_name(SchContext& cx, const char* name);
void sch_db_volume(SchContext& cx, const char* volume);
void sch_default_language(SchContext& cx, const char* name);
void sch_password(SchContext& cx, long cls, const char* password);
// Item definitions: name, sub-item count (-1 when none was given), type
// word, format number (-1 when none).
void sch_item(SchContext& cx, const char* name, long count, const char* type, long format);
void sch_iitem_begin(SchContext& cx, const char* name);
void sch_iitem_segment(SchContext& cx, const char* item, long length);  // length -1: none given
void sch_iitem_end(SchContext& cx);
void sch_set_begin(SchContext& cx, const char* name, const char* type);
void sch_set_class(SchContext& cx, int write_list, long cls);
void sch_set_volume(SchContext& cx, const char* volume);
void sch_entry_item(SchContext& cx, const char* item);
void sch_entry_path_count(SchContext& cx, long count);
void sch_entry_path(SchContext& cx, const char* master, int primary, const char* sort_item);
void sch_set_index(SchContext& cx, const char* iitem, const char* collate);
void sch_set_capacity(SchContext& cx, long capacity);
void sch_set_end(SchContext& cx);
// Steps 1 to 4 of the final pass (only when no error was counted).
void sch_final_pass(SchContext& cx);
// The limits of the database.
void sch_check_limits(SchContext& cx);
long sch_error_count();
long sch_warning_count();
// Messages that end the run (exit 1).
[[noreturn]] void sch_fatal(SchContext& cx, const char* message);
[[noreturn]] void sch_exit(SchContext& cx, int code);

// ---- Collating sequence files (collate.cpp) ----
// Loads the maps of every collating sequence from the lib directory.
void sch_load_collates(SchContext& cx);
// Reads one map from the bytes of a file. Returns 0, or the error text
// (with %s for the sequence name); `corrupt` is set when the entries do
// not use the map data exactly.
const char* sch_collate_decode(const unsigned char* bytes, size_t size, SchCollateMap* map, bool* corrupt);
// The file of a collating sequence in one code set under `lib`.
std::string sch_collate_path(const char* lib, const std::string& name, const char* codeset);

// ---- Catalog writer (writer.cpp) ----
// Writes the database into the server's catalog; ends the run on failure.
void sch_write_catalog(SchContext& cx);
