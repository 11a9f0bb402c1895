// A line's bytes against a std::string doing the same edits, from each of
// the ways the bytes are kept (in place, in a block of their own, lent).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "workbench/editor/txtbytes.h"

namespace {

// Each Edit applies one operation to a TextBytes and the same operation to a std::string, so that
// the test can compare the two results.
struct Edit {
  const char* name;
  std::function<void(TextBytes&)> bytes;
  std::function<void(std::string&)> model;
};

// Checks content, size and the zero byte right after the last one, so c_str() must still end the
// text after every edit; an ASSERT here returns only from this helper, not from the test.
void Same(const TextBytes& b, const std::string& s, const std::string& what) {
  ASSERT_EQ(std::string_view(b), s) << what;
  ASSERT_EQ(b.size(), s.size()) << what;
  ASSERT_EQ(b.c_str()[b.size()], '\0') << what;
}

// The last two edits pass a pointer into the very bytes being changed, so TextBytes must cope with
// its source moving or being overwritten. The string side copies first, with std::string(s) or
// substr, so the model has no such overlap.
std::vector<Edit> Edits() {
  // Captured by value in the lambdas below.
  const std::string longer(40, 'L');
  return {
      {"insert in front", [](TextBytes& b) { b.insert(0, "ab"); }, [](std::string& s) { s.insert(0, "ab"); }},
      {"insert behind", [](TextBytes& b) { b.insert(b.size(), "xyz"); }, [](std::string& s) { s.append("xyz"); }},
      {"insert a long piece in the middle", [=](TextBytes& b) { b.insert(b.size() / 2, longer); },
       [=](std::string& s) { s.insert(s.size() / 2, longer); }},
      {"erase the front", [](TextBytes& b) { b.erase(0, 3); }, [](std::string& s) { s.erase(0, 3); }},
      {"erase to the end", [](TextBytes& b) { b.erase(b.size() / 3); }, [](std::string& s) { s.erase(s.size() / 3); }},
      {"replace with more", [](TextBytes& b) { b.replace(b.size() / 2, 2, "0123456789abcdef"); },
       [](std::string& s) { s.replace(s.size() / 2, 2, "0123456789abcdef"); }},
      {"replace with less", [](TextBytes& b) { b.replace(0, 20, "q"); }, [](std::string& s) { s.replace(0, 20, "q"); }},
      {"shrink", [](TextBytes& b) { b.resize(b.size() / 2); }, [](std::string& s) { s.resize(s.size() / 2); }},
      {"assign", [](TextBytes& b) { b = "assigned text of some length"; },
       [](std::string& s) { s = "assigned text of some length"; }},
      {"insert a piece of itself", [](TextBytes& b) { b.insert(b.size() / 2, b.c_str(), b.size()); },
       [](std::string& s) { s.insert(s.size() / 2, std::string(s)); }},
      {"replace with a piece of itself", [](TextBytes& b) { b.replace(0, 1, b.c_str() + b.size() / 2, b.size() / 2); },
       [](std::string& s) { s.replace(0, 1, s.substr(s.size() / 2, s.size() / 2)); }},
  };
}

TEST(TextBytesTest, EditsMatchAStringFromEveryWayOfKeepingTheBytes) {
  // The starting sizes lie on both sides of the in-place limit: empty, short, exactly kInline, one
  // more than kInline, and 100.
  const std::string starts[] = {"", "short", std::string(TextBytes::kInline, 'i'),
                                std::string(TextBytes::kInline + 1, 'o'), std::string(100, 'w')};
  const std::string lent_text = "a loaded line of more than fourteen bytes";
  for (const Edit& e : Edits()) {
    for (int lend = 0; lend < 2; ++lend) {
      for (const std::string& start : starts) {
        // Lending is only tried past the in-place limit; a lent run edits lent_text, not start.
        if (lend && start.size() <= TextBytes::kInline) continue;
        std::string block = lend ? lent_text : start;  // what a lent line points into
        TextBytes b;
        if (lend)
          b.Lend(block.c_str(), static_cast<uint32_t>(block.size()));
        else
          b.assign(start.data(), start.size());
        // Lent() reports true only for bytes set up by Lend, not by assign.
        ASSERT_EQ(b.Lent(), lend == 1);
        std::string s = block;
        const std::string what = std::string(e.name) + " from \"" + s + "\"" + (lend ? " (lent)" : "");
        // Twice: the second edit starts from what the first left.
        for (int round = 0; round < 2; ++round) {
          e.bytes(b);
          e.model(s);
          Same(b, s, what);
          // The first edit already leaves the bytes owned, so in the second round they are no
          // longer lent either.
          EXPECT_FALSE(b.Lent()) << what;
        }
        // The lent block must come out unchanged, so an edit has to copy lent bytes before writing
        // to them.
        EXPECT_EQ(block, lend ? lent_text : start) << what << ": the lent bytes were written";
      }
    }
  }
}

// Bytes added and taken one at a time cross every capacity step of a
// block, both ways, and the place where the bytes leave or return in place.
TEST(TextBytesTest, GrowingAndShrinkingByOneByteKeepsTheBytes) {
  TextBytes b;
  std::string s;
  // Every third byte goes in front and the others go in the middle; for example, i=1 with size 1
  // inserts at 0, and i=2 with size 2 inserts at 1.
  for (int i = 0; i < 3000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    const size_t at = (i % 3 == 0) ? 0 : s.size() / 2;
    b.insert(at, &c, 1);
    s.insert(at, 1, c);
    Same(b, s, "growing to " + std::to_string(s.size()));
    // Capacity(n) must leave room for n bytes plus the terminating zero.
    ASSERT_GE(TextBytes::Capacity(s.size()), s.size() + 1);
  }
  while (!s.empty()) {
    // An odd size erases the front and an even size erases the last byte; for example, size 3000
    // erases at 2999, then size 2999 erases at 0.
    const size_t at = s.size() % 2 ? 0 : s.size() - 1;
    b.erase(at, 1);
    s.erase(at, 1);
    Same(b, s, "shrinking to " + std::to_string(s.size()));
  }
}

TEST(TextBytesTest, CopiesOwnTheirBytesAndMovesLeaveNothingBehind) {
  const std::string loaded = "a loaded line of more than fourteen bytes";
  TextBytes lent;
  lent.Lend(loaded.c_str(), static_cast<uint32_t>(loaded.size()));
  // A copy of a lent text owns its bytes at its own address.
  TextBytes copy(lent);
  EXPECT_FALSE(copy.Lent());
  EXPECT_NE(copy.c_str(), loaded.c_str());
  EXPECT_EQ(copy, loaded);
  TextBytes moved(std::move(copy));
  EXPECT_EQ(moved, loaded);
  EXPECT_TRUE(copy.empty());  // a moved-from text is empty
  copy = moved;
  // Move-assigning a lent text keeps it lent and pointing into loaded, without copying.
  moved = std::move(lent);
  EXPECT_TRUE(moved.Lent());
  EXPECT_EQ(moved.c_str(), loaded.c_str());
  // copy was taken from moved before moved was overwritten, so it still holds the text.
  EXPECT_EQ(copy, loaded);
}

}  // namespace
