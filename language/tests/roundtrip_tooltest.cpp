// store and list as inverses: a program in the lister's own form lists back
// unchanged, and every sample program reaches a fixed point after one pass:
// listing the stored listing gives the same text, and storing that text again
// gives a byte-identical program file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

using vtest::run;
using vtest::RunResult;
using namespace std::string_literals;

struct RoundTrip : ::testing::Test {
  vtest::TempDir dir;

  // Stores text as dir/name.PROG; false (with a failure) when store fails.
  bool store(const std::string& name, const std::string& source_path, bool space_dependent = false) {
    std::vector<std::string> args;
    if (space_dependent) args.push_back("-s");
    args.insert(args.end(), {"-o", dir.file(name), source_path});
    RunResult r = run("store", args);
    EXPECT_EQ(r.exit_code, 0) << name << ":\n" << r.err;
    return r.exit_code == 0;
  }
  std::string list(const std::string& name) {
    RunResult r = run("list", {dir.file(name)});
    EXPECT_EQ(r.exit_code, 0) << name << ":\n" << r.err;
    return r.out;
  }
  // Stores `text`, lists it back exactly as written, and stores the listing
  // again to the same program file.
  void expect_round_trip(const std::string& name, const std::string& text) {
    SCOPED_TRACE(name);
    vtest::write_file(dir.file(name + ".txt"), text);
    ASSERT_TRUE(store(name, dir.file(name + ".txt")));
    std::string listed = list(name);
    EXPECT_EQ(listed, text);
    vtest::write_file(dir.file(name + "2.txt"), listed);
    ASSERT_TRUE(store(name + "2", dir.file(name + "2.txt")));
    EXPECT_EQ(vtest::read_file(dir.file(name + "2.PROG")), vtest::read_file(dir.file(name + ".PROG")));
  }
};

// Lines as the lister writes them: numbered, upper-case keywords, its own
// spacing, parentheses only where the stored operations need them.
const char kCanonical[] =
    "10 ! Canonical text\n"
    "20 DIM A(10),B$[20],M(2,-1:3)\n"
    "30 INTEGER K,L(5)\n"
    "40 COM X,Y$\n"
    "50 B$=\"HELLO\"&(CHR$(0)&\"X\")\n"
    "60 FOR I=1 TO 10 STEP 2\n"
    "70   A(I)=-(I+1)^2*3-(K-L(1))\n"
    "80 NEXT I\n"
    "90 IF (A(1)=4) AND (K<>0) THEN PRINT A(1);B$[1,3],K\n"
    "100 IF X>Y THEN 60\n"
    "110 ON K GOTO 60,80,100\n"
    "120 GOSUB 200\n"
    "130 PRINT USING 210;X,Y$\n"
    "140 DISP TAB(5);\"A\";SPA(2)\n"
    "150 SELECT K\n"
    "160 CASE <0,1 TO 3,>9\n"
    "170 CASE ELSE\n"
    "180 END SELECT\n"
    "190 STOP\n"
    "200 X=MAX(X,Y,1.5)+ABS(-X)+LEN(Y$)+POS(Y$,\"A\")\n"
    "210 IMAGE 5D.DD,2X,10A\n"
    "220 DATA 1,\"TWO\",3\n"
    "230 REM the end\n"
    "240 END\n"
    "250 SUB Show(REAL V,W$,Z(*))\n"
    "260   PRINT V;W$         ! indented comment\n"
    "270 SUBEND\n";

TEST_F(RoundTrip, CanonicalTextListsBackUnchanged) { expect_round_trip("canon", kCanonical); }

// Functions and subprograms with STRUCT parameters, single-line and
// multi-line, list back as written and store again to the same program.
const char kStructParameters[] =
    "10 DEF FNH(STRUCT P)=P.A+1\n"
    "20 DEF FNS$(STRUCT P,A$)=P.N$&A$\n"
    "30 DEF FNK(STRUCT P,STRUCT Q,X)=P.A(X)*Q.B+FNH(STRUCT P)\n"
    "40 DEF FNM(X,STRUCT P)\n"
    "50   RETURN P.A*X\n"
    "60 FNEND\n"
    "70 SUB Sb(STRUCT P,Q AS T,X)\n"
    "80 SUBEND\n";

TEST_F(RoundTrip, StructureParametersListBackAndStoreAlike) { expect_round_trip("s", kStructParameters); }

// Every form of parameter a SUB or DEF FN declares lists as it was written
// and stores back to the same file: the type words, DINTEGER and NUMERIC
// among them (stored behind the operation prefix), arrays, strings, files,
// records of a type and structures. Each form is a case of its own: a
// program under the sanitizers on a busy machine takes seconds a form.
class RoundTripParameter : public RoundTrip, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTripParameter, EveryParameterFormListsAsDeclared) {
  const std::string f = GetParam();
  expect_round_trip("sub", "10 SUB G(" + f + ")\n20 SUBEND\n");
  expect_round_trip("fn", "10 DEF FNF(" + f + ")\n20   RETURN 1\n30 FNEND\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, RoundTripParameter,
                         ::testing::Values("REAL K", "SHORT K", "INTEGER K", "DINTEGER K", "NUMERIC K", "REAL K(*)",
                                           "SHORT K(*)", "INTEGER K(*)", "DINTEGER K(*)", "NUMERIC K(*)", "K", "K(*)",
                                           "K$", "K$(*)", "#3", "K AS T", "K:T", "STRUCT P",
                                           "DINTEGER A,NUMERIC B(*),K$,#2"),
                         [](const ::testing::TestParamInfo<const char*>& form) {
                           return "Form" + std::to_string(form.index + 1);
                         });

TEST_F(RoundTrip, OneLineFunctionParametersListAsDeclared) {
  expect_round_trip("fnline", "10 DEF FNF(DINTEGER K,NUMERIC X)=K+X\n20 DEF FNS$(NUMERIC K,A$)=A$\n");
}

// Comments and images without text list without a blank after the keyword,
// so that the listing stores back to the same file.
TEST_F(RoundTrip, EmptyCommentsAndImagesListWithoutATrailingBlank) {
  expect_round_trip("empty", "10 REM\n20 !\n30 IMAGE\n40 PRINT 1 !\n50   REM\n60 END\n");
}

// A MAT redimension and the arguments of DLG CALL start their own count of
// operations: expressions with several operations there list back as written.
const char kRestartedOperations[] =
    "10 MAT READ Y(1:X*2),N(3+X*Y)\n"
    "20 MAT INPUT Lab(-(T IS A T))\n"
    "30 DLG CALL FUNCTION \"f\"(DBEXPLAIN$(N.N(*)),X+Y*2),Sb;Lab.N\n"
    "40 DLG CALL FUNCTION Name$&\"x\"(-X)\n";

TEST_F(RoundTrip, OperationsAfterRedimensionAndCallArgumentsListBack) { expect_round_trip("o", kRestartedOperations); }

// Forms whose listing must carry what the stored operations need to read back
// alike: an item linked inside a thread list and the first item after USE of
// IN DATA SET (their operations count on from the expression before LINK or
// USE), a DLG CALL name that would otherwise read as a
// subscripted string or not at all, and concatenations grouped either way.
const char kListedAsStored[] =
    "10 WORKFILE IS #1;THREAD IS A$ LINK T.A(1),\"Z\"\n"
    "20 WORKFILE IS #1;THREAD IS \"X\" LINK B(I+1),C$ LINK T.N$,\"Y\"\n"
    "30 DLG CALL FUNCTION (A$)(X)\n"
    "40 DLG CALL METHOD O$,(DATE$)(X+1,Y$)\n"
    "50 DLG CALL FUNCTION (\"f\"&A$)(X),Y;Z\n"
    "60 DLG CALL FUNCTION A$&\"f\"(X)\n"
    "70 C$=A$&B$&C$\n"
    "80 C$=A$&(B$&C$)\n"
    "90 C$=A$&B$&C$&(D$&E$)\n"
    "100 IN DATA SET A$&B$ USE X(I+1),Y\n"
    "110 IN DATA SET N+1 IN COM USE Key$(J-1)\n"
    "120 IN DATA SET N*2 IN COM DIM ALL\n";

TEST_F(RoundTrip, LinkedItemsCallNamesAndConcatenationsListAsStored) { expect_round_trip("f", kListedAsStored); }

// Concatenation groups to the left: a bare chain of "&" or "+" stores as
// one, and lists bare. A program stored when a bare "&" chain grouped to the
// right lists that chain with its parentheses and stores back to the same
// bytes (the file below was stored from "10 A$=B$&C$&D$", "20
// A$=B$+C$+D$", "30 A$=B$&C$+D$&E$", "40 IF A$&B$&C$=\"x\" THEN 10",
// "50 PRINT A$&(B$&C$)&D$" and "60 END").
TEST_F(RoundTrip, ConcatenationGroupsLeftAndRightGroupedChainsKeepTheirParentheses) {
  expect_round_trip("left", "10 A$=B$&C$&D$\n20 A$=B$&C$&D$&(E$&F$)\n30 IF A$&B$&C$=\"x\" THEN 10\n");
  vtest::write_file(dir.file("plus.txt"), "10 A$=B$+C$+D$\n20 A$=B$&C$+D$\n");
  ASSERT_TRUE(store("plus", dir.file("plus.txt")));
  EXPECT_EQ(list("plus"), "10 A$=B$&C$&D$\n20 A$=B$&C$&D$\n");

  const char older_hex[] =
      "00600060004b0012000a040d06b408ba8000800308ba800679ed08b6800979f1"
      "08c00014040d06b408ba8006800008ba79ed800308b6800979f108c0001e0410"
      "06b408ba8003800c08ba800079ed08ba800679f108b6800979f508c000280411"
      "03c008ba8006800008ba800979ed08bdff01780008a679f179f5081e800f0032"
      "040d051d08ba8006800008ba79ed800308ba800979f108c0003c0403035f0000"
      "40034300000040034400000040034200000040034100000040034500ffff1003"
      "000a";
  std::string older;
  for (size_t i = 0; i + 1 < sizeof older_hex - 1; i += 2)
    older += static_cast<char>(std::stoi(std::string(older_hex + i, 2), nullptr, 16));
  vtest::write_file(dir.file("older.PROG"), older);
  const std::string listed = list("older");
  EXPECT_EQ(listed,
            "10 A$=B$&(C$&D$)\n20 A$=B$&C$&D$\n30 A$=B$&(C$&(D$&E$))\n40 IF A$&(B$&C$)=\"x\" THEN 10\n"
            "50 PRINT A$&(B$&C$&D$)\n60 END\n");
  vtest::write_file(dir.file("again.txt"), listed);
  ASSERT_TRUE(store("again", dir.file("again.txt")));
  EXPECT_EQ(vtest::read_file(dir.file("again.PROG")), older);
}

// Raw texts keep every stored byte, a NUL too: a comment, the text of DATA
// and of IMAGE, and a trailing comment list whole and store back alike.
const std::string kNulInRawTexts =
    "10 ! tail\0hidden\n20 DATA 1,\"x\0y\",3\n30 IMAGE \"x\0y\",5D\n40 X=1 ! a\0b\n50 END\n"s;

TEST_F(RoundTrip, NulBytesOfRawTextsListAndStoreBack) {
  vtest::write_file(dir.file("n.txt"), kNulInRawTexts);
  ASSERT_TRUE(store("n", dir.file("n.txt")));
  std::string listed = list("n");
  EXPECT_EQ(listed, kNulInRawTexts);
  vtest::write_file(dir.file("n2.txt"), listed);
  ASSERT_TRUE(store("n2", dir.file("n2.txt")));
  EXPECT_EQ(vtest::read_file(dir.file("n2.PROG")), vtest::read_file(dir.file("n.PROG")));
}

// A string constant holding NUL bytes lists with them between its quotes,
// where the scanner reads them back: the listing stores back to the same
// program, not to a concatenation with CHR$(0).
const std::string kNulInStringConstants =
    "10 A$=\"scra\0tch\"\n20 B$=\"\0\"&(A$&\"\0x\0\")\n30 PRINT \"x\0\";A$[1,2];\"\0\"\n"
    "40 IF A$=\"\0\" THEN 20\n50 END\n"s;

TEST_F(RoundTrip, NulBytesOfStringConstantsListAndStoreBack) { expect_round_trip("nul", kNulInStringConstants); }

// The store fuzzing seeds (a first byte for the spelling and the tab width,
// then the source): each stored, listed, the listing stored and listed
// again gives the same text, and that text stores to the same bytes.
TEST_F(RoundTrip, StoreFuzzSeedsListStoreListAlike) {
  const std::string folder = vtest::source_dir() + "/language/fuzz/seeds/store_compile_fuzz/";
  std::vector<std::string> seeds;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n[0] != '.') seeds.push_back(n);
  ASSERT_FALSE(seeds.empty());
  for (const std::string& seed : seeds) {
    SCOPED_TRACE(seed);
    const std::string bytes = vtest::read_file(folder + seed);
    ASSERT_GE(bytes.size(), 2u);
    const auto selector = static_cast<unsigned char>(bytes[0]);
    vtest::write_file(dir.file("seed.txt"), bytes.substr(1));
    std::vector<std::string> args = {"-t", std::to_string((selector >> 1) & 0x0F)};
    if (selector & 1) args.push_back("-s");
    args.insert(args.end(), {"-o", dir.file("s0"), dir.file("seed.txt")});
    RunResult r = run("store", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string first = list("s0");
    vtest::write_file(dir.file("s0.txt"), first);
    ASSERT_TRUE(store("s1", dir.file("s0.txt")));
    const std::string second = list("s1");
    EXPECT_EQ(second, first);
    vtest::write_file(dir.file("s1.txt"), second);
    ASSERT_TRUE(store("s2", dir.file("s1.txt")));
    EXPECT_TRUE(vtest::read_file(dir.file("s2.PROG")) == vtest::read_file(dir.file("s1.PROG")))
        << "the listing stores to another program";
  }
}

// The sample programs written in the default spelling (each "-sd" file is the
// same program in the space-dependent spelling).
std::vector<std::string> sample_programs() {
  // The space-dependent twins ("-sd.txt") are checked beside their originals.
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(vtest::source_dir() + "/examples/programs", ".txt"))
    if (n.size() < 7 || n.compare(n.size() - 7, 7, "-sd.txt") != 0) names.push_back(n.substr(0, n.size() - 4));
  return names;
}

struct SampleRoundTrip : RoundTrip, ::testing::WithParamInterface<std::string> {};

TEST_P(SampleRoundTrip, IsAFixedPointAfterOnePass) {
  const std::string base = GetParam();
  const std::string folder = vtest::source_dir() + "/examples/programs/";
  ASSERT_TRUE(store("p0", folder + base + ".txt"));
  std::string first = list("p0");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.find("* ERROR"), std::string::npos) << first;
  EXPECT_EQ(first.find("* MISSING"), std::string::npos) << first;

  vtest::write_file(dir.file("l1.txt"), first);
  ASSERT_TRUE(store("p1", dir.file("l1.txt")));
  std::string second = list("p1");
  EXPECT_EQ(second, first);

  vtest::write_file(dir.file("l2.txt"), second);
  ASSERT_TRUE(store("p2", dir.file("l2.txt")));
  EXPECT_EQ(vtest::read_file(dir.file("p2.PROG")), vtest::read_file(dir.file("p1.PROG")));

  // The same program in the space-dependent spelling lists the same.
  if (vtest::file_exists(folder + base + "-sd.txt")) {
    ASSERT_TRUE(store("sd", folder + base + "-sd.txt", true));
    EXPECT_EQ(list("sd"), first);
  }
}

// Listing, storing and listing again gives the same text, and that text
// stores to the same bytes, in each layout the program-file fuzzing seeds
// are written in (the store options; the password is needed to list the
// last one).
TEST_P(SampleRoundTrip, ListStoreListIsAFixedPointInEveryLayout) {
  const std::string source = vtest::source_dir() + "/examples/programs/" + GetParam() + ".txt";
  const std::vector<std::vector<std::string>> kLayouts = {{},      {"-r0"},       {"-r1"},
                                                          {"-r2"}, {"-r2", "-b"}, {"-r2", "-p", "pw"}};
  for (const std::vector<std::string>& layout : kLayouts) {
    std::string what;
    for (const std::string& o : layout) what += o + " ";
    SCOPED_TRACE(what);
    auto store_as = [&](const std::string& name, const std::string& text_path) {
      std::vector<std::string> args = layout;
      args.insert(args.end(), {"-o", dir.file(name), text_path});
      RunResult r = run("store", args);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      return r.exit_code == 0;
    };
    auto list_of = [&](const std::string& name) {
      std::vector<std::string> args;
      if (layout.size() == 3) args = {"-p", "pw"};
      args.push_back(dir.file(name));
      RunResult r = run("list", args);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      vtest::write_file(dir.file(name + ".txt"), r.out);
      return r.out;
    };
    ASSERT_TRUE(store_as("p0", source));
    const std::string first = list_of("p0");
    ASSERT_TRUE(store_as("p1", dir.file("p0.txt")));
    EXPECT_EQ(list_of("p1"), first);
    ASSERT_TRUE(store_as("p2", dir.file("p1.txt")));
    EXPECT_TRUE(vtest::read_file(dir.file("p2.PROG")) == vtest::read_file(dir.file("p1.PROG")))
        << "the listing stores to another program";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, SampleRoundTrip, ::testing::ValuesIn(sample_programs()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                           std::string n = param_info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
