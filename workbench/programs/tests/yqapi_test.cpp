// The program library facade: reading and storing images in memory, digest
// texts, numbering and its limit, indentation and the colour listing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/keywords.h"
#include "programs_fixture.h"
#include "workbench/programs/progcontext.h"
#include "workbench/shell/progpswd.h"

namespace {

using progtest::compile_all;
using progtest::image_of;
using progtest::listing_of;
using progtest::ProgramsTest;

// One main part (a comment, DIM, a string assignment, a FOR loop, a CALL) followed by one SUB
// segment, so each image holds more than one segment.
const std::vector<std::string> kSmall = {"! a small program", "DIM A$[20]", "A$=\"x\"",  "FOR I=1 TO 3",
                                         "PRINT I;A$",        "NEXT I",     "CALL S(2)", "END",
                                         "SUB S(N)",          "PRINT N*2",  "SUBEND"};

// The fixture's `sink` records every message box shown, with its text and style, for the tests to
// check afterwards.
struct Facade : ProgramsTest {
  // The image of kSmall in a format, through a program read back from a
  // revision-0 image (a new program always stores revision 0).
  std::vector<uint8_t> small_image(int revision, const char* digest_text = nullptr) {
    YqApiProgram fresh;
    EXPECT_TRUE(fresh.NewProgram());
    compile_all(&fresh, kSmall);
    // A new program ignores SetFormat and stores revision 0, so the format and password are set on
    // a program read back from that image.
    std::vector<uint8_t> rev0 = image_of(&fresh);
    YqApiProgram p;
    EXPECT_EQ(p.ReadHeader(rev0.data(), rev0.size()), 0);
    EXPECT_EQ(p.ReadSegments(), 0);
    p.SetFormat(revision);
    // A null text clears the password, and the call still answers true, so small_image(rev) gives
    // an image without a password.
    EXPECT_TRUE(p.SetPassword(digest_text));
    return image_of(&p);
  }
};

TEST_F(Facade, DigestTextsAndPasswords) {
  // Both calls give the same lower-case hex text: one from a byte run and its length, the other
  // from a C string.
  EXPECT_STREQ(yq__prog_digest_text("abc", 3), "9098b617171e5464c43a69093fed6963");
  EXPECT_EQ(YqApi_PasswordDigest("abc"), "9098b617171e5464c43a69093fed6963");
  EXPECT_EQ(YqApi_PasswordDigest(""), "d47674ac2c7e54972b55dccb0338e717");

  std::vector<uint8_t> img = small_image(2, YqApi_PasswordDigest("abc").c_str());
  ASSERT_FALSE(img.empty());
  YqApiProgram p;
  ASSERT_EQ(p.ReadHeader(img.data(), img.size()), 0);
  EXPECT_TRUE(p.IsSecured());
  // A secured header opens only when CheckPassword answers 1; no text answers 0.
  EXPECT_EQ(p.CheckPassword(nullptr), 0);
  EXPECT_EQ(p.CheckPassword("90DAD17FCFF9DC007EECF3757E79146E"), 0);  // upper case never opens
  EXPECT_EQ(p.CheckPassword(YqApi_PasswordDigest("abd").c_str()), 0);
  // Only the exact lower-case digest text of "abc" matches.
  EXPECT_EQ(p.CheckPassword("9098b617171e5464c43a69093fed6963"), 1);
  ASSERT_EQ(p.ReadSegments(), 0);
  // Once opened, the listing holds a keyword line with its colour switch (ESC and a code byte)
  // ahead of PRINT.
  EXPECT_NE(listing_of(p).find("\x1b\x09PRINT "), std::string::npos);  // opened: the code lists
  // Stored again, the password stays and the image is the same.
  EXPECT_EQ(image_of(&p), img);

  // A protected program read without its password lists PROTECTED.
  YqApiProgram locked;
  // Without a CheckPassword call, ReadSegments still succeeds, but the lines list as a PROTECTED
  // marker instead of their code.
  ASSERT_EQ(locked.ReadHeader(img.data(), img.size()), 0);
  ASSERT_EQ(locked.ReadSegments(), 0);
  YqApiIter it;
  ASSERT_TRUE(it.First(locked));
  ASSERT_TRUE(it.NextLine());
  EXPECT_EQ(locked.ListLine(it, 5), "* \x1b\x04PROTECTED\x1b\x01");

  // A file without a password opens with any text, also none.
  std::vector<uint8_t> open_img = small_image(2);
  YqApiProgram q;
  ASSERT_EQ(q.ReadHeader(open_img.data(), open_img.size()), 0);
  EXPECT_FALSE(q.IsSecured());
  // Without a password, CheckPassword answers 1 even for a null text.
  EXPECT_EQ(q.CheckPassword(nullptr), 1);
}

TEST_F(Facade, APasswordTextThatIsNoDigestIsRefusedAndTheOldOneKept) {
  std::string abc = YqApi_PasswordDigest("abc");
  std::vector<uint8_t> img = small_image(2, abc.c_str());
  YqApiProgram p;
  ASSERT_EQ(p.ReadHeader(img.data(), img.size()), 0);
  ASSERT_EQ(p.CheckPassword(abc.c_str()), 1);
  ASSERT_EQ(p.ReadSegments(), 0);
  // The refused texts: 0, 31 and 34 characters long, and 32 characters that are not all hex
  // digits.
  const char* bad[] = {"", "900150983cd24fb0d6963f7d28e17f7", "9098b617171e5464c43a69093fed696300",
                       "900150983cd24fb0d6963f7d28e17fzz", "not a digest at all, 32 chars!!!"};
  for (const char* text : bad) EXPECT_FALSE(p.SetPassword(text)) << text;
  // The image stored after the refusals equals the one read, so the old digest is kept.
  EXPECT_EQ(image_of(&p), img);

  prog_options opt;
  yq__prog_init_options(&opt);
  EXPECT_EQ(yq__prog_set_password_text(&opt, "xyz"), -1);
  EXPECT_EQ(opt.password, 0);
  // Unlike CheckPassword, this call takes upper-case hex: the pair "90" gives digest[0] = 0x90 and
  // the last pair "72" gives digest[15] = 0x72.
  EXPECT_EQ(yq__prog_set_password_text(&opt, "90DAD17FCFF9DC007EECF3757E79146E"), 0);
  EXPECT_EQ(opt.password, 1);
  EXPECT_EQ(opt.digest[0], 0x90);
  EXPECT_EQ(opt.digest[15], 0x72);
  // A null text answers 0 and clears the password flag.
  EXPECT_EQ(yq__prog_set_password_text(&opt, nullptr), 0);
  EXPECT_EQ(opt.password, 0);
}

// A new program accepts SetFormat, SetCharset and SetPassword, but its image comes back as
// revision 0, byte order 4321, charset 0 and without a password.
TEST_F(Facade, ANewProgramStoresInTheDefaultFormat) {
  YqApiProgram p;
  ASSERT_TRUE(p.NewProgram());
  // Info stays null until a header has been read.
  EXPECT_TRUE(p.Info() == nullptr);
  p.SetFormat(2);
  p.SetCharset(1);
  EXPECT_TRUE(p.SetPassword(YqApi_PasswordDigest("abc").c_str()));
  EXPECT_EQ(p.GetFormat(), 0);
  compile_all(&p, kSmall);
  std::vector<uint8_t> img = image_of(&p);
  ASSERT_FALSE(img.empty());
  YqApiProgram back;
  ASSERT_EQ(back.ReadHeader(img.data(), img.size()), 0);
  ASSERT_NE(back.Info(), nullptr);
  EXPECT_EQ(back.Info()->revision, 0);
  EXPECT_EQ(back.Info()->byte_order, 4321);
  EXPECT_EQ(back.Info()->charset, 0);
  EXPECT_FALSE(back.IsSecured());
  ASSERT_EQ(back.ReadSegments(), 0);
  EXPECT_EQ(listing_of(back), listing_of(p));
  // Storing a new program shows no message box.
  EXPECT_TRUE(sink.boxes.empty());
}

// Each revision reads back with GetFormat equal to that revision and stores to the same bytes.
TEST_F(Facade, EachRevisionReadsAndStoresBackTheSame) {
  for (int rev : {0, 1, 2}) {
    std::vector<uint8_t> img = small_image(rev);
    ASSERT_FALSE(img.empty()) << rev;
    YqApiProgram p;
    ASSERT_EQ(p.ReadHeader(img.data(), img.size()), 0) << rev;
    EXPECT_EQ(p.GetFormat(), rev);
    ASSERT_EQ(p.ReadSegments(), 0) << rev;
    EXPECT_EQ(image_of(&p), img) << rev;
  }
}

TEST_F(Facade, ABlockShorterOrLongerThanItsHeaderSays) {
  std::vector<uint8_t> img = small_image(2);
  ASSERT_GT(img.size(), 40u);
  // The file size of the file-info record ends the record's payload.
  std::vector<uint8_t> shorter(img.begin(), img.end() - 1);
  YqApiProgram p;
  // One byte short fails the header read, with a single box using the stop icon.
  EXPECT_EQ(p.ReadHeader(shorter.data(), shorter.size()), -1);
  ASSERT_EQ(sink.boxes.size(), 1u);
  // What is wrong with the file, in the user's words.
  EXPECT_EQ(sink.boxes[0].text,
            "The file cannot be opened as a Varnica Program File: it is not one, or it is damaged.\n"
            "To see what it holds, open it with \"Open as\" set to \"Text File\".");
  EXPECT_EQ(sink.boxes[0].style, SHELL_MB_OK | SHELL_MB_ICONSTOP);

  sink.boxes.clear();
  std::vector<uint8_t> longer = img;
  longer.insert(longer.end(), 16, 0xEE);
  // Sixteen extra bytes still read, with a warning box using the exclamation icon.
  ASSERT_EQ(p.ReadHeader(longer.data(), longer.size()), 0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "The file is longer than the program it holds.\nWhat follows the program is not read.");
  EXPECT_EQ(sink.boxes[0].style, SHELL_MB_OK | SHELL_MB_ICONEXCLAMATION);
  ASSERT_EQ(p.ReadSegments(), 0);
  // The trailing bytes are dropped, so the stored image equals the original.
  EXPECT_EQ(image_of(&p), img);
}

TEST_F(Facade, EveryTruncationFailsCleanlyAndDropsWhatWasRead) {
  std::string abc = YqApi_PasswordDigest("abc");
  for (int rev : {0, 1, 2}) {
    std::vector<uint8_t> img = small_image(rev, rev == 2 ? abc.c_str() : nullptr);
    ASSERT_FALSE(img.empty());
    // Each prefix length from 0 up to one byte short of the whole image must fail at ReadHeader or
    // at ReadSegments.
    for (size_t cut = 0; cut < img.size(); ++cut) {
      // A block of exactly the cut size, so a read past it shows under the
      // sanitizers.
      std::vector<uint8_t> part(img.begin(), img.begin() + static_cast<long>(cut));
      YqApiProgram p;
      int rc = p.ReadHeader(part.data(), part.size());
      if (rc == 0) {
        // Revision 2 carries the "abc" digest, so the check opens it and the cut is found by
        // ReadSegments; the answer is not needed here.
        p.CheckPassword(abc.c_str());
        rc = p.ReadSegments();
      }
      EXPECT_EQ(rc, -1) << "revision " << rev << ", " << cut << " of " << img.size() << " bytes";
      // A failed read leaves nothing behind: the program is empty again.
      EXPECT_TRUE(p.IsEmpty());
    }
  }
  EXPECT_FALSE(sink.boxes.empty());
  // Every box from a truncation uses the stop icon, never the warning.
  for (const progtest::Box& b : sink.boxes) EXPECT_EQ(b.style, SHELL_MB_OK | SHELL_MB_ICONSTOP) << b.text;
}

TEST_F(Facade, TheLineAfterNumber32767IsRefused) {
  YqApiProgram p;
  ASSERT_TRUE(p.NewProgram());
  // Segments of 4,000 lines keep every code area below its limit.
  std::string listed;
  // The test n % 4000 == 0 hits n = 4000, 8000, …, 32000: eight SUB lines, named Part4000 to
  // Part32000 so no name repeats.
  for (unsigned n = 1; n <= 32767; ++n) {
    const char* text = n % 4000 == 0 ? "SUB Part" : "A=1";
    std::string sub;
    if (n % 4000 == 0) {
      sub = "SUB Part" + std::to_string(n);
      text = sub.c_str();
    }
    ASSERT_EQ(p.CompileLine(text, n == 32767 ? &listed : nullptr, nullptr), 1) << n << ": " << p.ErrorText();
  }
  EXPECT_EQ(listed,
            "\x1b\x0e"
            "A\x1b\x01\x1b\x0b=\x1b\x01\x1b\x0c"
            "1\x1b\x01");
  // CurrentLine is the number the next line would get, here one past the limit.
  EXPECT_EQ(p.CurrentLine(), 32768u);
  EXPECT_EQ(p.CompileLine("A=2", nullptr, nullptr), -1);
  EXPECT_EQ(p.ErrorText(), "MAXIMUM NUMBER OF PROGRAM LINES EXCEEDED");
  YqApiIter it;
  ASSERT_TRUE(it.First(p));
  unsigned last = 0;
  size_t lines = 0;
  // The walk counts every compiled line across all nine segments, with numbers running up to
  // 32767.
  while (it.NextLine()) {
    last = it.LineNumber();
    ++lines;
  }
  EXPECT_EQ(lines, 32767u);
  EXPECT_EQ(last, 32767u);
  // Reset empties the program and numbering starts again at 1.
  p.Reset();
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.CurrentLine(), 1u);
}

// A walk over the lines steps over a segment that holds no code (the main
// part of a program that is all SUB, or a program without lines): no line,
// and no position counted from its missing code.
TEST_F(Facade, AWalkOverTheLinesPassesSegmentsWithoutCode) {
  YqApiProgram p;
  ASSERT_TRUE(p.NewProgram());
  YqApiIter it;
  ASSERT_TRUE(it.First(p));
  // A new program's main segment has no code, so NextLine answers false at once.
  EXPECT_TRUE(it.seg->code.empty());
  EXPECT_FALSE(it.NextLine());

  compile_all(&p, {"SUB S(N)", "PRINT N", "SUBEND"});
  ASSERT_TRUE(it.First(p));
  // With only a SUB compiled, the walk skips the empty main part and still finds the SUB's three
  // lines.
  EXPECT_TRUE(it.seg->code.empty()) << "the main part should have no code";
  std::vector<unsigned> numbers;
  while (it.NextLine()) numbers.push_back(it.LineNumber());
  EXPECT_EQ(numbers, (std::vector<unsigned>{1, 2, 3}));
}

// Indentation: the column of each line's keyword as the lister pads it.
TEST_F(Facade, IndentationFollowsTheBlocks) {
  YqApiProgram p;
  ASSERT_TRUE(p.NewProgram());
  // base 1 and per_level 3 put a level-1 keyword after 3 blanks and a level-2 keyword after 6, as
  // the cases show.
  YqApiIndent indent;
  indent.enabled = 1;
  indent.base = 1;
  indent.per_level = 3;
  p.SetIndentation(&indent);
  struct Case {
    const char* text;
    const char* listed;  // without the colour escapes
  } cases[] = {
      {"FOR I=1 TO 2", "FOR I=1 TO 2"},
      {"IF I=1 THEN", "   IF I=1 THEN "},
      {"PRINT I", "      PRINT I"},
      {"ELSE", "   ELSE"},
      {"PRINT 0", "      PRINT 0"},
      {"END IF", "   END IF"},
      {"SELECT I", "   SELECT I"},
      {"CASE 1", "   CASE 1"},
      {"PRINT 1", "      PRINT 1"},
      {"END SELECT", "   END SELECT"},
      {"! a comment", "! a comment"},
      {"NEXT I", "NEXT I"},
      {"NEXT I", "NEXT I"},  // never below level 0
      {"SUB S", "SUB S"},
      {"PRINT 2", "   PRINT 2"},
      {"SUBEND", "SUBEND"},
  };
  for (const Case& c : cases) {
    std::string listed;
    ASSERT_EQ(p.CompileLine(c.text, &listed, nullptr), 1) << c.text << ": " << p.ErrorText();
    std::string plain;
    // Strips each ESC together with the code byte after it, leaving only the visible characters.
    for (size_t i = 0; i < listed.size(); ++i) {
      if (listed[i] == '\x1b') {
        ++i;
        continue;
      }
      plain += listed[i];
    }
    EXPECT_EQ(plain, c.listed) << c.text;
  }

  // A level whose column would pass 80 stands at column 80.
  indent.level = 0;
  // SetIndentation keeps the struct by pointer, so these later changes to level and per_level take
  // effect for the lines compiled after them.
  indent.per_level = 30;
  // Four nested FORs bring PRINT J to level 4: 4 × 30 = 120 blanks, more than 79, so the padding
  // stops at 79 and the keyword stands in column 80.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(p.CompileLine("FOR J=1 TO 2", nullptr, nullptr), 1);
  std::string listed;
  int flags = 0;
  ASSERT_EQ(p.CompileLine("PRINT J", &listed, &flags), 1);
  EXPECT_EQ(listed.find_first_not_of(' '), 79u);
  // PRINT opens no block; the first FOR of the program does, as the iterator shows.
  EXPECT_EQ(flags & PK_FLAG_OPENS_BLOCK, 0);
  YqApiIter it;
  ASSERT_TRUE(it.First(p));
  ASSERT_TRUE(it.NextLine());
  EXPECT_TRUE(it.OpensBlock());
  EXPECT_FALSE(it.ClosesBlock());
}

TEST_F(Facade, ListedKeywordLinesStartWithTheKeywordColour) {
  YqApiProgram p;
  ASSERT_TRUE(p.NewProgram());
  std::string listed;
  int flags = 0;
  ASSERT_EQ(p.CompileLine("PRINT \"Hi\";FNA(2);X$", &listed, &flags), 1) << p.ErrorText();
  // rfind with position 0 matches only at the start: the listing must begin with the keyword's
  // colour switch.
  EXPECT_EQ(listed.rfind("\x1b\x09PRINT \x1b\x01", 0), 0u) << listed;
  EXPECT_NE(listed.find("\x1b\x0d\"Hi\"\x1b\x01"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\x1b\x06"), std::string::npos) << listed;
  // This line sets bit 0x80 of its flags.
  EXPECT_EQ(flags & 0x80, 0x80);
}

TEST_F(Facade, WrongStateCallsAreFailedChecks) {
  YqApiProgram p;
  // Each call on a program that was neither read nor made, or on an iterator before First, fails a
  // check that throws SysAssertError.
  EXPECT_THROW(p.IsSecured(), SysAssertError);
  EXPECT_THROW(p.CheckPassword("x"), SysAssertError);
  EXPECT_THROW(p.ReadSegments(), SysAssertError);
  EXPECT_THROW(p.Store(nullptr), SysAssertError);
  YqApiIter it;
  EXPECT_THROW(p.ListLine(it, 5), SysAssertError);
  EXPECT_THROW(it.KeywordFlags(), SysAssertError);
}

}  // namespace
