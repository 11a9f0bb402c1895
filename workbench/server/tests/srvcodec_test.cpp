// The link's codec alone: item encodings inside and outside a container,
// bounds-checked decoding, code-set conversion, and frames gathered from
// partial reads.
#include "workbench/server/srvcodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workbench/base/sysassert.h"
#include "workbench/base/sysutil.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies only the payload, Length() bytes from Payload(); the 4-byte length word that Frame()
// shows in front of it is left out.
Bytes payload(const SrvEncoder& e) { return Bytes(e.Payload(), e.Payload() + e.Length()); }

// Each value keeps only its low 8 bits, so the cases can list bytes such as 0xFF as plain ints.
Bytes bytes(std::initializer_list<int> list) {
  Bytes out;
  for (int v : list) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(SrvEncoder, ItemsOutsideAndInsideAContainer) {
  struct Case {
    const char* name;
    void (*build)(SrvEncoder&);
    Bytes want;
  };
  // Outside a container a string carries a 2-byte big-endian count that includes its NUL, and a
  // block a 4-byte count with a NUL appended; inside a container, items lie bare one after another
  // and only the container has a count and a closing NUL. So "ab" and "c" give a count of 4: three
  // text bytes plus the NUL.
  const Case cases[] = {
      {"string alone", [](SrvEncoder& e) { e.PutString("abc"); }, bytes({0, 4, 'a', 'b', 'c', 0})},
      {"empty string", [](SrvEncoder& e) { e.PutString(""); }, bytes({0, 1, 0})},
      {"two strings in a container",
       [](SrvEncoder& e) {
         e.BeginContainer();
         e.PutString("ab");
         e.PutString("c");
         e.EndContainer();
       },
       bytes({0, 0, 0, 4, 'a', 'b', 'c', 0})},
      {"empty container",
       [](SrvEncoder& e) {
         e.BeginContainer();
         e.EndContainer();
       },
       bytes({0, 0, 0, 1, 0})},
      {"integers",
       [](SrvEncoder& e) {
         // Only the low byte of 0x1FF is kept, and -2 goes out as FF FE; every integer is written
         // big-endian.
         e.PutByte(0x1FF);
         e.PutShort(-2);
         e.PutLong(0x01020304);
       },
       bytes({0xFF, 0xFF, 0xFE, 1, 2, 3, 4})},
      {"counted block", [](SrvEncoder& e) { std::memcpy(e.PutBlock(2), "xy", 2); }, bytes({0, 0, 0, 3, 'x', 'y', 0})},
      {"block inside a container",
       [](SrvEncoder& e) {
         e.BeginContainer();
         std::memcpy(e.PutBlock(2), "xy", 2);
         std::memcpy(e.PutRaw(1), "z", 1);
         e.EndContainer();
       },
       bytes({0, 0, 0, 4, 'x', 'y', 'z', 0})},
      {"save request",
       [](SrvEncoder& e) {
         e.PutShort(71);
         e.PutString("a/b");
         e.PutByte(0);
         e.BeginContainer();
         std::memcpy(e.PutBlock(3), "hi\n", 3);
         e.EndContainer();
       },
       bytes({0, 71, 0, 4, 'a', '/', 'b', 0, 0, 0, 0, 0, 4, 'h', 'i', '\n', 0})},
  };
  for (const Case& c : cases) {
    SrvEncoder e;
    c.build(e);
    EXPECT_EQ(payload(e), c.want) << c.name;
    const uint8_t* frame = e.Frame();
    EXPECT_EQ(Srv_Get32(frame), c.want.size()) << c.name;
    EXPECT_EQ(e.FrameSize(), c.want.size() + 4) << c.name;
  }
}

TEST(SrvEncoder, GrowsByWholeWordsWithRoomToSpare) {
  SrvEncoder e;
  e.PutByte(1);
  // Capacity counts 4-byte words: the length word plus the payload, rounded up, plus 256 spare.
  // One byte gives (4 + 1 + 3) / 4 = 2 words, so 258; after 2000 more it is 502 + 256.
  EXPECT_EQ(e.CapacityWords(), 2u + 256u);
  e.PutRaw(2000);
  EXPECT_EQ(e.CapacityWords(), (4u + 1u + 2000u + 3u) / 4u + 256u);
  e.Clear();
  EXPECT_EQ(e.Length(), 0u);
}

TEST(SrvEncoder, RequestsThatCannotBeEncodedFailWithoutStopping) {
  // A string of 65,535 bytes, and a file's bytes above the frame limit, make
  // the request fail with its text; nothing aborts and later puts are safe.
  struct Case {
    const char* name;
    void (*fill)(SrvEncoder&);
    const char* text;
  } cases[] = {
      {"long string", [](SrvEncoder& e) { e.PutString(std::string(65535, 'p').c_str()); }, "65535 bytes"},
      {"big file",
       [](SrvEncoder& e) {
         e.PutString("/a/path");
         e.BeginContainer();
         // The block is filled even though the request has already failed, so PutBlock must still
         // hand out writable room of the full size.
         std::memset(e.PutBlock(SRV_MESSAGE_MAX), 'x', SRV_MESSAGE_MAX);
         e.EndContainer();
       },
       "larger than 67108864 bytes"},
  };
  for (const Case& c : cases) {
    SrvEncoder e;
    c.fill(e);
    EXPECT_TRUE(e.Failed()) << c.name;
    EXPECT_NE(e.FailureText().find(c.text), std::string::npos) << e.FailureText();
    // A put after the failure must not abort; Clear then lifts the failed state.
    e.PutLong(7);
    e.Clear();
    EXPECT_FALSE(e.Failed());
    // 65534 bytes plus the NUL make 65535, the largest 2-byte count; 65535 bytes would need a
    // count of 65536.
    e.PutString(std::string(65534, 'p').c_str());  // the longest that fits
    EXPECT_FALSE(e.Failed()) << c.name;
  }
}

TEST(SrvEncoder, NestedContainerAndStrayEndAreFailedChecks) {
  // The throwing handler turns a failed check into a SysAssertError the test can catch; the old
  // handler is restored afterwards.
  SysAssertHandler old = Sys_SetAssertHandler(Sys_ThrowAssertHandler);
  SrvEncoder e;
  EXPECT_THROW(e.EndContainer(), SysAssertError);
  e.BeginContainer();
  EXPECT_THROW(e.BeginContainer(), SysAssertError);
  Sys_SetAssertHandler(old);
}

TEST(SrvCodec, CodeSetConversionBothWays) {
  const unsigned char* to_roman = Sys_CodepageTable(1, 0);
  ASSERT_NE(to_roman, nullptr);
  const char text[] = "caf\xE9";
  SrvEncoder e;
  e.PutString(text, true);
  e.PutStringRaw(text);
  Bytes p = payload(e);
  // The converted byte sits at offset 5, after the two count bytes and "caf". That first string
  // takes 7 bytes, so the raw copy's 0xE9 lies at 7 + 2 + 3 = 12.
  EXPECT_EQ(p[5], to_roman[0xE9]);
  EXPECT_NE(p[5], 0xE9);
  EXPECT_EQ(p[12], 0xE9);  // the raw copy is untouched

  SrvDecoder d(p);
  const char* s = nullptr;
  // Converting on read maps the byte back, giving the original text.
  ASSERT_TRUE(d.GetString(&s, true));
  EXPECT_STREQ(s, text);
  ASSERT_TRUE(d.GetString(&s, false));
  EXPECT_STREQ(s, text);
}

TEST(SrvDecoder, ReadsEveryItemOfAReply) {
  // FF FE is read once signed (-2) and once unsigned. The object's count of 3 covers "xy" and its
  // NUL, and the size handed back leaves the NUL out.
  Bytes p = bytes({0xFF, 0xFE, 0xFF, 0xFE, 0, 0, 1, 0, 7, 0, 3, 'o', 'k', 0, 0, 0, 0, 3, 'x', 'y', 0});
  SrvDecoder d(p);
  int32_t s = 0;
  uint32_t u = 0, l = 0;
  unsigned b = 0;
  const char* text = nullptr;
  const uint8_t* obj = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(d.GetShort(&s));
  EXPECT_EQ(s, -2);
  ASSERT_TRUE(d.GetUShort(&u));
  EXPECT_EQ(u, 0xFFFEu);
  ASSERT_TRUE(d.GetLong(&l));
  EXPECT_EQ(l, 256u);
  ASSERT_TRUE(d.GetByte(&b));
  EXPECT_EQ(b, 7u);
  ASSERT_TRUE(d.GetString(&text));
  EXPECT_STREQ(text, "ok");
  ASSERT_TRUE(d.GetObject(&obj, &size));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(obj), size), "xy");
  EXPECT_EQ(d.Remaining(), 0u);
  // Past the end, the read fails and failed_item holds the name the test expects.
  EXPECT_FALSE(d.GetByte(&b));
  EXPECT_STREQ(d.failed_item(), "16bit Integer");
}

TEST(SrvDecoder, RefusesItemsThatLeaveThePayloadOrLackTheirNul) {
  struct Case {
    const char* name;
    Bytes data;
    bool object;
    const char* item;
  };
  // Counts must include the NUL, so 0 is refused, and the last counted byte must be 0. Every check
  // comes before the decoder moves, so Offset stays 0 after each refusal.
  const Case cases[] = {
      {"string length beyond the end", bytes({0, 5, 'a', 'b', 0}), false, "String"},
      {"string of length 0", bytes({0, 0, 'a'}), false, "String"},
      {"string without its NUL", bytes({0, 3, 'a', 'b', 'c'}), false, "String"},
      {"string cut in its length", bytes({0}), false, "String"},
      {"object of length 0", bytes({0, 0, 0, 0}), true, "Object"},
      {"object length beyond the end", bytes({0, 0, 0, 9, 'a', 0}), true, "Object"},
      {"object whose last byte is not 0", bytes({0, 0, 0, 2, 'a', 'b'}), true, "Object"},
      {"huge object length", bytes({0x7F, 0xFF, 0xFF, 0xFF, 0}), true, "Object"},
  };
  for (const Case& c : cases) {
    SrvDecoder d(c.data);
    bool ok;
    if (c.object) {
      const uint8_t* data = nullptr;
      uint32_t size = 0;
      ok = d.GetObject(&data, &size);
    } else {
      const char* text = nullptr;
      ok = d.GetString(&text);
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_STREQ(d.failed_item(), c.item) << c.name;
    EXPECT_EQ(d.Offset(), 0u) << c.name;
  }
  EXPECT_EQ(Srv_ProtocolFailureText("String", 6),
            "Client/Server Protocol Failure:\nUnable to decode server message.\nExpected: String at offset 6\n");
}

// Feeds a frame to a reader in pieces of `step` bytes.
SrvFrameReader::Status feed(SrvFrameReader& r, const Bytes& frame, size_t step) {
  size_t at = 0;
  SrvFrameReader::Status st = SrvFrameReader::MORE;
  while (at < frame.size()) {
    size_t room = 0;
    uint8_t* where = r.Room(&room);
    // A piece is bounded by the reader's room, the step and the rest of the frame.
    size_t n = std::min({room, step, frame.size() - at});
    std::memcpy(where, frame.data() + at, n);
    at += n;
    st = r.Took(n);
    // Any status but MORE stops feeding; a frame used up first returns MORE.
    if (st != SrvFrameReader::MORE) break;
  }
  return st;
}

TEST(SrvFrameReader, GathersAMessageFromPiecesOfAnySize) {
  Bytes body(20000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
  Bytes frame(4);
  Srv_Put32(frame.data(), static_cast<uint32_t>(body.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  for (size_t step : {size_t{1}, size_t{3}, size_t{8192}, size_t{100000}}) {
    SrvFrameReader r;
    EXPECT_EQ(feed(r, frame, step), SrvFrameReader::DONE) << step;
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.Take(), body) << step;
  }
  // Every room handed out is at most one chunk.
  SrvFrameReader r;
  size_t room = 0;
  r.Room(&room);
  EXPECT_EQ(room, 4u);
  // Nothing was copied into the room, so the length word reads as zero, and a message of length 0
  // is done as soon as its word is taken.
  r.Took(4 - 0);  // length 0? no: header still zero -> an empty message
  EXPECT_TRUE(r.Done());
}

TEST(SrvFrameReader, RefusesALengthAboveItsLimitBeforeAllocating) {
  struct Case {
    uint32_t limit;
    uint32_t length;
    SrvFrameReader::Status want;
  };
  // The start-up limit is inclusive: 512 reads on, while 513 is refused once the length word is
  // in, before any payload, though Length() still reports it.
  const Case cases[] = {
      {SRV_STARTUP_MAX, 513, SrvFrameReader::TOO_LARGE},
      {SRV_STARTUP_MAX, 512, SrvFrameReader::MORE},
      {SRV_MESSAGE_MAX, 0x7FFFFFFF, SrvFrameReader::TOO_LARGE},
      {SRV_MESSAGE_MAX, SRV_MESSAGE_MAX + 1, SrvFrameReader::TOO_LARGE},
  };
  for (const Case& c : cases) {
    SrvFrameReader r(c.limit);
    Bytes head(4);
    Srv_Put32(head.data(), c.length);
    EXPECT_EQ(feed(r, head, 4), c.want) << c.length;
    EXPECT_EQ(r.Length(), c.length);
    EXPECT_FALSE(r.Done());
  }
}

TEST(SrvFrameReader, DiscardModeThrowsThePayloadAway) {
  Bytes frame = bytes({0, 0, 0x30, 0});  // 12 KiB
  frame.resize(4 + 0x3000, 'q');
  // The second argument discards: all 0x3000 bytes count as received, but none are kept.
  SrvFrameReader r(SRV_MESSAGE_MAX, true);
  EXPECT_EQ(feed(r, frame, 5000), SrvFrameReader::DONE);
  EXPECT_EQ(r.Received(), 0x3000u);
  EXPECT_TRUE(r.Take().empty());
}

// A message over the limit, when skipping is asked for, is read to its end
// and not kept; one within the limit is kept.
TEST(SrvFrameReader, SkipsAMessageAboveItsLimitWhenAsked) {
  Bytes frame = bytes({0, 0, 0x30, 0});  // 12 KiB
  frame.resize(4 + 0x3000, 'q');
  SrvFrameReader r;
  // The first Reset argument is the limit and the third asks for skipping. 0x3000 exceeds 0x2FFF
  // by one, so the message is read to its end and dropped, while a limit of 0x3000 keeps it.
  r.Reset(0x2FFF, false, true);
  EXPECT_EQ(feed(r, frame, 100000), SrvFrameReader::DONE);
  EXPECT_TRUE(r.Skipped());
  EXPECT_EQ(r.Received(), 0x3000u);
  EXPECT_TRUE(r.Take().empty());

  r.Reset(0x3000, false, true);
  EXPECT_EQ(feed(r, frame, 5000), SrvFrameReader::DONE);
  EXPECT_FALSE(r.Skipped());
  EXPECT_EQ(r.Take(), Bytes(frame.begin() + 4, frame.end()));
}

// Skipping never reads past a length the link could not take at all: that
// message is refused as its length word is read, at the link's own limit.
TEST(SrvFrameReader, SkippingRefusesALengthAboveTheLinksLimit) {
  for (uint32_t length : {0x7FFFFFFFu, SRV_MESSAGE_MAX + 1, 0xFFFFFFFFu}) {
    SrvFrameReader r;
    r.Reset(0x2FFF, false, true);
    Bytes head(4);
    Srv_Put32(head.data(), length);
    EXPECT_EQ(feed(r, head, 4), SrvFrameReader::TOO_LARGE) << length;
    EXPECT_FALSE(r.Skipped());
    // After the refusal, the reader reports the link's own limit, not the 0x2FFF it was given.
    EXPECT_EQ(r.Limit(), static_cast<uint32_t>(SRV_MESSAGE_MAX));
    EXPECT_TRUE(r.Take().empty());
  }
  // Up to the link's limit a long message is still read past.
  SrvFrameReader r;
  r.Reset(0x2FFF, false, true);
  Bytes head(4);
  Srv_Put32(head.data(), SRV_MESSAGE_MAX);
  // A length exactly at the link's limit is merely over 0x2FFF, so it is skipped and reading goes
  // on.
  EXPECT_EQ(feed(r, head, 4), SrvFrameReader::MORE);
  EXPECT_TRUE(r.Skipped());
}

}  // namespace
