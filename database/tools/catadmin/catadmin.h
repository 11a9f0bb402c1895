// catadmin: administers the users, groups, group memberships and table
// privileges of a database server's catalog from a command file. Each
// statement is carried out at once against working copies of the catalog
// tables (copies.h); all changes of a run form one server transaction,
// committed at the end when no error was counted and rolled back otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A list of a statement: names (users, groups, tables) or privilege words
// ("dba", "connect", "uadmin", "dadmin", "dbpriv", "read", "write",
// "erase"). `all` stands for PUBLIC, ALL or ALL PRIVILEGES.
struct CatList {
  bool all = false;
  std::vector<std::string> names;
};

// Options of the run.
struct CatOptions {
  int verbose = 0;        // "-v", counted
  long error_limit = 10;  // "-e"; 0: no limit
  bool trace = false;     // any "-d": statement trace and copy dumps
};

// The server session the statements work on (actions.cpp).
struct CatSession;

// One run of catadmin, made in main and handed to every part: the options,
// the command file with the line being read, the message count and the
// session of the statements.
struct CatRun {
  CatOptions opt;
  // The command file read a line at a time: the current line (shown before
  // its first message) and its number.
  FILE* input = nullptr;
  int line_number = 0;
  bool line_open = false;  // the current line has not ended yet
  std::string line_text;
  int errors = 0;
  int reported_line = 0;          // the last line a message named
  CatSession* session = nullptr;  // null where no statement reaches a server
  int output_error = 0;           // errno of the first failed write to standard output
};

// Input: the scanner's input routine keeps the current line and its number.
void cat_input_open(CatRun& run, FILE* file);
size_t cat_input_read(CatRun& run, char* buffer, size_t size);
int cat_input_line(const CatRun& run);
const std::string& cat_input_text(const CatRun& run);

// Parses and carries out the statements up to the end or EXIT; 0, or not 0
// when the parser gave up (a syntax error at the end of the input).
int cat_parse(CatRun& run, bool debug);

// Message lines on standard output. Warnings and errors name the input line
// once; an error counts, and the error beyond the "-e" limit ends the run.
// Once the client library has run out of memory, the failure a message
// would tell of is the want of memory: the run ends with the memory panic.
void cat_warning(CatRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
void cat_error(CatRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An error line with the text of the client library's last status.
void cat_status_error(CatRun& run);
// "FATAL: <text>" (a null text: "Fatal error encountered - can't continue")
// and the end of the run with 1, nothing committed.
[[noreturn]] void cat_fatal(const char* text);
int cat_error_count(const CatRun& run);
// Ends the run after a failed allocation: the exit handler, then "Memory
// panic" on standard error, code 1.
[[noreturn]] void cat_memory_panic(CatRun& run);

// Keeps the error of the first write to standard output that failed (for
// the end of the run to say); call after each line written there.
void cat_note_output(CatRun& run);

// Statement trace on standard error (with "-d").
void cat_trace(const CatRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The statement actions, in the order of the statement table.
void act_connect(CatRun& run, const char* server);
void act_logon(CatRun& run, const char* user, const char* password);
void act_add_user(CatRun& run, const char* user, const char* password);
void act_del_user(CatRun& run, const CatList& users);
void act_user_pswd(CatRun& run, const char* user, const char* password);
void act_database(CatRun& run, const char* db);
void act_add_group(CatRun& run, const char* group);
void act_del_group(CatRun& run, const CatList& groups);
void act_user_priv(CatRun& run, bool grant, const CatList& privs, const CatList& users);
void act_group_priv(CatRun& run, bool grant, const CatList& privs, const CatList& groups);
void act_member(CatRun& run, bool grant, const CatList& groups, const CatList& users);
void act_table_priv(CatRun& run, bool grant, const CatList& privs, const CatList& tables, const CatList& groups);

// The end of the run: commits the transaction when no error was counted
// (false when the commit failed), or rolls it back.
bool cat_finish_commit(CatRun& run);
void cat_finish_rollback(CatRun& run);
// Closes the database catalog and the catalog connection (exit handler);
// once only.
void cat_close_session(CatRun& run);
