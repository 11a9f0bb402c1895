// The code generator and the line compiler, word by word on small lines whose
// code is worked out by hand from the word layouts. The statement parser is
// stood in for by a small front end: a line start that takes "[number]
// [label:] statement" and emits the first words, and a parse step that runs
// the emission calls a test gives (as the grammar's actions would).
#include "language/codegen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "language/compile.h"
#include "language/progseg.h"
#include "language/scanner.h"

namespace {

using Words = std::vector<uint16_t>;

struct FakeFront {
  // The statement code handed to cg_keyword; compile() sets it for every line, so this default
  // only matters before the first call.
  uint16_t stmt = CW_IMPLIED_LET;
  // The emission calls fake_parse runs for the line; it may be empty (the parser-failure case
  // passes nullptr), and then the parse emits nothing.
  std::function<void(CompileContext*)> actions;
  // Returned by fake_parse; a nonzero value makes the line fail with whatever message is already
  // set.
  int parse_rc = 0;
};

// Splits a line as "[number] [label:] statement" and emits the first words the line compiler
// expects. It returns 0 for a blank line, 1 for a bare number, 2 for a numbered statement and 3
// for an unnumbered one. The expectations below show how the line compiler treats these: 0 gives
// CG_LINE_EMPTY, 1 gives SYNTAX ERROR, and 3 lets the line take an automatic number.
int fake_line_start(CompileContext* cc, int, const char* text, int length) {
  auto* f = static_cast<FakeFront*>(cc->scan);
  // The message is set before any parsing, so a parse that fails without raising its own error
  // reports this text at column 0.
  cg_set_error(cc, 0, "PARSER STACK OVERFLOW");
  int i = 0;
  auto blanks = [&] {
    while (i < length && text[i] == ' ') ++i;
  };
  blanks();
  // A line of blanks only ends here with no words emitted ("   " and "" both give CG_LINE_EMPTY).
  if (i == length) return 0;
  int number = 0;
  bool numbered = false;
  // Digits accumulate in decimal, e.g. "115 C" gives 115; an unnumbered line leaves number at 0.
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    number = number * 10 + (text[i++] - '0');
    numbered = true;
  }
  blanks();
  // A number with nothing after it emits just the number word; the line compiler turns the return
  // of 1 into SYNTAX ERROR, as for "130".
  if (i == length) {
    cg_emit(cc, static_cast<uint32_t>(number));
    return 1;
  }
  std::string label;
  // The label is everything up to the first colon after the number: for "10 Start: PRINT" it is
  // "Start", and i moves past the colon and the blank to the P.
  const char* colon = static_cast<const char*>(std::memchr(text + i, ':', static_cast<size_t>(length - i)));
  if (colon != nullptr) {
    label.assign(text + i, colon);
    i = static_cast<int>(colon - text) + 1;
    blanks();
  }
  // For an unnumbered line this word is 0; the stored line carries the automatic number instead
  // (after "10 X=1", "X=X+1" is stored as 000B).
  cg_emit(cc, static_cast<uint32_t>(number));
  // The high byte is the 1-based column of the statement, capped at 255, and the low byte is left
  // 0 for the line's word count. For "10 Start: PRINT", i is 10, so the word is 0x0B00 and is
  // stored as 0B08 once the line has 8 words; the debug output shows 0400 becoming 0407.
  cg_emit(cc, static_cast<uint32_t>(std::min(i + 1, 255)) << 8);
  // The label reference comes before the keyword, so it is the third word of a labelled line (8000
  // in the label case).
  if (!label.empty()) cg_emit(cc, cg_tmpsym_label(cc, label.c_str()));
  cg_keyword(cc, false, f->stmt);
  // The numbered/unnumbered distinction is what lets the line compiler assign an automatic number
  // only to return 3.
  return numbered ? 2 : 3;
}

// Runs the test's emission calls in place of the grammar's actions, then reports parse_rc as the
// parser's result.
int fake_parse(CompileContext* cc) {
  auto* f = static_cast<FakeFront*>(cc->scan);
  if (f->actions) f->actions(cc);
  return f->parse_rc;
}

struct CodegenFixture : ::testing::Test {
  CompileContext ctx;
  FakeFront front;

  void SetUp() override {
    // cc_init takes the two callbacks; progseg_reset leaves the program with an empty root
    // segment, so the first stored symbol lands at offset 0.
    cc_init(&ctx, CgFrontEnd{fake_line_start, fake_parse});
    ASSERT_TRUE(progseg_reset(&ctx.prog));
    // Both fake callbacks cast cc->scan back to this FakeFront, so it must be set before any
    // compile.
    ctx.scan = &front;
  }
  void TearDown() override {
    ctx.scan = nullptr;
    cc_free(&ctx);
  }

  // Sets the statement code and emission calls for this one line, then compiles it and returns the
  // CG_LINE_* result.
  int compile(const std::string& text, uint16_t stmt, std::function<void(CompileContext*)> actions) {
    front.stmt = stmt;
    front.actions = std::move(actions);
    return cg_compile_line(&ctx, text.data(), text.size());
  }
  void expect_error(const std::string& text, std::function<void(CompileContext*)> actions, const char* message) {
    Words code_before = ctx.prog.root->code;
    Words syms_before = ctx.prog.root->symbols;
    // The segment count is compared too, so a failing SUB line must not leave a new segment
    // behind.
    size_t segs = progseg_count(&ctx.prog);
    EXPECT_EQ(compile(text, CW_IMPLIED_LET, std::move(actions)), CG_LINE_ERROR) << text;
    EXPECT_EQ(ctx.error_message, message) << text;
    // Nothing of a failed line is stored.
    EXPECT_EQ(ctx.prog.root->code, code_before);
    EXPECT_EQ(ctx.prog.root->symbols, syms_before);
    EXPECT_EQ(progseg_count(&ctx.prog), segs);
  }

  // Runs emission calls on a fresh line state outside the line compiler and
  // gives the raw 32-bit words (or the error message when one is raised).
  std::string raw(std::function<void(CompileContext*)> actions, std::vector<uint32_t>* out = nullptr) {
    // Starts a clean line state so that temporary symbols, elements and operation numbers begin at
    // zero. In the raw words a temporary symbol appears as 0x10000 plus its index, as the expected
    // vectors show.
    cg_line_reset(&ctx);
    try {
      actions(&ctx);
    } catch (const CgLineError&) {
      // Generator errors arrive as a CgLineError exception; the text is read from
      // ctx.error_message, and out is left untouched.
      return ctx.error_message;
    }
    if (out != nullptr) *out = ctx.cg.code.to_vector();
    return "";
  }

  Words segment_line(ProgSegment* seg, size_t index) {
    uint32_t off = progseg_line_offset(seg, index);
    // The low byte of a line's second word is its length in words, e.g. 0x05FF gives 255 words
    // starting at the number word.
    return Words(seg->code.begin() + off, seg->code.begin() + off + (seg->code[off + 1] & 0xFF));
  }
};

// X = 1 and X = X + 1 as the assignment productions emit them.
void assign_one(CompileContext* cc) {
  cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
  cg_push_int(cc, 1);
  // Applied to the assignment target under the top element: a plain variable is left alone, while
  // a subscript 08DD becomes 08DA (see ScalarAndArrayAreTwoSymbols).
  cg_fix_let_expr(cc);
  // The first argument is how many elements the operation takes from the stack (two here: target
  // and value), and the second counts the operation's own words. The operands follow the code word
  // in push order, giving 0896 8000 8003.
  cg_dump(cc, 2, 1, 0x0896);
  cg_emit(cc, CW_END_STMT);
}

void assign_increment(CompileContext* cc) {
  cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
  cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
  cg_push_int(cc, 1);
  // Emitted at once as operation 0, so its operands X and 1 come first in the line and the later
  // 0896 refers to it as 79ED.
  cg_dump(cc, 2, 1, 0x0872);
  cg_fix_let_expr(cc);
  cg_dump(cc, 2, 1, 0x0896);
  cg_emit(cc, CW_END_STMT);
}

TEST_F(CodegenFixture, AssignmentWordByWord) {
  // The table is empty, so X's 3-word entry is at offset 0 and the constant's 6-word entry follows
  // at offset 3; references are 0x8000 plus that offset.
  ASSERT_EQ(compile("10 X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  ProgSegment* root = ctx.prog.root;
  // Line 10, keyword at column 4, 7 words; the implied assignment 06B4;
  // 0896 with the variable (entry 0) and the constant (entry 3).
  EXPECT_EQ(root->code, (Words{0x000A, 0x0407, 0x06B4, 0x0896, 0x8000, 0x8003, 0x08C0}));
  // The low byte of each entry's second word is the entry's length in words: 3 for X and 6 for the
  // constant.
  EXPECT_EQ(root->symbols, (Words{0x0000, 0x5003, 0x5800,                             // X
                                  0x0000, 0x0006, 0xC101, 0x0000, 0x0000, 0x0000}));  // 1

  // The next line reuses both entries; X twice in one line is one symbol,
  // and the inner operation is referred to as 79ED (operation 0).
  ASSERT_EQ(compile("X=X+1", CW_IMPLIED_LET, assign_increment), CG_LINE_STORED);
  EXPECT_EQ(segment_line(root, 1),
            (Words{0x000B, 0x010A, 0x06B4, 0x0872, 0x8000, 0x8003, 0x0896, 0x8000, 0x79ED, 0x08C0}));
  // No new entries: both X and the constant 1 are matched against the stored table.
  EXPECT_EQ(root->symbols.size(), 9u);
}

TEST_F(CodegenFixture, RepeatedSymbolsInOneLineMakeOneEntry) {
  ASSERT_EQ(compile("10 Y=Y+1", CW_IMPLIED_LET,
                    [](CompileContext* cc) {
                      cg_push_symbol(cc, CGE_NUMVAR, 0, "Y");
                      cg_push_symbol(cc, CGE_NUMVAR, 0, "Y");
                      cg_push_int(cc, 1);
                      cg_dump(cc, 2, 1, 0x0872);
                      cg_fix_let_expr(cc);
                      cg_dump(cc, 2, 1, 0x0896);
                    }),
            CG_LINE_STORED);
  // Without CW_END_STMT the line is one word shorter, 9 words, as the low byte of 0409 shows.
  EXPECT_EQ(ctx.prog.root->code, (Words{0x000A, 0x0409, 0x06B4, 0x0872, 0x8000, 0x8003, 0x0896, 0x8000, 0x79ED}));
  EXPECT_EQ(ctx.prog.root->symbols, (Words{0x0000, 0x5003, 0x5900, 0x0000, 0x0006, 0xC101, 0x0000, 0x0000, 0x0000}));
}

TEST_F(CodegenFixture, ScalarAndArrayAreTwoSymbols) {
  // X(1) = X: 08DD with the array symbol and the subscript count, then the
  // subscript; the target becomes 08DA.
  ASSERT_EQ(compile("10 X(1)=X", CW_IMPLIED_LET,
                    [](CompileContext* cc) {
                      cg_push_int(cc, 1);
                      // Entries are laid out in the order their references reach the line's words,
                      // not in push order. The constant is pushed first, yet X() comes first in
                      // the code and gets offset 0, with the constant at 3 and the scalar X at 9.
                      cg_dump(cc, 1, 3, 0x08DD, cg_tmpsym_class5(cc, 1, "X"), 1);
                      cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
                      cg_fix_let_expr(cc);
                      cg_dump(cc, 2, 1, 0x0896);
                    }),
            CG_LINE_STORED);
  EXPECT_EQ(ctx.prog.root->code,
            (Words{0x000A, 0x040A, 0x06B4, 0x08DA, 0x8000, 0x0001, 0x8003, 0x0896, 0x79ED, 0x8009}));
  EXPECT_EQ(ctx.prog.root->symbols, (Words{0x0000, 0x5203, 0x5800,                          // X()
                                           0x0000, 0x0006, 0xC101, 0x0000, 0x0000, 0x0000,  // 1
                                           0x0000, 0x5003, 0x5800}));                       // X
}

TEST_F(CodegenFixture, LabelAndPrefixedStatementWords) {
  // A labelled line whose statement code has bit 15: the label reference,
  // then the statement prefix 0932; an operation code with bit 15 gets 093A.
  ASSERT_EQ(compile("10 Start: PRINT", 0x9FED,
                    [](CompileContext* cc) {
                      cg_push_symbol(cc, CGE_STRVAR, 0, "A");
                      cg_dump(cc, 1, 1, 0xB49B);
                      // cg_set_stmt replaces the statement code given to cg_keyword, so 9FE4 is
                      // stored and not 9FED.
                      cg_set_stmt(cc, 0x9FE4);
                    }),
            CG_LINE_STORED);
  EXPECT_EQ(ctx.prog.root->code, (Words{0x000A, 0x0B08, 0x8000, 0x0932, 0x9FE4, 0x093A, 0xB49B, 0x8005}));
  // The label entry is 5 words (low byte of 1205) and starts with FFFF; the string variable A
  // follows at offset 5, hence 8005.
  EXPECT_EQ(ctx.prog.root->symbols, (Words{0xFFFF, 0x1205, 0x5374, 0x6172, 0x7400, 0x0000, 0x4003, 0x4100}));
}

TEST_F(CodegenFixture, StringsCommentsAndMarks) {
  std::vector<uint32_t> w;
  ASSERT_EQ(raw(
                [](CompileContext* cc) {
                  // A string is a word FF00 plus its length, then its characters two per word with
                  // a zero pad byte: "ABC" is FF03 4142 4300, and "" is FF00 alone.
                  cg_string(cc, "ABC", 3);
                  cg_string(cc, "", 0);
                  // A comment is laid out like a string and followed by its position word, here
                  // 12.
                  cg_comment(cc, 12, "Hi", 2);
                  // Marking emits a word holding the given value, which later mark calls
                  // overwrite; after two emitted words and cg_mark_len and cg_mark_inc it ends as
                  // 4.
                  cg_mark(cc, 0);
                  cg_emit(cc, 0x1111);
                  cg_emit(cc, 0x2222);
                  cg_mark_len(cc);
                  cg_mark_inc(cc);
                },
                &w),
            "");
  EXPECT_EQ(w, (std::vector<uint32_t>{0xFF03, 0x4142, 0x4300, 0xFF00, 0xFF02, 0x4869, 12, 4, 0x1111, 0x2222}));

  // The borders of the string and comment limits.
  std::string s255(255, 'a'), s256(256, 'a');
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_string(cc, s255.data(), 255); }, &w), "");
  // 255 characters fill 128 words (the last one padded), plus the FFFF header, giving 129.
  EXPECT_EQ(w.size(), 129u);
  EXPECT_EQ(w[0], 0xFFFFu);
  EXPECT_EQ(w[128], 0x6100u);
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_string(cc, s256.data(), 256); }), "STRING CONSTANT TOO LONG");
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_push_string(cc, s256.data(), 256); }), "STRING CONSTANT TOO LONG");
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_comment(cc, 255, s255.data(), 255); }, &w), "");
  // The same 129 words plus the position word 255 give 130; one more in either the position or the
  // length is refused below.
  EXPECT_EQ(w.size(), 130u);
  EXPECT_EQ(w[129], 255u);
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_comment(cc, 256, "x", 1); }), "BAD COMMENT POSITION");
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_comment(cc, 1, s256.data(), 256); }), "COMMENT TOO LONG");
}

TEST_F(CodegenFixture, DumpTwoPutsTheTopOperandsFirst) {
  // S.M(1): structure and member combined by 2005, then the subscript list
  // beneath: 08DD, the member operation, the extra words, the subscript.
  std::vector<uint32_t> w;
  ASSERT_EQ(raw(
                [](CompileContext* cc) {
                  cg_push_int(cc, 7);  // subscript
                  cg_push_symbol(cc, CGE_STRUCT, 0, "S");
                  cg_push_symbol(cc, CGE_NUMVAR, 0, "M");
                  cg_dump(cc, 2, 1, 0x2005);                 // op 0
                  cg_dump2(cc, 1, 1, 3, 0x08DD, 0xAAAA, 1);  // op 1
                },
                &w),
            "");
  // Temporary symbol indexes follow the order in which references reach the code: S is 0, M is 1,
  // and the constant 7, though pushed first, is 2. Operation 0 (2005) is referenced as 79ED inside
  // operation 1.
  EXPECT_EQ(w, (std::vector<uint32_t>{0x2005, 0x10000, 0x10001, 0x08DD, 0x79ED, 0xAAAA, 1, 0x10002}));
  ASSERT_EQ(ctx.cg.elements.size(), 1u);
  EXPECT_EQ(ctx.cg.elements[0].op_number, 1);
  // op_pos is the word index at which the element's operation starts: 08DD sits at index 3 in w.
  EXPECT_EQ(ctx.cg.elements[0].op_pos, 3);
  EXPECT_EQ(ctx.cg.tmpsyms[0].cls, SYM_CLASS_STRUCT);
  EXPECT_EQ(ctx.cg.tmpsyms[2].cls, SYM_CLASS_CONST);
}

TEST_F(CodegenFixture, FixUpsWrapOrRewriteTheLastElement) {
  using Push = std::function<void(CompileContext*)>;
  // Each case pushes one element and applies one fix-up. The words show whether the element got a
  // wrapping operation (08E9 around a constant), had its last operation's code rewritten (08DD to
  // 08DA), or was left unemitted (empty words).
  Push num = [](CompileContext* cc) { cg_push_int(cc, 2); };
  Push var = [](CompileContext* cc) { cg_push_symbol(cc, CGE_NUMVAR, 0, "V"); };
  Push svar = [](CompileContext* cc) { cg_push_symbol(cc, CGE_STRVAR, 0, "V"); };
  Push str = [](CompileContext* cc) { cg_push_string(cc, "q", 1); };
  // A dump taking no elements, so the pushed element is a bare one-word operation whose code the
  // fix-ups can inspect.
  auto op = [](uint16_t code) { return Push([code](CompileContext* cc) { cg_dump(cc, 0, 1, code); }); };
  struct Case {
    const char* what;
    Push push;
    Push fix;
    std::vector<uint32_t> words;
  } cases[] = {
      {"expr const", num, cg_fix_expr, {0x08E9, 0x10000}},
      {"expr var", var, cg_fix_expr, {0x08E9, 0x10000}},
      {"expr op", op(0x0872), cg_fix_expr, {0x0872}},
      {"pexpr const", num, cg_fix_pexpr, {0x08E9, 0x10000}},
      {"pexpr var", var, cg_fix_pexpr, {0x08E6, 0x10000}},
      {"pexpr subscript", op(0x08DD), cg_fix_pexpr, {0x08DA}},
      {"sexpr var", svar, cg_fix_sexpr, {0x08E3, 0x10000}},
      {"sexpr const", str, cg_fix_sexpr, {}},
      {"call const", num, [](CompileContext* c) { cg_fix_call_expr(c, true); }, {}},
      {"call var flag", var, [](CompileContext* c) { cg_fix_call_expr(c, true); }, {0x08EC, 0x10000}},
      {"call var bare", var, [](CompileContext* c) { cg_fix_call_expr(c, false); }, {}},
      {"call sub flag", op(0x08DD), [](CompileContext* c) { cg_fix_call_expr(c, true); }, {0x08E0}},
      {"call sub bare", op(0x08DD), [](CompileContext* c) { cg_fix_call_expr(c, false); }, {0x08DA}},
      {"call member flag", op(0x2005), [](CompileContext* c) { cg_fix_call_expr(c, true); }, {0x2005, 0x08EC, 0x79ED}},
      {"call member bare", op(0x2005), [](CompileContext* c) { cg_fix_call_expr(c, false); }, {0x2005}},
      {"scall const", str, [](CompileContext* c) { cg_fix_call_sexpr(c, true); }, {}},
      {"scall var flag", svar, [](CompileContext* c) { cg_fix_call_sexpr(c, true); }, {0x08FE, 0x10000}},
      {"scall var bare", svar, [](CompileContext* c) { cg_fix_call_sexpr(c, false); }, {}},
      {"scall substring", op(0x08F8), [](CompileContext* c) { cg_fix_call_sexpr(c, false); }, {0x08F8, 0x08FE, 0x79ED}},
      {"scall element flag",
       op(0x08D7),
       [](CompileContext* c) { cg_fix_call_sexpr(c, true); },
       {0x08D7, 0x08FE, 0x79ED}},
      {"scall element bare", op(0x08D7), [](CompileContext* c) { cg_fix_call_sexpr(c, false); }, {0x08D7}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> w;
    ASSERT_EQ(raw(
                  [&](CompileContext* cc) {
                    c.push(cc);
                    c.fix(cc);
                  },
                  &w),
              "")
        << c.what;
    EXPECT_EQ(w, c.words) << c.what;
    // Whether wrapped, rewritten or left alone, the element stays a single element on the stack.
    EXPECT_EQ(ctx.cg.elements.size(), 1u) << c.what;
  }
}

TEST_F(CodegenFixture, LimitsOfOneLine) {
  struct Case {
    const char* message;
    std::function<void(CompileContext*)> actions;
  } cases[] = {
      {"CG-CODE OVERFLOW",
       [](CompileContext* cc) {
         // The fake line start already emits 3 words (number, column word, keyword), so 253 more
         // make 256, one past the 255-word limit.
         for (int i = 0; i < 253; ++i) cg_emit(cc, 1);
       }},
      {"CGE-STACK OVERFLOW",
       [](CompileContext* cc) {
         // One more than the 60 elements the stack holds.
         for (int i = 0; i < 61; ++i) cg_push_int(cc, i);
       }},
      {"CGE-STACK UNDERFLOW",
       [](CompileContext* cc) {
         cg_push_int(cc, 1);
         cg_dump(cc, 2, 1, 0x0872);
       }},
      {"CG-COUNT OVERFLOW",
       [](CompileContext* cc) {
         for (int i = 0; i < 21; ++i) cg_count_push(cc);
       }},
      {"CG-COUNT INVALID", [](CompileContext* cc) { cg_count_inc(cc); }},
      {"CG-COUNT UNDERFLOW",
       [](CompileContext* cc) {
         cg_count_push(cc);
         cg_count_pop(cc);
         cg_count_pop(cc);
       }},
      {"TOO MANY DIMENSIONS", [](CompileContext* cc) { cg_check_dims(cc, 7); }},
      {"TOO MUCH SYMBOLS",
       [](CompileContext* cc) {
         // Each call makes a new line-number symbol, so 81 exceeds the limit of 80.
         for (int i = 0; i < 81; ++i) cg_tmpsym_line(cc, i + 1);
       }},
      {"EXPRESSION TOO COMPLEX",
       [](CompileContext* cc) {
         for (int i = 0; i < 41; ++i) cg_dump(cc, 0, 1, 0x0872);
       }},
      {"SYMBOL TOO LONG", [](CompileContext* cc) { cg_push_symbol(cc, CGE_NUMVAR, 0, "Abcdefghijklmnop"); }},
      {"LABEL NOT FOUND", [](CompileContext* cc) { cg_label_line(cc, "Nowhere"); }},
  };
  // The same text for each case; expect_error checks that nothing of the failing line reaches the
  // program.
  for (const Case& c : cases) expect_error("10 X=1", c.actions, c.message);

  // Just below each limit the line is stored: 255 words, 60 elements,
  // 20 counters, 6 dimensions, 80 symbols, 40 operations.
  std::function<void(CompileContext*)> fits[] = {
      [](CompileContext* cc) {
        // 252 words plus the 3 from the line start give exactly 255.
        for (int i = 0; i < 252; ++i) cg_emit(cc, 1);
      },
      [](CompileContext* cc) {
        for (int i = 0; i < 60; ++i) cg_push_int(cc, i);
      },
      [](CompileContext* cc) {
        for (int i = 0; i < 20; ++i) cg_count_push(cc);
      },
      [](CompileContext* cc) { cg_check_dims(cc, 6); },
      [](CompileContext* cc) {
        // The symbols are emitted so that all 80 become references in the stored line.
        for (int i = 0; i < 80; ++i) cg_emit(cc, cg_tmpsym_line(cc, i + 1));
      },
      [](CompileContext* cc) {
        for (int i = 0; i < 40; ++i) cg_dump(cc, 0, 1, 0x0872);
      },
  };
  // Each fit gets its own ascending line number (100, 101, ...), so none is refused for order or
  // duplication.
  int n = 100;
  for (auto& f : fits) {
    std::string text = std::to_string(n++) + " X";
    EXPECT_EQ(compile(text, CW_IMPLIED_LET, f), CG_LINE_STORED) << text << ": " << ctx.error_message;
  }
  ProgSegment* root = ctx.prog.root;
  EXPECT_EQ(segment_line(root, 0).size(), 255u);
  EXPECT_EQ(root->code[1], 0x05FF);
}

TEST_F(CodegenFixture, DelimiterResetsTheOperationCount) {
  EXPECT_EQ(compile("10 X", CW_IMPLIED_LET,
                    [](CompileContext* cc) {
                      // 40 operations reach the limit exactly; without the cg_reset after 08D0 the
                      // second batch would make 80 and fail.
                      for (int i = 0; i < 40; ++i) cg_dump(cc, 0, 1, 0x0872);
                      cg_emit(cc, 0x08D0);
                      cg_reset(cc);
                      for (int i = 0; i < 40; ++i) cg_dump(cc, 0, 1, 0x0872);
                    }),
            CG_LINE_STORED);
  // The first operation after the reset is operation 0 again.
  std::vector<uint32_t> w;
  raw(
      [](CompileContext* cc) {
        cg_dump(cc, 0, 1, 0x0872);
        cg_reset(cc);
        cg_dump(cc, 0, 1, 0x086A);
        cg_dump(cc, 1, 1, 0x086A);
      },
      &w);
  // After the reset, 086A is numbered 0 again, so the next dump, which takes it as its operand,
  // refers to it as 79ED.
  EXPECT_EQ(w, (std::vector<uint32_t>{0x0872, 0x086A, 0x086A, 0x79ED}));
}

TEST_F(CodegenFixture, CountersAndMarks) {
  std::vector<uint32_t> w;
  int a = 0, b = 0, c = 0;
  raw(
      [&](CompileContext* cc) {
        cg_count_push(cc);
        cg_count_inc(cc);
        cg_count_push(cc);
        // The inner counter was pushed at 0, so its first increment gives 1, and popping returns
        // that 1.
        a = cg_count_inc(cc);
        b = cg_count_pop(cc);
        // After the pop, increments go to the outer counter again, which already stood at 1.
        c = cg_count_inc(cc);
        cg_mark(cc, 0x09E9);
        // The marked word 09E9 is overwritten, so only 5 remains in the code.
        cg_mark_set(cc, 5);
      },
      &w);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(w, (std::vector<uint32_t>{5}));
}

TEST_F(CodegenFixture, LineNumbering) {
  auto stmt = [](CompileContext* cc) { cg_emit(cc, CW_END_STMT); };
  ASSERT_TRUE(cg_set_numbering(&ctx, 100, 10));
  // The first unnumbered line takes the start number; each following one takes the previous line's
  // number plus the step.
  EXPECT_EQ(compile("A", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  EXPECT_EQ(compile("B", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  EXPECT_EQ(compile("115 C", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  // After the explicit 115, the next automatic number is 115 + 10 = 125.
  EXPECT_EQ(compile("D", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  ProgSegment* root = ctx.prog.root;
  std::vector<int> nums;
  for (size_t i = 0; i < progseg_line_count(root); ++i) nums.push_back(root->code[progseg_line_offset(root, i)]);
  EXPECT_EQ(nums, (std::vector<int>{100, 110, 115, 125}));

  expect_error("105 E", stmt, "LINE NUMBERS NOT IN ORDER");
  expect_error("125 E", stmt, "DUPLICATE LINE NUMBER");
  expect_error("130", stmt, "SYNTAX ERROR");
  // A blank line is neither stored nor an error.
  EXPECT_EQ(compile("   ", CW_IMPLIED_LET, stmt), CG_LINE_EMPTY);

  // A renumbering back to a lower number places unnumbered lines in order.
  ASSERT_TRUE(cg_set_numbering(&ctx, 112, 1));
  EXPECT_EQ(compile("F", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  // 112 falls between 110 and 115, so the line is stored as the third line.
  EXPECT_EQ(root->code[progseg_line_offset(root, 2)], 112);

  // A start of 0, a step of 0 or a start above 32767 are refused.
  EXPECT_FALSE(cg_set_numbering(&ctx, 0, 1));
  EXPECT_FALSE(cg_set_numbering(&ctx, 1, 0));
  EXPECT_FALSE(cg_set_numbering(&ctx, 32768, 1));
}

TEST_F(CodegenFixture, AutomaticNumbersStopAtTheLargestLine) {
  auto stmt = [](CompileContext* cc) { cg_emit(cc, CW_END_STMT); };
  ASSERT_TRUE(cg_set_numbering(&ctx, 32760, 7));
  EXPECT_EQ(compile("A", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  EXPECT_EQ(compile("B", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  // 32760 + 7 = 32767, the largest line number that fits.
  EXPECT_EQ(ctx.prog.root->code[progseg_line_offset(ctx.prog.root, 1)], 32767);
  // 32774 would spill into bit 15 of the line-number word.
  expect_error("C", stmt, "IMPROPER LINE NUMBER");
  // The refused line leaves the count at the two stored lines.
  EXPECT_EQ(progseg_line_count(ctx.prog.root), 2u);
}

void sub_line(CompileContext* cc) {
  // The SUB name comes first in its own new table, so its 4-word entry is at offset 0.
  cg_emit(cc, cg_tmpsym_sub(cc, "Calc"));
  cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
  cg_fix_expr(cc);
  cg_emit(cc, CW_END_STMT);
  // Asks for a new segment starting with this line; the tests below show this is accepted only
  // when the line would be the last in the program.
  cg_new_segment(cc);
}

TEST_F(CodegenFixture, SubOpensASegmentAtTheEnd) {
  ASSERT_EQ(compile("10 X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  bool in_root = false;
  ASSERT_EQ(compile("20 SUB Calc(X)", 0x07F0,
                    [&](CompileContext* cc) {
                      // Captured during the SUB line itself, which is still compiled while the
                      // root is the current segment.
                      in_root = cg_in_root(cc);
                      sub_line(cc);
                    }),
            CG_LINE_STORED);
  EXPECT_TRUE(in_root);  // the statement is read while the root is in work
  ASSERT_EQ(progseg_count(&ctx.prog), 2u);
  ProgSegment* sub = ctx.prog.root->next;
  // The SUB's own symbols start a fresh table: X is entry 4 there, although
  // the root has an X of its own.
  EXPECT_EQ(sub->code, (Words{0x0014, 0x0407, 0x07F0, 0x8000, 0x08E9, 0x8004, 0x08C0}));
  EXPECT_EQ(sub->symbols, (Words{0xFFFF, 0x1E04, 0x4361, 0x6C63, 0x0000, 0x5003, 0x5800}));
  EXPECT_STREQ(segname(&ctx.prog, sub).c_str(), "SUB Calc");

  // The following lines go into the new segment and find its symbols.
  ASSERT_EQ(compile("30 X=1", CW_IMPLIED_LET,
                    [&](CompileContext* cc) {
                      in_root = cg_in_root(cc);
                      assign_one(cc);
                    }),
            CG_LINE_STORED);
  EXPECT_FALSE(in_root);
  EXPECT_EQ(segment_line(sub, 1), (Words{0x001E, 0x0407, 0x06B4, 0x0896, 0x8004, 0x8007, 0x08C0}));
  // 4 words for Calc, 3 for X and 6 for the constant.
  EXPECT_EQ(sub->symbols.size(), 13u);
  // A line between the root's last and the SUB's first joins the root.
  ASSERT_TRUE(cg_set_numbering(&ctx, 15, 1));
  ASSERT_EQ(compile("X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  EXPECT_EQ(progseg_line_count(ctx.prog.root), 2u);

  // A SUB line anywhere but at the very end is refused.
  ASSERT_TRUE(cg_set_numbering(&ctx, 12, 1));
  expect_error("SUB Calc(X)", sub_line, "SEGMENT CHANGE NOT ALLOWED HERE");
  EXPECT_EQ(progseg_count(&ctx.prog), 2u);
  EXPECT_EQ(progseg_line_count(sub), 2u);
  ASSERT_EQ(compile("40 SUB Calc(X)", 0x07F0, sub_line), CG_LINE_STORED);
  EXPECT_EQ(progseg_count(&ctx.prog), 3u);
}

TEST_F(CodegenFixture, ParserFailureReportsThePresetMessage) {
  front.parse_rc = 1;
  expect_error("10 X=1", nullptr, "PARSER STACK OVERFLOW");
  // The preset message carries column 0.
  EXPECT_EQ(ctx.error_column, 0);
  front.parse_rc = 0;
  // A message raised inside the line wins, with its column.
  ctx.token_column = 7;
  expect_error(
      "10 X=1", [](CompileContext* cc) { cg_check_dims(cc, 9); }, "TOO MANY DIMENSIONS");
  EXPECT_EQ(ctx.error_column, 7);
}

TEST_F(CodegenFixture, WithoutAParserNothingCompiles) {
  ctx.front.parse = nullptr;
  // With no parse callback the line fails, although the line start still runs.
  expect_error("10 X=1", assign_one, "STATEMENT COMPILER NOT AVAILABLE");
  // The line start still sorts out empty lines and bare line numbers.
  EXPECT_EQ(compile("  ", CW_IMPLIED_LET, assign_one), CG_LINE_EMPTY);
  // A bare number is caught by the line start before the missing parser is reported.
  expect_error("20", assign_one, "SYNTAX ERROR");
  // Clearing both callbacks still gives the parser message for a line with a statement.
  ctx.front = CgFrontEnd{};
  expect_error("10 X=1", assign_one, "STATEMENT COMPILER NOT AVAILABLE");
}

// Returning a message refuses the line; the line compiler reports it as the line's error.
const char* refuse_insert(void*, CompileContext*, ProgSegment*, uint32_t, const uint16_t*, size_t) {
  return "Code size exceeds maximum";
}

TEST_F(CodegenFixture, HostFailureLeavesTheSegmentAsItWas) {
  ASSERT_EQ(compile("10 X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  ctx.host.insert_code = refuse_insert;
  expect_error(
      "20 Y=1",
      [](CompileContext* cc) {
        cg_push_symbol(cc, CGE_NUMVAR, 0, "Y");
        cg_fix_expr(cc);
      },
      "Code size exceeds maximum");
  // The refused line's Y entry is not added; the table keeps X and 1 (9 words).
  EXPECT_EQ(ctx.prog.root->symbols.size(), 9u);
  // The same for a new segment: it is not left behind.
  expect_error("30 SUB Calc(X)", sub_line, "Code size exceeds maximum");
  EXPECT_EQ(progseg_count(&ctx.prog), 1u);
  // With the default host restored, lines are stored again.
  ctx.host = cg_default_host();
  EXPECT_EQ(compile("40 Y=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
}

TEST_F(CodegenFixture, SymbolsFindExistingEntriesOfEveryNumericClass) {
  // A class-7 "N" in the segment (as a read program may hold) is the numeric
  // variable N; a string N$ and an array N() are not.
  Words t = {0x0000, 0x7003, 0x4E00};
  ASSERT_EQ(progseg_add_symbols(ctx.prog.root, t.data(), t.size()), PROGSEG_OK);
  ASSERT_EQ(compile("10 N", CW_IMPLIED_LET,
                    [](CompileContext* cc) {
                      // Found in the preloaded entry, so it is referenced as 8000 and no new entry
                      // is made.
                      cg_emit(cc, cg_tmpsym_class5(cc, 0, "N"));
                      // Each of the other lookups finds nothing matching and appends a new 3-word
                      // entry: 8003, 8006, ... up to the line number 10 at 8012.
                      cg_emit(cc, cg_tmpsym_class4(cc, 0, "N"));
                      cg_emit(cc, cg_tmpsym_class5(cc, 2, "N"));
                      cg_emit(cc, cg_tmpsym_struct_sub(cc, 3, "N"));
                      cg_emit(cc, cg_tmpsym_fn(cc, "N"));
                      cg_emit(cc, cg_tmpsym_fn_str(cc, "N"));
                      cg_emit(cc, cg_tmpsym_line(cc, 10));
                    }),
            CG_LINE_STORED);
  EXPECT_EQ(ctx.prog.root->code,
            (Words{0x000A, 0x040A, 0x06B4, 0x8000, 0x8003, 0x8006, 0x8009, 0x800C, 0x800F, 0x8012}));
  EXPECT_EQ(ctx.prog.root->symbols,
            (Words{0x0000, 0x7003, 0x4E00, 0x0000, 0x4003, 0x4E00, 0x0000, 0x5403, 0x4E00, 0x0000, 0x8603,
                   0x4E00, 0xFFFF, 0x1803, 0x4E00, 0xFFFF, 0x1A03, 0x4E00, 0xFFFF, 0x1003, 0x000A}));

  // cg_find_symbol over a bare table.
  cg_line_reset(&ctx);
  // The temporary symbol's index is in the low 16 bits of the value returned.
  int idx = static_cast<int>(cg_tmpsym_class4(&ctx, 0, "N") & 0xFFFF);
  EXPECT_EQ(cg_find_symbol(&ctx, ctx.prog.root->symbols.data(), ctx.prog.root->symbols.size(), idx), 0x8003);
  // With the table cut to its first 3 words only the class-7 entry is searched; it does not match
  // this class-4 N, so the result is 0.
  EXPECT_EQ(cg_find_symbol(&ctx, ctx.prog.root->symbols.data(), 3, idx), 0);
}

TEST_F(CodegenFixture, LabelLineFindsTheDefiningLine) {
  ASSERT_EQ(compile("10 X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  ASSERT_EQ(compile("20 Again: X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  ProgSegment* root = ctx.prog.root;
  // Returns the word offset of the label entry, whose first word holds the address.
  long entry = progseg_find_symbol(root, ProgSymbolRef{SYM_CLASS_LINE, SYM_SUB_LABEL, nullptr, 0, "Again", 5});
  ASSERT_GE(entry, 0);
  // As compiled the address word is FFFF: the label is not placed yet.
  int found = 0;
  std::string msg = raw([&](CompileContext* cc) { found = cg_label_line(cc, "Again"); });
  EXPECT_EQ(msg, "LABEL NOT FOUND");
  // Once the address word holds the position of line 20, the label is found
  // from any segment.
  root->symbols[static_cast<size_t>(entry)] = static_cast<uint16_t>(progseg_line_offset(root, 1));
  ASSERT_EQ(compile("30 SUB Calc(X)", 0x07F0, sub_line), CG_LINE_STORED);
  msg = raw([&](CompileContext* cc) {
    // The search is made from the SUB's segment and still reaches the root's label.
    cc->cg.seg = cc->prog.root->next;
    found = cg_label_line(cc, "Again");
  });
  EXPECT_EQ(msg, "");
  EXPECT_EQ(found, 20);
  // A position that is not the line with that label word is not taken.
  root->symbols[static_cast<size_t>(entry)] = static_cast<uint16_t>(progseg_line_offset(root, 0));
  EXPECT_EQ(raw([&](CompileContext* cc) { cg_label_line(cc, "Again"); }), "LABEL NOT FOUND");
}

TEST_F(CodegenFixture, DebugOutputShowsRawAndFinishedWords) {
  std::string out;
  ctx.debug = 1;
  ctx.debug_user = &out;
  ctx.debug_sink = [](void* u, const char* t) { *static_cast<std::string*>(u) += t; };
  ASSERT_EQ(compile("10 X=1", CW_IMPLIED_LET, assign_one), CG_LINE_STORED);
  // Two dumps per line: the raw words, with temporary symbols as S#nn and the length byte still 0,
  // then the stored words with offsets and the length filled in.
  EXPECT_EQ(out, "000a 0400 06b4 0896 S#00 S#01 08c0 \n000a 0407 06b4 0896 8000 8003 08c0 \n");
}

TEST_F(CodegenFixture, LongProgramsStayInOrder) {
  // 3000 lines numbered automatically, then lines slotted in between.
  auto stmt = [](CompileContext* cc) {
    cg_push_symbol(cc, CGE_NUMVAR, 0, "X");
    cg_fix_expr(cc);
  };
  ASSERT_TRUE(cg_set_numbering(&ctx, 10, 10));
  // 3000 lines numbered 10, 20, ... 30000.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(compile("X", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  ASSERT_TRUE(cg_set_numbering(&ctx, 15, 10));
  // 15, 25, ... 1005 each fall between two existing lines and never clash with a multiple of 10.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(compile("X", CW_IMPLIED_LET, stmt), CG_LINE_STORED);
  ProgSegment* root = ctx.prog.root;
  ASSERT_EQ(progseg_line_count(root), 3100u);
  int prev = 0;
  for (size_t i = 0; i < progseg_line_count(root); ++i) {
    int n = root->code[progseg_line_offset(root, i)];
    ASSERT_GT(n, prev);
    prev = n;
  }
  // Every line uses the same X, so the table holds just its 3-word entry.
  EXPECT_EQ(root->symbols.size(), 3u);
}

// The scanner's line start in front of the generator: the first words of a
// line come from the keyword tables, its errors leave the line like the
// generator's own.
struct ScannerLineStart : ::testing::Test {
  CompileContext ctx;
  void SetUp() override {
    // The keyword tables are set up before any line is scanned.
    pkeywd_init();
    skeywd_init();
    // The parse callback does nothing and succeeds, so only the scanner's line start produces
    // words.
    cc_init(&ctx, CgFrontEnd{scan_line_start, [](CompileContext*) { return 0; }});
    ASSERT_TRUE(progseg_reset(&ctx.prog));
  }
  void TearDown() override { cc_free(&ctx); }
  int compile(const char* text) { return cg_compile_line(&ctx, text, std::strlen(text)); }
};

TEST_F(ScannerLineStart, FirstWordsAndLineErrors) {
  ASSERT_EQ(compile("10 Here: PRINT"), CG_LINE_STORED) << ctx.error_message;
  // The statement starts at column 10 (0A) and the line has 4 words; the label entry is at offset
  // 0.
  EXPECT_EQ(ctx.prog.root->code, (Words{0x000A, 0x0A04, 0x8000, 0x051D}));
  EXPECT_EQ(ctx.prog.root->symbols, (Words{0xFFFF, 0x1204, 0x4865, 0x7265}));
  ASSERT_EQ(compile("PRINT"), CG_LINE_STORED) << ctx.error_message;
  // The second line starts at word 4 and takes the automatic number 11.
  EXPECT_EQ(ctx.prog.root->code[4], 11);

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"5 PRINT", "LINE NUMBERS NOT IN ORDER"}, {"11 PRINT", "DUPLICATE LINE NUMBER"},   {"30", "SYNTAX ERROR"},
      {"30. PRINT", "IMPROPER LINE NUMBER"},    {"40000 PRINT", "IMPROPER LINE NUMBER"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compile(c.text), CG_LINE_ERROR) << c.text;
    EXPECT_EQ(ctx.error_message, c.message) << c.text;
  }
  // None of the refused lines is stored, so the count stays at two.
  EXPECT_EQ(progseg_line_count(ctx.prog.root), 2u);
  EXPECT_EQ(compile(""), CG_LINE_EMPTY);
}

}  // namespace
