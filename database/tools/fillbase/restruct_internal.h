// What the restructuring scanner and parser share, made by rs_parse for one
// parse and handed to both: the input in lines, the current line for error
// lines, the error count, the token texts and the entry items go to.
#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "database/tools/fillbase/restruct.h"

struct RsState {
  FILE* in = nullptr;
  FILE* errors = nullptr;
  RsLookup* lookup = nullptr;
  RsOptions options;
  std::vector<RsSet>* out = nullptr;
  std::string line;        // the current line, upper case, with its newline
  long line_number = 0;    // of the current line
  long reported_line = 0;  // the last line whose text was printed with an error
  int errors_count = 0;
  std::deque<std::string> texts;  // token texts, alive for the whole parse
  char* raw = nullptr;            // getline buffer
  size_t raw_capacity = 0;
  size_t offset = 0;  // of the next character of `line` the scanner gets
  // The entry that item entries go to; `scratch_set` after a bad set.
  RsSet* current_set = nullptr;
  RsSet scratch_set;
  void* scanner = nullptr;  // the scanner of this parse (rs_scan.l)
};

// Hands the scanner the next line (upper case); 0 at the end.
size_t rs_input(RsState& s, char* buffer, size_t max_size);
// Reports an error of the current line.
void rs_error(RsState& s, const char* message);
// Keeps a token text for the parse and gives it back.
const char* rs_keep(RsState& s, const char* text, size_t length);

// Makes and takes down the scanner of a parse (`s.scanner`).
void rs_scan_start(RsState& s);
void rs_scan_finish(RsState& s);
