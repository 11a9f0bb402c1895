// Database calls of the client library: open, close and the information
// modes, and the set management of a database opened in mode 13.
//
// Every call fills the caller's ten-word status array (word 5: 401 open,
// 402 info, 403 close, 411 create, 412 erase, 413 purge; word 8: the mode)
// and returns status word 0, except idb_open, which returns the database id
// or -1. Failures the library finds itself are -11 (unknown database id or a
// malformed name), -21 (unknown or invisible set, item or index item), -31
// (a mode the call does not take), 50 (the caller's buffer is too short:
// status word 1 says how many bytes the answer needs) and the S_REMOTE
// class (-700, with the secondary code in word 9).
#pragma once

#include <cstdint>

// Open modes.
enum { IDB_OPEN_SHARED = 1, IDB_OPEN_MANAGE = 13 };
// Close modes: the database, one set, every set.
enum { IDB_CLOSE_DATABASE = 1, IDB_CLOSE_SET = 3, IDB_CLOSE_SETS = 4 };
// Information modes of idb_info; all but IDB_INFO_SET are answered from the
// root read at open.
enum {
  IDB_INFO_ITEM_NUMBER = 101,     // an item's number
  IDB_INFO_ITEM = 102,            // an item's name, type, size, count, attribute
  IDB_INFO_ITEMS = 103,           // every item's number
  IDB_INFO_SET_ITEMS = 104,       // the items of a set
  IDB_INFO_SET_NUMBER = 201,      // a set's number
  IDB_INFO_SET = 202,             // a set's name, type, record length, capacity, entries (the server)
  IDB_INFO_SET_FROM_ROOT = -202,  // a set's name, type and record length
  IDB_INFO_SETS = 203,            // every visible set's number
  IDB_INFO_ITEM_SETS = 204,       // the visible sets holding an item
  IDB_INFO_SET_PATHS = 301,       // a set's paths and their search items
  IDB_INFO_SET_KEY = 302,         // a set's search item and master
  IDB_INFO_INDEX_NUMBER = 501,    // an index item's number
  IDB_INFO_INDEX = 502,           // an index item's name and parts
  IDB_INFO_INDEXES = 503,         // every index item's number
  IDB_INFO_SET_INDEXES = 504,     // the index items of a set
};
// Default host and service of a database name without them.
#define IDB_DEFAULT_HOST "localhost"
#define IDB_DEFAULT_SERVICE "vevivu"
// Longest host-and-service part of a database name, in characters.
enum { IDB_MAX_HOST_PART = 79 };

// `name`: [host[:service]/]database.
int idb_open(const char* name, const char* password, int32_t mode, int32_t* status);
// Mode 1 closes the database, 3 a set (`set` a number or name), 4 the sets.
int idb_close(int dbid, const void* set, int32_t mode, int32_t* status);
// `qualifier` points at a 32-bit number or a name (at least 4 readable
// bytes); `length` is the buffer's size in bytes, 0 for no limit.
int idb_info(int dbid, const void* qualifier, int32_t mode, int32_t* status, void* buffer, int32_t length);
int idb_info_unbounded(int dbid, const void* qualifier, int32_t mode, int32_t* status, void* buffer);
// Mode 202 from the server: name, type letter and 3 blanks, record length,
// capacity, entry count (32 bytes).
int idb__info202(int dbid, int set, int32_t* status, void* buffer, int32_t length);

// Set management of a database opened in mode 13: `count` set numbers in
// `list` (count 0: every set). Each call drops the local context of the
// database whatever the outcome.
int idb_create(int dbid, int32_t mode, int32_t* status, int32_t count, const int32_t* list);
int idb_erase(int dbid, int32_t mode, int32_t* status, int32_t count, const int32_t* list);
// Mode 2 also removes the root file.
int idb_purge(int dbid, int32_t mode, int32_t* status, int32_t count, const int32_t* list);
