// The plug-in records have one layout in C and in C++, and it is the pinned
// 64-bit one.
#include "workbench/dialogs/dlgplugin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "workbench/dialogs/document/tests/dlgplugin_layout.h"

extern "C" {
// These entries are filled by the C side from the same layout list, so they report each offset and
// size as the C compiler lays it out.
size_t dlgplugin_c_layout_count(void);
int dlgplugin_c_layout_row(size_t i, const char** record, const char** field, size_t* actual);
}

namespace {

// Holds one field offset or record size: actual is what this C++ build computes, expected is the
// value the layout list pins.
struct Row {
  std::string record;
  std::string field;
  size_t actual;
  size_t expected;
};

// The size form uses the field name "sizeof", as the C table does, so the names compare equal row
// by row.
#define LAYOUT_CXX_ROW(rec, field, expected) {#rec, #field, offsetof(rec, field), expected},
#define LAYOUT_CXX_SIZE(rec, expected) {#rec, "sizeof", sizeof(rec), expected},

const std::vector<Row> kRows = {DLGPLUGIN_LAYOUT(LAYOUT_CXX_ROW, LAYOUT_CXX_SIZE)};

TEST(DlgPluginLayout, CxxMatchesThePinnedLayout) {
  for (const Row& row : kRows) {
    EXPECT_EQ(row.actual, row.expected) << row.record << "." << row.field;
  }
}

// Both tables expand one list in one order, so C row i pairs with kRows[i]; checking the count
// first keeps the C indexes in range.
TEST(DlgPluginLayout, CMatchesCxxFieldByField) {
  ASSERT_EQ(dlgplugin_c_layout_count(), kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    const char* record = nullptr;
    const char* field = nullptr;
    size_t actual = 0;
    ASSERT_EQ(dlgplugin_c_layout_row(i, &record, &field, &actual), 0);
    EXPECT_EQ(kRows[i].record, record);
    EXPECT_EQ(kRows[i].field, field);
    EXPECT_EQ(actual, kRows[i].actual) << record << "." << field;
  }
  const char* record = nullptr;
  const char* field = nullptr;
  size_t actual = 0;
  // An index one past the end must be refused with -1.
  EXPECT_EQ(dlgplugin_c_layout_row(kRows.size(), &record, &field, &actual), -1);
}

}  // namespace
