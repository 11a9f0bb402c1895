// The state of the database client library: one structure per library
// context, so that a process can hold several clients side by side. The
// library's calls take no context; they work on the installed one, which the
// tool makes in `main` (IdbLibraryScope) and tests make in their fixtures.
#pragma once

#include <cstddef>
#include <cstdio>

#include "database/client/status.h"
#include "database/client/tcp.h"

struct ClientContext;
struct ServerEntry;
struct DbContext;

// Trace letters 'A' to 'Z'.
enum { IDB_TRACE_LETTERS = 26 };
// Longest text of one trace line; a longer one is cut.
enum { IDB_TRACE_LINE_SIZE = 2048 };
// Room of the text idb__location_text hands out.
enum { IDB_LOCATION_TEXT_SIZE = 32 };

// The trace facility's output stream, levels and line buffer.
struct IdbTrace {
  FILE* stream = nullptr;
  signed char levels[IDB_TRACE_LETTERS] = {};
  char line[IDB_TRACE_LINE_SIZE] = {};
};

struct IdbLibrary {
  // The client-wide state, from the first start-up to idb__exit.
  ClientContext* client = nullptr;
  // Every server entry, newest first, and the running count of their ids,
  // which never restarts.
  ServerEntry* servers = nullptr;
  int server_counter = 0;
  // Every open database, newest first, and the running count of their ids,
  // which never restarts.
  DbContext* databases = nullptr;
  int dbid_counter = 0;
  // The last status and the text idb__location_text hands out.
  LastStatus last = {0, 0, "", 0};
  char location_text[IDB_LOCATION_TEXT_SIZE] = {};
  // The text tcp_error_text hands out, and whether the hex-dump trace of
  // received bytes shows their count only (tcp_conceal_received).
  char tcp_error_text[TCP_ERROR_TEXT_SIZE] = {};
  bool conceal_received = false;
  IdbTrace trace;
  // Set by SysCat_quiet_refusals.
  bool quiet_refusals = false;
  // Set when an allocation of the library failed (idb__no_memory).
  bool out_of_memory = false;
};

// The installed library context, or null.
IdbLibrary* idb_library();
// Makes `library` (null: none) the context of the library's calls; returns
// the one it replaces.
IdbLibrary* idb_library_install(IdbLibrary* library);
// The installed context; calling the library without one is a programming
// error (an assertion).
IdbLibrary& idb__library();

// The library's allocations: malloc, calloc and realloc, where a null answer
// also marks the installed context's want of memory (idb__no_memory).
void* idb__malloc(size_t size);
void* idb__calloc(size_t count, size_t size);
void* idb__realloc(void* block, size_t size);
// Marks the installed context (if any): an allocation failed, of the library
// or of a call it made (a name look-up, say).
void idb__no_memory();
// True once an allocation failed in the installed context. The failure it
// caused left a status of its own (an "Init failed", a catalog record not
// found, a logon refused), which does not say why: a tool asks this before
// it prints a failure, and names the want of memory in its place.
bool idb_out_of_memory();

// Frees what a context still holds without a word to the servers: open
// databases, server entries (their sockets closed), the client, and the trace
// stream unless it is standard output or standard error.
void idb__release_library(IdbLibrary* library);

// A library context that is installed while it lives: made at the top of a
// tool's `main`. Its end releases what the context still holds and installs
// again the context it replaced.
class IdbLibraryScope {
 public:
  IdbLibraryScope();
  ~IdbLibraryScope();
  IdbLibraryScope(const IdbLibraryScope&) = delete;
  IdbLibraryScope& operator=(const IdbLibraryScope&) = delete;

  IdbLibrary& library() { return library_; }

 private:
  IdbLibrary library_;
  IdbLibrary* replaced_;
};
