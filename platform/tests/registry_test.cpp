/*
 * Exercises the registry store, which keeps each hive as a text export file in a folder: user.reg
 * for REG_HIVE_USER and machine.reg for REG_HIVE_MACHINE. Each test gets its own temporary folder
 * and store from the fixture, changes it through the reg_* calls, and then checks either the raw
 * file text or what a second store reads from the same files. The second store is the test's
 * evidence that a change reached the disk rather than staying in memory. The cases cover value
 * round trips, file mode, links, FIFOs, name rules, damaged input, batches, concurrent processes,
 * size limits and outside edits.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

// Members are built before SetUp and destroyed after the destructor body, and dir is declared
// first, so the folder exists before either store is opened and is removed only after both are
// closed.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { store = reg_open_store(dir.path().c_str()); }
  void TearDown() override { reg_close_store(store); }

  // A second store on the same files: sees only what reached the disk.
  RegStore* reopen() {
    // Each call closes the store the previous call returned, so a pointer from an earlier reopen
    // must not be used after the next one; on the first call other is still nullptr.
    reg_close_store(other);
    other = reg_open_store(dir.path().c_str());
    return other;
  }

  // Raw bytes of the user hive, used to check the exact text and to compare a file before and
  // after a refused change.
  std::string user_file() { return vtest::read_file(dir.file("user.reg")); }

  vtest::TempDir dir;
  RegStore* store = nullptr;
  RegStore* other = nullptr;

 public:
  // Runs after TearDown has closed store, so the reopened store is the last one closed.
  ~Registry() override { reg_close_store(other); }
};

const char* const kKey = "Software\\Orvantis\\QX Varnica";

TEST_F(Registry, EveryValueKindSurvivesTheFile) {
  // Every byte value 0..255, NUL and 0xff included, so the binary case shows no byte is lost or
  // escaped wrongly.
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
  };
  // Each case stresses one part of the text format: quotes and backslashes in a name and its data,
  // an empty string, line breaks, bytes above 0x7f, the empty name, DWORDs given as four raw
  // bytes, and a multi-string with embedded NULs.
  const std::vector<Case> cases = {
      {"Plain", REG_TYPE_SZ, "C:/Program Files/varnica"},
      {"Quotes \"and\" \\slashes\\", REG_TYPE_SZ, "say \"hi\" at C:\\TMP\\"},
      {"Empty", REG_TYPE_SZ, ""},
      {"Lines", REG_TYPE_SZ, "first\nsecond\r\n\ttabbed"},
      {"HighBytes", REG_TYPE_SZ, "caf\xe9 \xa1\xff"},
      {"", REG_TYPE_SZ, "the default value"},
      {"Zero", REG_TYPE_DWORD, std::string(4, '\0')},
      {"AllOnes", REG_TYPE_DWORD, std::string(4, '\xff')},
      {"Binary", REG_TYPE_BINARY, all_bytes},
      {"NoBytes", REG_TYPE_BINARY, ""},
      {"Expand", REG_TYPE_EXPAND_SZ, "%HOME%/x"},
      {"Multi", REG_TYPE_MULTI_SZ, std::string("a\0b\0\0", 5)},
  };
  // Values are set in this order, and the checks below expect enumeration to return them in the
  // same order.
  for (const Case& c : cases)
    ASSERT_EQ(reg_set_value(store, REG_HIVE_USER, kKey, c.name, c.type, c.data.data(), c.data.size()), REG_OK)
        << c.name;

  // Reading through a fresh store proves the values came back from the file, not from the first
  // store's memory.
  RegStore* fresh = reopen();
  std::vector<RegValueInfo> values;
  ASSERT_EQ(reg_enum_values(fresh, REG_HIVE_USER, kKey, &values), REG_OK);
  ASSERT_EQ(values.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(values[i].name, cases[i].name);
    EXPECT_EQ(values[i].type, cases[i].type) << cases[i].name;
    EXPECT_EQ(values[i].data, cases[i].data) << cases[i].name;
  }

  std::string text = user_file();
  // rfind with start position 0 can only match at the start, so this asserts the file begins with
  // the REGEDIT4 header.
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica]\n"), std::string::npos);
  EXPECT_NE(text.find("\"Quotes \\\"and\\\" \\\\slashes\\\\\"=\"say \\\"hi\\\" at C:\\\\TMP\\\\\"\n"),
            std::string::npos);
  // The value with the empty name is written as @.
  EXPECT_NE(text.find("@=\"the default value\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"AllOnes\"=dword:ffffffff\n"), std::string::npos);
  // Binary data is written as comma-separated hex bytes after hex:, starting 00,01,02 for
  // all_bytes.
  EXPECT_NE(text.find("\"Binary\"=hex:00,01,02,"), std::string::npos);
  // A string holding a line break can't go out quoted; it is written as hex(1) in 16-bit
  // little-endian units, so the "f" of "first" becomes 66,00.
  EXPECT_NE(text.find("\"Lines\"=hex(1):66,00,"), std::string::npos);

  uint32_t number = 0;
  EXPECT_EQ(reg_get_dword(fresh, REG_HIVE_USER, kKey, "AllOnes", &number), REG_OK);
  // Four 0xff bytes read back as a DWORD give 0xFFFFFFFF.
  EXPECT_EQ(number, 0xFFFFFFFFu);
  std::string s;
  // A DWORD is not converted to text: asking for it as a string is refused with REG_WRONG_TYPE.
  EXPECT_EQ(reg_get_string(fresh, REG_HIVE_USER, kKey, "Zero", &s), REG_WRONG_TYPE);
}

TEST_F(Registry, UserHiveIsPrivate) {
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "Software\\X", "SecurePswd", "00ff"), REG_OK);
  struct stat st;
  ASSERT_EQ(stat(dir.file("user.reg").c_str(), &st), 0);
  // The first write creates the user hive with owner-only access, whatever names and values it
  // holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, AUserHiveThatIsALinkStaysALink) {
  vtest::TempDir elsewhere;
  vtest::write_file(elsewhere.file("kept.reg"), "REGEDIT4\r\n\r\n");
  // The store is closed and opened again only after the link is in place, so it starts from the
  // link rather than from a hive it already knew.
  reg_close_store(store);
  ASSERT_EQ(symlink(elsewhere.file("kept.reg").c_str(), dir.file("user.reg").c_str()), 0);
  store = reg_open_store(dir.path().c_str());
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "Software\\X", "Name", "value"), REG_OK);
  struct stat st;
  ASSERT_EQ(lstat(dir.file("user.reg").c_str(), &st), 0);
  // lstat, not stat: it checks that user.reg is still the link itself and was not replaced by a
  // regular file.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The new value landed in the file the link points to.
  EXPECT_NE(vtest::read_file(elsewhere.file("kept.reg")).find("\"Name\"=\"value\""), std::string::npos);
}

// A FIFO in the user hive's place held every read and write in open(2)
// for ever: it is refused at once as not a regular file, and stays a FIFO.
TEST_F(Registry, AUserHiveThatIsAFifoIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo(dir.file("user.reg").c_str(), 0600), 0);
  std::string value;
  // A read reports REG_IO and returns rather than waiting in open for a writer on the FIFO.
  EXPECT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_IO);
  EXPECT_NE(std::string(reg_last_error(store)).find("not a regular file"), std::string::npos) << reg_last_error(store);
  EXPECT_NE(reg_set_string(store, REG_HIVE_USER, "A", "v", "x"), REG_OK);
  EXPECT_NE(std::string(reg_last_error(store)).find("not a regular file"), std::string::npos) << reg_last_error(store);
  struct stat st;
  ASSERT_EQ(lstat(dir.file("user.reg").c_str(), &st), 0);
  // A refused write leaves the FIFO in place instead of renaming a file over it.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "Software\\Orvantis\\App", "AutoSave", "On"), REG_OK);
  // Differently cased names reach the same key and value: this set overwrites "On" with "Off"
  // rather than adding a second entry.
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "SOFTWARE\\orvantis\\APP", "AUTOSAVE", "Off"), REG_OK);
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "software\\ORVANTIS\\Other", "x", "1"), REG_OK);

  RegStore* fresh = reopen();
  std::vector<std::string> keys;
  // An empty key path lists the top-level keys; the three spellings of the first segment give one
  // key, "Software".
  ASSERT_EQ(reg_enum_keys(fresh, REG_HIVE_USER, "", &keys), REG_OK);
  EXPECT_EQ(keys, std::vector<std::string>{"Software"});
  ASSERT_EQ(reg_enum_keys(fresh, REG_HIVE_USER, "sOfTwArE\\orvantis", &keys), REG_OK);
  // Subkeys come back in creation order and with the spelling from their first set.
  EXPECT_EQ(keys, (std::vector<std::string>{"App", "Other"}));
  std::vector<RegValueInfo> values;
  ASSERT_EQ(reg_enum_values(fresh, REG_HIVE_USER, "software\\orvantis\\app", &values), REG_OK);
  ASSERT_EQ(values.size(), 1u);
  // The name keeps the spelling from the first set while the data is the latest one.
  EXPECT_EQ(values[0].name, "AutoSave");
  EXPECT_EQ(values[0].data, "Off");
}

TEST_F(Registry, DeletingAKeyTakesEverythingBelowIt) {
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "A\\B\\C", "v", "1"), REG_OK);
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "A\\B", "w", "2"), REG_OK);
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "A\\Keep", "k", "3"), REG_OK);

  // The path is matched without regard to case, and the delete removes B, its value w and the
  // subkey C below it.
  EXPECT_EQ(reg_delete_key(store, REG_HIVE_USER, "a\\b"), REG_OK);
  EXPECT_EQ(reg_key_exists(store, REG_HIVE_USER, "A\\B\\C"), REG_NOT_FOUND);
  EXPECT_EQ(reg_key_exists(store, REG_HIVE_USER, "A\\B"), REG_NOT_FOUND);
  EXPECT_EQ(reg_key_exists(store, REG_HIVE_USER, "A\\Keep"), REG_OK);
  // A key that is already gone gives REG_NOT_FOUND, not REG_OK.
  EXPECT_EQ(reg_delete_key(store, REG_HIVE_USER, "A\\B"), REG_NOT_FOUND);

  // Value names match without regard to case too; the second delete finds nothing.
  EXPECT_EQ(reg_delete_value(store, REG_HIVE_USER, "A\\Keep", "K"), REG_OK);
  EXPECT_EQ(reg_delete_value(store, REG_HIVE_USER, "A\\Keep", "k"), REG_NOT_FOUND);
  // Removing a key's last value leaves the key itself in place.
  EXPECT_EQ(reg_key_exists(store, REG_HIVE_USER, "A\\Keep"), REG_OK);
  // The root (empty path) can't be deleted.
  EXPECT_EQ(reg_delete_key(store, REG_HIVE_USER, ""), REG_INVALID);
}

TEST_F(Registry, BadNamesAreRefused) {
  // Refused key paths: an empty segment, a leading or trailing separator, a line break and a
  // control character.
  for (const char* key : {"A\\\\B", "\\A", "A\\", "A\nB", "A\\B\x01"})
    EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, key, "v", "x"), REG_INVALID) << key;
  EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, "A", "line\nbreak", "x"), REG_INVALID);
  // A 300-character key path is refused as too long.
  EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, std::string(300, 'k').c_str(), "v", "x"), REG_INVALID);
  // A DWORD must be exactly four bytes; two bytes are refused.
  EXPECT_EQ(reg_set_value(store, REG_HIVE_USER, "A", "d", REG_TYPE_DWORD, "ab", 2), REG_INVALID);
  // No refused call created the hive file.
  EXPECT_FALSE(vtest::file_exists(dir.file("user.reg")));
}

TEST_F(Registry, HandWrittenExportIsRead) {
  // This header differs from the REGEDIT4 the store writes: a UTF-8 byte order mark, the version
  // 5.00 header, CRLF line ends, a comment line and a hex list split with a trailing backslash.
  vtest::write_file(dir.file("machine.reg"),
                    "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                    "\r\n"
                    "; installed by hand\r\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvantis\\QX Varnica\\Directories]\r\n"
                    "\"BaseDirectory\"=\"/opt/varnica\"\r\n"
                    "@=\"default\"\r\n"
                    "\"Count\"=dword:C\r\n"
                    "\"Blob\"=hex:01,02,\\\r\n"
                    "  03,04\r\n");
  std::string text;
  // Key and value names in lower case still find the upper-case entries in the file.
  EXPECT_EQ(
      reg_get_string(store, REG_HIVE_MACHINE, "software\\orvantis\\qx varnica\\directories", "basedirectory", &text),
      REG_OK);
  EXPECT_EQ(text, "/opt/varnica");
  // A nullptr value name reads the @ default value.
  EXPECT_EQ(reg_get_string(store, REG_HIVE_MACHINE, "SOFTWARE\\Orvantis\\QX Varnica\\Directories", nullptr, &text),
            REG_OK);
  EXPECT_EQ(text, "default");
  uint32_t count = 0;
  EXPECT_EQ(reg_get_dword(store, REG_HIVE_MACHINE, "SOFTWARE\\Orvantis\\QX Varnica\\Directories", "Count", &count),
            REG_OK);
  // The dword data is hex, so C reads as 12.
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(reg_get_binary(store, REG_HIVE_MACHINE, "SOFTWARE\\Orvantis\\QX Varnica\\Directories", "Blob", &text),
            REG_OK);
  // The continued line joins with the first, giving the four bytes 01..04.
  EXPECT_EQ(text, std::string("\x01\x02\x03\x04"));
}

TEST_F(Registry, DamagedFileIsReportedAndNeverOverwritten) {
  // Each text breaks one rule: no header, a value before any key, the wrong root for this hive, an
  // open quote, nine hex digits that don't fit 32 bits, a non-hex digit, an odd byte count for
  // 16-bit text, a continuation with nothing after it, an unknown escape and an empty key segment.
  const std::vector<std::string> damaged = {
      "not a registry\n",
      "REGEDIT4\n\"v\"=\"value outside a key\"\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Wrong]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"unterminated\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0g\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex(1):41,00,42\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:01,\\\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\\q\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n",
  };
  for (const std::string& text : damaged) {
    vtest::write_file(dir.file("user.reg"), text);
    std::string value;
    EXPECT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_CORRUPT) << text;
    // The error message names the file, so the user can find the damaged hive.
    EXPECT_NE(std::string(reg_last_error(store)).find("user.reg"), std::string::npos);
    EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, "A", "new", "x"), REG_CORRUPT) << text;
    EXPECT_EQ(reg_delete_key(store, REG_HIVE_USER, "A"), REG_CORRUPT) << text;
    // Neither the refused set nor the refused delete rewrote the damaged file, so nothing in it is
    // lost.
    EXPECT_EQ(user_file(), text);
  }
  vtest::write_file(dir.file("user.reg"), "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n\"w\"=bogus\n");
  std::string value;
  EXPECT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_CORRUPT);
  EXPECT_NE(std::string(reg_last_error(store)).find("line 4"), std::string::npos) << reg_last_error(store);
}

TEST_F(Registry, ReadOnlyHiveRefusesWrites) {
  // Writes to the machine hive are refused with REG_ACCESS before any file is created; the user
  // hive stays writable.
  reg_set_writable(store, REG_HIVE_MACHINE, false);
  EXPECT_EQ(reg_set_string(store, REG_HIVE_MACHINE, "A", "v", "x"), REG_ACCESS);
  EXPECT_FALSE(vtest::file_exists(dir.file("machine.reg")));
  EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, "A", "v", "x"), REG_OK);
}

TEST_F(Registry, BatchWritesOnceAtTheOutermostEnd) {
  ASSERT_EQ(reg_begin(store, REG_HIVE_USER), REG_OK);
  // Batches nest: a second begin only deepens the count, and only the matching outermost end
  // writes.
  ASSERT_EQ(reg_begin(store, REG_HIVE_USER), REG_OK);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, "Batch", std::to_string(i).c_str(), static_cast<uint32_t>(i)),
              REG_OK);
  EXPECT_EQ(reg_delete_value(store, REG_HIVE_USER, "Batch", "7"), REG_OK);
  // Changes in an open batch are visible at once, so the second delete of "7" finds nothing.
  EXPECT_EQ(reg_delete_value(store, REG_HIVE_USER, "Batch", "7"), REG_NOT_FOUND);
  uint32_t v = 0;
  EXPECT_EQ(reg_get_dword(store, REG_HIVE_USER, "Batch", "49", &v), REG_OK);
  ASSERT_EQ(reg_end(store, REG_HIVE_USER), REG_OK);
  // The inner end writes nothing; the file doesn't exist until the outer end.
  EXPECT_FALSE(vtest::file_exists(dir.file("user.reg")));
  ASSERT_EQ(reg_end(store, REG_HIVE_USER), REG_OK);
  // One end more than begins is refused.
  EXPECT_EQ(reg_end(store, REG_HIVE_USER), REG_INVALID);

  std::vector<RegValueInfo> values;
  ASSERT_EQ(reg_enum_values(reopen(), REG_HIVE_USER, "Batch", &values), REG_OK);
  // 50 values set minus the one deleted gives 49 on disk.
  EXPECT_EQ(values.size(), 49u);
}

TEST_F(Registry, TwoProcessesWritingKeepEachOthersKeys) {
  const int kWrites = 40;
  // Each process writes 40 values under its own key, one save per value, so the saves interleave.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RegStore* mine = reg_open_store(dir.path().c_str());
    int failures = 0;
    for (int i = 0; i < kWrites; ++i)
      failures +=
          reg_set_dword(mine, REG_HIVE_USER, "Child", std::to_string(i).c_str(), static_cast<uint32_t>(i)) != REG_OK;
    reg_close_store(mine);
    // _exit skips atexit handlers and static destructors, so the forked copy of the test framework
    // doesn't run its end-of-process work a second time.
    _exit(failures == 0 ? 0 : 1);
  }
  int failures = 0;
  for (int i = 0; i < kWrites; ++i)
    failures +=
        reg_set_dword(store, REG_HIVE_USER, "Parent", std::to_string(i).c_str(), static_cast<uint32_t>(i)) != REG_OK;
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(failures, 0);

  for (const char* key : {"Child", "Parent"}) {
    std::vector<RegValueInfo> values;
    ASSERT_EQ(reg_enum_values(reopen(), REG_HIVE_USER, key, &values), REG_OK);
    // Each key holds all 40 values, so no save by one process dropped values the other had saved
    // in between.
    EXPECT_EQ(values.size(), static_cast<size_t>(kWrites)) << key;
  }
}

TEST_F(Registry, WriteTheReaderWouldRefuseLeavesTheHiveAsItWas) {
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, kKey, "Keep", "kept"), REG_OK);
  // 600,000 characters read back as a quoted string, but with a newline
  // they go out as 16-bit units: twice the reader's limit for one value.
  std::string plain(600000, 'a');
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, kKey, "Plain", plain.c_str()), REG_OK);
  std::string before = user_file();
  std::string lines = plain;
  lines[300000] = '\n';
  // The refusal comes before anything is written: the error names the value and the file text is
  // unchanged.
  EXPECT_EQ(reg_set_string(store, REG_HIVE_USER, kKey, "Lines", lines.c_str()), REG_TOO_BIG);
  EXPECT_NE(std::string(reg_last_error(store)).find("Lines"), std::string::npos) << reg_last_error(store);
  EXPECT_EQ(user_file(), before);

  // 1 MiB values, each three bytes a byte in the file, until the file would
  // pass its limit.
  std::string mib(REG_MAX_VALUE, '\x5a');
  int written = 0;
  int status = REG_OK;
  for (; written < 10; ++written) {
    // Taken on each pass, so after the loop it holds the file as it was just before the refused
    // write.
    before = user_file();
    status =
        reg_set_binary(store, REG_HIVE_USER, kKey, ("Big" + std::to_string(written)).c_str(), mib.data(), mib.size());
    if (status != REG_OK) break;
  }
  EXPECT_EQ(status, REG_TOO_BIG);
  // At least four 1 MiB values fit before the file reaches its limit; the fifth or a later one is
  // refused.
  EXPECT_GE(written, 4);
  EXPECT_NE(std::string(reg_last_error(store)).find("limit"), std::string::npos) << reg_last_error(store);
  EXPECT_EQ(user_file(), before);

  // Both the store that saw the refusal and a fresh one give Keep, Plain and then Big0 to
  // Big(written-1), so the refused value is neither in memory nor on disk.
  for (RegStore* reader : {store, reopen()}) {
    std::vector<RegValueInfo> values;
    ASSERT_EQ(reg_enum_values(reader, REG_HIVE_USER, kKey, &values), REG_OK);
    ASSERT_EQ(values.size(), static_cast<size_t>(2 + written));
    EXPECT_EQ(values[0].data, "kept");
    EXPECT_EQ(values[1].data, plain);
    for (int i = 0; i < written; ++i) EXPECT_EQ(values[static_cast<size_t>(2 + i)].data, mib) << i;
  }
}

TEST_F(Registry, EveryChangeOfTheFileIsSeenByTheNextRead) {
  ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, "A", "v", "one"), REG_OK);
  std::string value;
  ASSERT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_OK);
  // Another writer: a new file of the same size renamed into place.
  ASSERT_EQ(reg_set_string(reopen(), REG_HIVE_USER, "A", "v", "two"), REG_OK);
  // The first store must not reuse its copy of the hive even though the new file has the same
  // size.
  ASSERT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_OK);
  EXPECT_EQ(value, "two");
  // A hand edit in place.
  vtest::write_file(dir.file("user.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"three\"\n");
  ASSERT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_OK);
  EXPECT_EQ(value, "three");
  ASSERT_EQ(unlink(dir.file("user.reg").c_str()), 0);
  // Once the file is removed, the value read before is gone as well.
  EXPECT_EQ(reg_get_string(store, REG_HIVE_USER, "A", "v", &value), REG_NOT_FOUND);
}

TEST_F(Registry, ManySiblingsAndValuesKeepTheirOrderAndNames) {
  // One batch builds 300 subkeys and 300 values under Many, written once at the end.
  ASSERT_EQ(reg_begin(store, REG_HIVE_USER), REG_OK);
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, ("Many\\K" + n).c_str(), "v", static_cast<uint32_t>(i)), REG_OK);
    ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, "Many", ("V" + n).c_str(), static_cast<uint32_t>(i)), REG_OK);
  }
  ASSERT_EQ(reg_end(store, REG_HIVE_USER), REG_OK);
  // Deleting V10 and K10 by lower-case names takes one entry from each list, so index 10 now holds
  // K11 and V11.
  EXPECT_EQ(reg_delete_value(store, REG_HIVE_USER, "many", "v10"), REG_OK);
  EXPECT_EQ(reg_delete_key(store, REG_HIVE_USER, "many\\k10"), REG_OK);
  // Overwriting an existing value changes only its data; the count stays 299.
  EXPECT_EQ(reg_set_dword(store, REG_HIVE_USER, "Many", "V299", 7), REG_OK);

  RegStore* fresh = reopen();
  std::vector<std::string> keys;
  ASSERT_EQ(reg_enum_keys(fresh, REG_HIVE_USER, "Many", &keys), REG_OK);
  ASSERT_EQ(keys.size(), 299u);
  EXPECT_EQ(keys[10], "K11");
  std::vector<RegValueInfo> values;
  ASSERT_EQ(reg_enum_values(fresh, REG_HIVE_USER, "Many", &values), REG_OK);
  ASSERT_EQ(values.size(), 299u);
  EXPECT_EQ(values[10].name, "V11");
  uint32_t v = 0;
  EXPECT_EQ(reg_get_dword(fresh, REG_HIVE_USER, "MANY", "v298", &v), REG_OK);
  EXPECT_EQ(v, 298u);
  EXPECT_EQ(reg_get_dword(fresh, REG_HIVE_USER, "MANY", "v299", &v), REG_OK);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(reg_get_dword(fresh, REG_HIVE_USER, "Many\\K11", "v", &v), REG_OK);
  EXPECT_EQ(reg_get_dword(fresh, REG_HIVE_USER, "Many\\K10", "v", &v), REG_NOT_FOUND);
}

// Erasing inside one batch leaves holes that are compacted as the list
// empties: the walks, look-ups and the written file must not see them.
TEST_F(Registry, ErasingMostOfAListInOneBatchKeepsTheRestInOrder) {
  ASSERT_EQ(reg_begin(store, REG_HIVE_USER), REG_OK);
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, ("List\\K" + n).c_str(), "v", static_cast<uint32_t>(i)), REG_OK);
    ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, "List", ("V" + n).c_str(), static_cast<uint32_t>(i)), REG_OK);
  }
  // Only i with i % 10 == 7 survives: 7, 17, ..., 297, that is 30 keys and 30 values.
  for (int i = 0; i < 300; ++i) {
    if (i % 10 == 7) continue;
    std::string n = std::to_string(i);
    ASSERT_EQ(reg_delete_value(store, REG_HIVE_USER, "List", ("v" + n).c_str()), REG_OK) << n;
    ASSERT_EQ(reg_delete_key(store, REG_HIVE_USER, ("list\\k" + n).c_str()), REG_OK) << n;
  }
  // A name erased and set again comes last, as a new one does.
  ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, "List", "V0", 1000), REG_OK);
  ASSERT_EQ(reg_set_dword(store, REG_HIVE_USER, "List\\K0", "v", 1000), REG_OK);

  auto check = [](RegStore* s) {
    std::vector<std::string> keys;
    ASSERT_EQ(reg_enum_keys(s, REG_HIVE_USER, "List", &keys), REG_OK);
    std::vector<RegValueInfo> values;
    ASSERT_EQ(reg_enum_values(s, REG_HIVE_USER, "List", &values), REG_OK);
    // 30 survivors plus the K0 and V0 set again after their delete.
    ASSERT_EQ(keys.size(), 31u);
    ASSERT_EQ(values.size(), 31u);
    for (size_t i = 0; i < 30; ++i) {
      EXPECT_EQ(keys[i], "K" + std::to_string(i * 10 + 7));
      EXPECT_EQ(values[i].name, "V" + std::to_string(i * 10 + 7));
    }
    EXPECT_EQ(keys[30], "K0");
    EXPECT_EQ(values[30].name, "V0");
    uint32_t v = 0;
    EXPECT_EQ(reg_get_dword(s, REG_HIVE_USER, "List", "v297", &v), REG_OK);
    EXPECT_EQ(v, 297u);
    EXPECT_EQ(reg_get_dword(s, REG_HIVE_USER, "List\\K0", "v", &v), REG_OK);
    EXPECT_EQ(v, 1000u);
    EXPECT_EQ(reg_get_dword(s, REG_HIVE_USER, "List", "v8", &v), REG_NOT_FOUND);
    EXPECT_EQ(reg_key_exists(s, REG_HIVE_USER, "List\\K8"), REG_NOT_FOUND);
  };
  // Checked once on the batch still in memory, with its erased entries, and once from the written
  // file through a fresh store.
  check(store);
  ASSERT_EQ(reg_end(store, REG_HIVE_USER), REG_OK);
  check(reopen());
}

}  // namespace
