/*
 * Reads set and item descriptions through the client library's info calls and turns a tool's set
 * operands into set numbers. setinfo_read and setinfo_items copy the name, the type letter and the
 * sizes out of fixed positions in an eight-word answer. setinfo_exp_items narrows the items to the
 * type, width and count the export writer needs. setinfo_operand_sets returns the list from info
 * 203 when no operand is given; otherwise it takes each operand as a number, or looks it up by
 * name.
 */
#include "database/tools/common/setinfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/client/client.h"
#include "database/client/database.h"
#include "database/client/root.h"
#include "database/client/status.h"
#include "database/tools/common/dbtool.h"

// Unlike setinfo_items, this returns a nonzero status word to the caller instead of ending the
// process. In the answer, bytes 0 to 15 hold the name, byte 16 the type letter, and words 5 and 7
// the record length and the entries.
int setinfo_read(int dbid, int set, int32_t* status, SetInfo* out) {
  int32_t answer[8] = {};
  idb_info(dbid, &set, 202, status, answer, sizeof answer);
  if (status[0] != 0) return status[0];
  std::memcpy(out->name, answer, EXP_NAME_LEN);
  out->name[EXP_NAME_LEN] = '\0';
  std::memcpy(&out->type, reinterpret_cast<const char*>(answer) + 16, 1);
  out->record_length = answer[5];
  out->entries = answer[7];
  return 0;
}

std::vector<SetItem> setinfo_items(int dbid, int set) {
  StatusArray status = {};
  std::vector<int32_t> numbers(1026);
  // The size is passed in bytes: 1026 words times 4 gives 4104. Word 0 holds the count of item
  // numbers that follow it.
  idb_info(dbid, &set, 104, status, numbers.data(), static_cast<int32_t>(numbers.size() * 4));
  fatal_error(status, 2010, "info 104");
  std::vector<SetItem> items;
  // The loop stops at the count in word 0 or at the end of the buffer, whichever comes first, so a
  // count above 1025 cannot read past the vector.
  for (int32_t k = 1; k <= numbers[0] && k < static_cast<int32_t>(numbers.size()); ++k) {
    int32_t number = numbers[static_cast<size_t>(k)];
    int32_t answer[8] = {};
    idb_info(dbid, &number, 102, status, answer, sizeof answer);
    fatal_error(status, 2020, "info 102");
    SetItem item;
    item.number = number;
    std::memcpy(item.name, answer, EXP_NAME_LEN);
    item.name[EXP_NAME_LEN] = '\0';
    std::memcpy(&item.type, reinterpret_cast<const char*>(answer) + 16, 1);
    item.width = answer[5];
    item.count = answer[6];
    items.push_back(item);
  }
  return items;
}

std::vector<ExpItem> setinfo_exp_items(const std::vector<SetItem>& items) {
  std::vector<ExpItem> out;
  // The order is kept, so the i-th ExpItem describes the i-th item of the set.
  for (const SetItem& i : items) out.push_back({i.type, i.width, i.count});
  return out;
}

SetArg::SetArg(const char* operand) {
  // Zeroing first leaves the tail of text filled with NULs. snprintf cuts a longer operand to fit
  // and still ends it with a NUL.
  std::memset(text, 0, sizeof text);
  std::snprintf(text, sizeof text, "%s", operand);
}

std::vector<int32_t> setinfo_operand_sets(int dbid, int argc, char** argv, int first, int* errors) {
  StatusArray status = {};
  std::vector<int32_t> sets;
  if (first >= argc) {
    const RootCache* root = idb__get_root(dbid);
    // The list has one word more than the root's set count, for the leading count. With no root
    // cached it holds only that count word.
    std::vector<int32_t> list(static_cast<size_t>(root ? root->set_count : 0) + 1);
    idb_info_unbounded(dbid, nullptr, 203, status, list.data());
    fatal_error(status, 1020, "info 203");
    for (int32_t i = 1; i <= list[0] && static_cast<size_t>(i) < list.size(); ++i)
      sets.push_back(list[static_cast<size_t>(i)]);
    return sets;
  }
  for (int i = first; i < argc; ++i) {
    const char* operand = argv[i];
    // An operand that starts with a digit is used as a set number without any lookup. atol ignores
    // trailing non-digits, so "5x" gives set 5.
    if (std::isdigit(static_cast<unsigned char>(operand[0]))) {
      sets.push_back(static_cast<int32_t>(std::atol(operand)));
      continue;
    }
    SetArg name(operand);
    int32_t number = 0;
    idb_info(dbid, name.text, 201, status, &number, 4);
    // Status -21 from the name lookup is reported for this operand and counted in *errors, and the
    // remaining operands are still processed. Any other failure ends the process through
    // fatal_error.
    if (status[0] == -21) {
      dbtool_error_about(operand, "Illegal set name");
      ++*errors;
      continue;
    }
    fatal_error(status, 1030, "info 201");
    sets.push_back(number);
  }
  return sets;
}
