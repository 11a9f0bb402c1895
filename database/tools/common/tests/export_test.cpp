// The export format both ways: file names, header and item lines, field
// text of every item type, the value scanner and its errors, long lines, and
// output files that appear only when complete.
#include "database/tools/common/export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/writesignals.h"
#include "testsupport.h"

namespace {

// Only the text is returned and the result of exp_append_element is dropped; the cases with
// substituted values check that result directly.
std::string element(char type, const void* bytes, size_t width) {
  std::string out;
  exp_append_element(out, type, static_cast<const unsigned char*>(bytes), width);
  return out;
}

// The names in a folder.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  // An empty suffix lists every name. The dot entries are dropped so that tests compare the exact
  // set of files and see any temporary file left behind.
  for (const std::string& n : vtest::files_with_suffix(dir, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

// The line must scan; on failure the error text is added to the test message.
ExpValues scan(const std::string& line, char sep = ',') {
  ExpValues values;
  ExpScanError error;
  EXPECT_TRUE(exp_scan_values(line.c_str(), line.size(), sep, &values, &error)) << line << error.text();
  return values;
}

// The scan must fail; the error is returned as the tool prints it, with the surrounding newlines.
std::string scan_error(const std::string& line, char sep = ',') {
  ExpValues values;
  ExpScanError error;
  EXPECT_FALSE(exp_scan_values(line.c_str(), line.size(), sep, &values, &error)) << line;
  return error.text();
}

TEST(ExportNames, BaseNameAndFileNames) {
  // Only the text after the last "/" counts, in upper case, so the host and service prefix
  // disappears.
  EXPECT_EQ(exp_base_name("host:vevivu/store"), "STORE");
  EXPECT_EQ(exp_base_name("orders"), "ORDERS");
  // The width is a minimum: set 150 needs three digits, so widths 2 and 3 give the same name. An
  // empty dir adds no "/", and "out/" gets no second one.
  struct Case {
    const char* dir;
    int width;
    int set;
    const char* name;
  } cases[] = {
      {".", 3, 5, "./STORE.005.exp"},    {"", 3, 5, "STORE.005.exp"},       {"out/", 3, 5, "out/STORE.005.exp"},
      {"out", 2, 5, "out/STORE.05.exp"}, {"/x", 4, 7, "/x/STORE.0007.exp"}, {".", 3, 150, "./STORE.150.exp"},
      {".", 2, 150, "./STORE.150.exp"},
  };
  for (const Case& c : cases) EXPECT_EQ(exp_file_name(c.dir, "STORE", c.width, c.set), c.name);
  // Width 4 is not a name the reader tries (three digits, then two).
  EXPECT_NE(exp_file_name(".", "DB", 4, 7), exp_file_name(".", "DB", 3, 7));
  EXPECT_NE(exp_file_name(".", "DB", 4, 7), exp_file_name(".", "DB", 2, 7));
}

TEST(ExportHeaders, WrittenLinesParseBack) {
  std::string out;
  exp_database_line(out, "STORE");
  EXPECT_EQ(out, "# DATABASE = STORE\n");
  std::string name;
  ASSERT_TRUE(exp_parse_database_line(out.c_str(), name));
  EXPECT_EQ(name, "STORE");

  out.clear();
  exp_set_header(out, 5, "CUSTOMERS");
  // In the line the set name is padded with blanks to 16, and it is parsed back padded, not
  // trimmed.
  EXPECT_EQ(out, "# SET 5 = CUSTOMERS       \n");
  int set = 0;
  char set_name[EXP_NAME_LEN + 1];
  ASSERT_TRUE(exp_parse_set_header(out.c_str(), &set, set_name));
  EXPECT_EQ(set, 5);
  EXPECT_STREQ(set_name, "CUSTOMERS       ");

  out.clear();
  exp_item_line(out, 2, "NAME", 1, 'X', 20);
  // The line is "# ", the position right-aligned in five columns, the name padded to 16, a blank,
  // then the type with its width. A count of 1 is left out.
  EXPECT_EQ(out, "#     2 NAME             X20\n");
  ExpField f{};
  ASSERT_TRUE(exp_parse_item_line(out.c_str(), &f));
  EXPECT_EQ(f.position, 2);
  EXPECT_STREQ(f.name, "NAME            ");
  EXPECT_EQ(f.count, 1);
  EXPECT_EQ(f.type, 'X');
  EXPECT_EQ(f.width, 20);

  out.clear();
  exp_item_line(out, 22, "MONTHLY-TOTALS", 12, 'L', 8);
  EXPECT_EQ(out, "#    22 MONTHLY-TOTALS   12 L\n");
  ASSERT_TRUE(exp_parse_item_line(out.c_str(), &f));
  EXPECT_EQ(f.count, 12);
  EXPECT_EQ(f.type, 'L');
  // The width parses as 0 for L, since only X and B carry a width in the line.
  EXPECT_EQ(f.width, 0);
}

TEST(ExportHeaders, MalformedLinesAreRefused) {
  std::string name;
  EXPECT_FALSE(exp_parse_database_line("# DATABASE STORE", name));
  EXPECT_FALSE(exp_parse_database_line("# DATABASE = ", name));
  int set = 0;
  char set_name[EXP_NAME_LEN + 1];
  EXPECT_FALSE(exp_parse_set_header("# SET x = A", &set, set_name));
  EXPECT_FALSE(exp_parse_set_header("# SET 3", &set, set_name));
  ExpField f{};
  // Among the refused lines are a zero or missing width, a width after I, an unknown letter,
  // trailing text, a non-numeric width or position, and a count of 0. The last three reach an
  // element number of 2147483648.
  for (const char* bad : {"#  1 NAME X21", "#  1 NAME X0", "#  1 NAME X", "#  1 NAME I2", "#  1 NAME Q",
                          "#  1 NAME 2 X8 extra", "#  1 NAME Xa", "# x NAME I", "#  1 NAME 0 I",
                          // The element after the field's last must still be numbered.
                          "# 2147483647 NAME D", "# 2147483646 NAME 2 D", "# 2147483600 NAME 48 X4"})
    EXPECT_FALSE(exp_parse_item_line(bad, &f)) << bad;
  EXPECT_TRUE(exp_parse_item_line("#  1 NAME B4", &f));
  EXPECT_TRUE(exp_parse_item_line("# 1 N D", &f));
  // Position plus count may reach INT_MAX but not pass it: 2147483646 + 1 and 2147483600 + 47 both
  // give 2147483647 and are accepted.
  EXPECT_TRUE(exp_parse_item_line("# 2147483646 NAME D", &f));
  EXPECT_TRUE(exp_parse_item_line("# 2147483600 NAME 47 X4", &f));
}

TEST(ExportFields, TextAndNumbersAsWritten) {
  // X trims trailing blanks only, so four blanks give an empty quoted string. Control bytes become
  // three-digit octal, and bytes 128 and up are copied as they are.
  EXPECT_EQ(element('X', "ab  ", 4), "\"ab\"");
  EXPECT_EQ(element('X', "    ", 4), "\"\"");
  EXPECT_EQ(element('X', "a\"b\\", 4), "\"a\\\"b\\\\\"");
  EXPECT_EQ(element('X', "a\tb\x01", 4), "\"a\\011b\\001\"");
  EXPECT_EQ(element('X', "\xe9\xff", 2), "\"\xe9\xff\"");
  // B trims trailing NULs only; a NUL inside the value stays as \000.
  EXPECT_EQ(element('B', "a\0b\0\0", 5), std::string("\"a\\000b\"", 8));
  EXPECT_EQ(element('B', "\0\0", 2), "\"\"");
  int16_t i = -32768;
  EXPECT_EQ(element('I', &i, 2), "-32768");
  int32_t d = 2147483647;
  EXPECT_EQ(element('D', &d, 4), "2147483647");
  float s = 1.5f;
  EXPECT_EQ(element('S', &s, 4), "1.5");
  double l = 0.1;
  EXPECT_EQ(element('L', &l, 8), "0.1");
  l = 1e20;
  EXPECT_EQ(element('L', &l, 8), "1e+20");
}

TEST(ExportFields, FloatingValuesReadBackExactly) {
  // "%1.6g" and "%1.12g" lose digits of some values; the writer then uses
  // the fewest digits that give the value back.
  float singles[] = {1.0f / 3.0f, 16777215.0f, FLT_MAX, FLT_MIN, -0.1f, 123456.7f};
  for (float s : singles) {
    std::string text = element('S', &s, 4);
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), s) << text;
  }
  double doubles[] = {1.0 / 3.0, 0.1 + 0.2, DBL_MAX, 4.9e-324, -2.0 / 7.0, 9007199254740993.0};
  for (double l : doubles) {
    std::string text = element('L', &l, 8);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), l) << text;
  }
  double third = 1.0 / 3.0;
  // 1/3 needs 16 significant digits to read back, so the writer goes past "%1.12g".
  EXPECT_EQ(element('L', &third, 8), "0.3333333333333333");
}

// The text of S and L values is the one "%1.*g" gives at the first
// precision from 6 (S) or 12 (L) up to 9 or 17 whose text reads back (by
// strtod) as the same value: special values, ties, the ends of the ranges,
// values that need every precision, and random bit patterns.
TEST(ExportFields, FloatingTextIsThePrintfTextOfTheFewestDigits) {
  // A reference model of the writer. Starting at the base precision, it takes the first "%1.*g"
  // text that strtod reads back equal, compared as float for S, and falls back to the most digits.
  // For example, 0.1+0.2 gives "0.3" at 12 digits, which reads back as another value, so 17 digits
  // are used.
  auto printf_text = [](double v, int base, int most, bool single) {
    // The values the reader would refuse are written as the nearest it
    // takes (see below).
    if (std::isnan(v)) v = 0;
    if (std::isinf(v)) v = std::copysign(single ? static_cast<double>(FLT_MAX) : DBL_MAX, v);
    char buf[512];  // room for "%1.*g" of any double
    int precision = base;
    for (; precision < most; ++precision) {
      std::snprintf(buf, sizeof buf, "%1.*g", precision, v);
      double back = std::strtod(buf, nullptr);
      if ((single ? static_cast<float>(back) == static_cast<float>(v) : back == v) || std::isnan(v)) break;
    }
    std::snprintf(buf, sizeof buf, "%1.*g", precision, v);
    return std::string(buf);
  };
  std::vector<double> doubles = {0.0,
                                 -0.0,
                                 0.125,
                                 2.5,
                                 0.5,
                                 1e22,
                                 1e23,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 DBL_MIN,
                                 4.9e-324,
                                 2.2250738585072009e-308,
                                 0.1 + 0.2,
                                 1.0 / 3.0,
                                 123456789012.5,
                                 9007199254740993.0,
                                 1.7976931348623157e308 / 3,
                                 5e-324 * 3,
                                 1e-5,
                                 1e-4,
                                 100000.0,
                                 1e17,
                                 999999999999.5};
  std::vector<float> singles = {0.0f,   -0.0f,       0.125f,      2.5f,      FLT_MAX, -FLT_MAX, FLT_MIN,
                                1e-45f, 1.0f / 3.0f, 16777215.0f, 123456.7f, 0.1f,    3.4e38f,  1e-38f};
  // Xorshift steps produce 20000 raw bit patterns for each type, so NaNs, infinities and
  // subnormals can occur. A decimal-looking single, seed % 1000000 / 100, is added each time as
  // well.
  uint64_t seed = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 20000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    double l;
    std::memcpy(&l, &seed, sizeof l);
    doubles.push_back(l);
    uint32_t bits = static_cast<uint32_t>(seed >> 32);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    singles.push_back(f);
    singles.push_back(static_cast<float>(seed % 1000000) / 100.0f);
  }
  // shown limits the failures reported: the doubles loop stops after 6 mismatches, and the singles
  // loop stops once the shared count passes 10.
  int shown = 0;
  for (double l : doubles) {
    const std::string want = printf_text(l, 12, 17, false);
    EXPECT_EQ(element('L', &l, 8), want);
    if (element('L', &l, 8) != want && ++shown > 5) break;
  }
  for (float f : singles) {
    const std::string want = printf_text(f, 6, 9, true);
    EXPECT_EQ(element('S', &f, 4), want);
    if (element('S', &f, 4) != want && ++shown > 10) break;
  }
}

// The reader takes finite numbers only: an S or L infinity is written as the
// largest value of its sign and a value that is not a number as 0, the
// element saying that it was not written as it is; the text reads back.
TEST(ExportFields, ValuesThatAreNoFiniteNumberAreWrittenAsOnesTheReaderTakes) {
  struct Case {
    char type;
    double value;
    const char* text;
    bool as_is;
  };
  // An S infinity becomes FLT_MAX, whose shortest text has 8 digits; an L infinity becomes
  // DBL_MAX. A NaN of either sign becomes 0. Only the cases that are already finite return true.
  const Case cases[] = {
      {'S', HUGE_VAL, "3.4028235e+38", false},
      {'S', -HUGE_VAL, "-3.4028235e+38", false},
      {'S', std::nan(""), "0", false},
      {'S', FLT_MAX, "3.4028235e+38", true},
      {'L', HUGE_VAL, "1.7976931348623157e+308", false},
      {'L', -HUGE_VAL, "-1.7976931348623157e+308", false},
      {'L', std::nan(""), "0", false},
      {'L', -std::nan(""), "0", false},
      {'L', -DBL_MAX, "-1.7976931348623157e+308", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " " + c.text);
    unsigned char bytes[8];
    // For S the double is narrowed to float: HUGE_VAL becomes a float infinity and NaN stays NaN.
    const float f = static_cast<float>(c.value);
    if (c.type == 'S')
      std::memcpy(bytes, &f, 4);
    else
      std::memcpy(bytes, &c.value, 8);
    std::string out;
    EXPECT_EQ(exp_append_element(out, c.type, bytes, c.type == 'S' ? 4 : 8), c.as_is);
    EXPECT_EQ(out, c.text);
    // Each substituted text must scan as one value.
    ExpValues v = scan(out);
    ASSERT_EQ(v.values.size(), 1u);
  }
  // A record counts the elements not written as they are.
  unsigned char rec[12];
  const float s = HUGE_VALF;
  const double l = std::nan("");
  std::memcpy(rec, &s, 4);
  std::memcpy(rec + 4, &l, 8);
  const ExpItem items[] = {{'S', 4, 1}, {'L', 8, 1}};
  std::string line;
  int replaced = 0;
  // replaced is added to, not set, so it starts at 0. Both elements are substituted here, which
  // gives 2.
  exp_append_record(line, items, 2, rec, ',', &replaced);
  EXPECT_EQ(line, "3.4028235e+38,0\n");
  EXPECT_EQ(replaced, 2);
}

TEST(ExportFields, RecordOfAllTypes) {
  // The record has no padding: 4+4+4+4+8+2 gives 26 bytes, which is the count exp_append_record
  // must return.
  unsigned char rec[64];
  size_t o = 0;
  std::memcpy(rec + o, "AB  ", 4), o += 4;
  int16_t i[2] = {7, -7};
  std::memcpy(rec + o, i, 4), o += 4;
  int32_t d = 100000;
  std::memcpy(rec + o, &d, 4), o += 4;
  float s = 2.5f;
  std::memcpy(rec + o, &s, 4), o += 4;
  double l = -1.25;
  std::memcpy(rec + o, &l, 8), o += 8;
  std::memcpy(rec + o, "\x01\0", 2), o += 2;
  ExpItem items[] = {{'X', 4, 1}, {'I', 2, 2}, {'D', 4, 1}, {'S', 4, 1}, {'L', 8, 1}, {'B', 2, 1}};
  std::string line;
  EXPECT_EQ(exp_append_record(line, items, 6, rec, ';'), o);
  EXPECT_EQ(line, "\"AB\";7;-7;100000;2.5;-1.25;\"\\001\"\n");
}

TEST(ExportScanner, ValuesOfEveryKind) {
  // Inside quotes the separator is text. An empty field reads as integer 0, and "12.0" and "1e3"
  // are floats although their values are whole numbers.
  ExpValues v = scan("\"a,b\",12,12.0,1e3,,-5,\"\"");
  ASSERT_EQ(v.values.size(), 7u);
  EXPECT_EQ(v.values[0].kind, EXP_TEXT);
  EXPECT_EQ(std::string(v.bytes(v.values[0]), v.values[0].length), "a,b");
  EXPECT_EQ(v.values[1].kind, EXP_INTEGER);
  EXPECT_EQ(v.values[1].integer, 12);
  EXPECT_EQ(v.values[2].kind, EXP_FLOAT);
  EXPECT_EQ(v.values[2].number, 12.0);
  EXPECT_EQ(v.values[3].kind, EXP_FLOAT);
  EXPECT_EQ(v.values[3].number, 1000.0);
  EXPECT_EQ(v.values[4].kind, EXP_INTEGER);
  EXPECT_EQ(v.values[4].integer, 0);
  EXPECT_EQ(v.values[5].integer, -5);
  EXPECT_EQ(v.values[6].kind, EXP_TEXT);
  EXPECT_EQ(v.values[6].length, 0u);

  // An integer beyond 32 bits is read as a floating-point value.
  v = scan("4294967296,-2147483648");
  EXPECT_EQ(v.values[0].kind, EXP_FLOAT);
  EXPECT_EQ(v.values[0].number, 4294967296.0);
  EXPECT_EQ(v.values[1].kind, EXP_INTEGER);

  // Escapes: one to three octal digits, any other character as itself.
  v = scan("\"\\011\\1x\\0101\\q\\\"\\\\\"|2", '|');
  EXPECT_EQ(std::string(v.bytes(v.values[0]), v.values[0].length), std::string("\t\001x\0101q\"\\"));
  // A leading separator gives an empty first field, read as 0.
  v = scan(",7");
  EXPECT_EQ(v.values[0].integer, 0);
  EXPECT_EQ(v.values[1].integer, 7);
}

TEST(ExportScanner, Errors) {
  // A backslash at the end escapes the closing quote, so the quote counts as missing.
  EXPECT_EQ(scan_error("1,\"abc"), "\nMissing quote\n");
  EXPECT_EQ(scan_error("\"abc\\"), "\nMissing quote\n");
  EXPECT_EQ(scan_error("1,12x,3"), "\nIllegal numeric value: 12x,3\n");
  // Text right after a closing quote is reported as an illegal number, from that text onward.
  EXPECT_EQ(scan_error("\"a\"b,1"), "\nIllegal numeric value: b,1\n");
  // The rest shown after the message is cut to 40 characters.
  EXPECT_EQ(scan_error("1," + std::string(60, '9') + "z"), "\nIllegal numeric value: " + std::string(40, '9') + "\n");
  // A separator at the end of the line is an error rather than an empty last value.
  EXPECT_EQ(scan_error("1,2,"), "\nUnexpected end-of-line\n");
  std::string many;
  // This builds EXP_MAX_VALUES + 1 values, 2049, to pass the limit. Dropping the last ",1" leaves
  // exactly 2048, which is accepted.
  for (int k = 0; k <= EXP_MAX_VALUES; ++k) many += k ? ",1" : "1";
  EXPECT_EQ(scan_error(many), "\nNumber of values exceeds maximum\n");
  many.resize(many.size() - 2);
  EXPECT_EQ(scan(many).values.size(), static_cast<size_t>(EXP_MAX_VALUES));
}

TEST(ExportScanner, WrittenFieldsReadBack) {
  // Every byte value in a text field survives the trip.
  unsigned char all[256];
  // Bytes 1 to 255, written as one B field, must scan back byte for byte. The X field checks that
  // a leading blank survives, since only trailing blanks are trimmed.
  for (int k = 0; k < 256; ++k) all[k] = static_cast<unsigned char>(k);
  std::string line = element('B', all + 1, 255) + "," + element('X', " x", 2);
  ExpValues v = scan(line);
  ASSERT_EQ(v.values.size(), 2u);
  EXPECT_EQ(std::string(v.bytes(v.values[0]), v.values[0].length),
            std::string(reinterpret_cast<const char*>(all + 1), 255));
  EXPECT_EQ(std::string(v.bytes(v.values[1]), v.values[1].length), " x");
}

TEST(ExportLines, LinesOfAnyLength) {
  vtest::TempDir dir;
  std::string big(100000, 'a');
  // The input covers an empty line, a 100000-byte line that makes the buffer grow, and a last line
  // without a newline, which is still returned.
  vtest::write_file(dir.file("in"), "first\n\n" + big + "\nlast");
  FILE* f = std::fopen(dir.file("in").c_str(), "r");
  ASSERT_NE(f, nullptr);
  ExpLineReader r;
  r.file = f;
  std::vector<std::string> got;
  while (exp_read_line(&r)) got.emplace_back(r.data, r.length);
  std::fclose(f);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "first");
  EXPECT_EQ(got[1], "");
  EXPECT_EQ(got[2], big);
  EXPECT_EQ(got[3], "last");
  // number counts every line returned, including the empty one.
  EXPECT_EQ(r.number, 4);
}

TEST(ExportOutput, AppearsOnlyWhenComplete) {
  vtest::TempDir dir;
  ExpOutput out;
  std::string name = dir.file("DB.001.exp");
  // Until finish the bytes are only collected or held in a temporary file, so the final name does
  // not exist yet.
  ASSERT_EQ(exp_output_open(&out, name), 0);
  exp_output_write(&out, "1,2\n");
  EXPECT_FALSE(vtest::file_exists(name));
  ASSERT_EQ(exp_output_finish(&out), 0);
  EXPECT_EQ(vtest::read_file(name), "1,2\n");
  // Only the final name is left; no temporary file remains beside it.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DB.001.exp"});

  // An abandoned file leaves the complete one alone and nothing beside it.
  ASSERT_EQ(exp_output_open(&out, name), 0);
  exp_output_write(&out, "partial");
  exp_output_abandon(&out);
  EXPECT_EQ(vtest::read_file(name), "1,2\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DB.001.exp"});
}

TEST(ExportOutput, WriteFailureLeavesNoFile) {
  // A file-size limit stands in for a full disk.
  vtest::TempDir dir;
  std::string name = dir.file("DB.002.exp");
  struct rlimit old;
  // A 4096-byte file-size limit makes writes fail beyond that size. SIGXFSZ is ignored so that the
  // write fails with an error instead of ending the process. 100000 bytes are then written.
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpOutput out;
  ASSERT_EQ(exp_output_open(&out, name), 0);
  for (int k = 0; k < 1000; ++k) exp_output_write(&out, std::string(100, 'x'));
  int rc = exp_output_finish(&out);
  // The old limit and handler are restored before the checks, so a failed EXPECT does not leave
  // them in place for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(rc, -1);
  // A failed finish leaves neither the final file nor the temporary one.
  EXPECT_FALSE(vtest::file_exists(name));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// A tool ended by a signal half-way through its export files removes them
// and ends by that signal; the old files stay whole.
TEST(ExportOutput, AnEndingSignalLeavesNoTemporaryFile) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    vtest::TempDir dir;
    const std::string old_name = dir.file("DB.001.exp"), new_name = dir.file("DB.002.exp");
    vtest::write_file(old_name, "1,2\n");
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The signal is raised while both outputs are open and unfinished, with 100000 bytes queued
      // for the first one.
      write_signals_install("export_test", "Out of memory");
      ExpOutput first, second;
      // Exit code 3 marks an open failure and 4 a signal that did not end the child; either one
      // fails the WIFSIGNALED check.
      if (exp_output_open(&first, old_name) != 0 || exp_output_open(&second, new_name) != 0) _exit(3);
      exp_output_write(&first, std::string(100000, 'x'));
      exp_output_write(&second, "3,4\n");
      raise(signal_number);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(vtest::read_file(old_name), "1,2\n");
    // Only the old file may remain, with its content unchanged. Neither temporary file nor the new
    // name may exist.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"DB.001.exp"});
  }
}

}  // namespace
