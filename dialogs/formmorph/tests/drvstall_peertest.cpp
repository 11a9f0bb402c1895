// The driver client against a scripted dialog server that drips, floods,
// falls silent or drops the connection: every wait ends within its limit and
// says why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "dialogs/formmorph/drvclient.h"
#include "dialogs/formmorph/fmtrace.h"
#include "scriptpeer.h"
#include "testsupport.h"

namespace {

using vtest::hex_text;
using vtest::hex_u32;

// Each case pairs a server script with the trace text its failure must leave behind. ScriptPeer
// first reads 12 bytes from the client and then plays the script, while the fixture sends the
// driver trace into a file in a temporary folder. The test either expects drv_start to fail or
// starts the driver, optionally sets ASYNC 1, and then issues the same GET twice. The greeting is
// hex text. Its length word of 8 covers the six text bytes and the two bytes after them.
const std::string kGreeting = hex_u32(8) + hex_text("YQ.DLG") + "0100";

// A whole response frame: the length word, then the fixed body with `code`
// and `status`.
std::string response(int code, int status) {
  // The body is hex text, two characters per byte: its own size word, a zero word, then code and
  // status, padded with "00" up to DRV_FIXED_SIZE bytes. The leading length word, DRV_FIXED_SIZE +
  // 4, counts its own four bytes plus that body.
  std::string body = hex_u32(DRV_FIXED_SIZE) + hex_u32(0) + hex_u32(static_cast<uint32_t>(code)) +
                     hex_u32(static_cast<uint32_t>(status));
  while (body.size() < 2 * DRV_FIXED_SIZE) body += "00";
  return hex_u32(DRV_FIXED_SIZE + 4) + body;
}

// One scripted failure. `name` labels the case through PrintTo and the name generator, and `trace`
// is text the trace file must contain.
struct Stall {
  const char* name;
  std::string script;  // after the client's greeting was read
  bool starts;         // the greeting comes; the GET request stalls
  bool async;          // ASYNC 1 is answered first
  const char* trace;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const Stall& s, std::ostream* os) { *os << s.name; }

class StallingDialogServer : public ::testing::TestWithParam<Stall> {
 protected:
  // Every driver trace line goes to the file. TearDown detaches the stream before closing it, so
  // no later trace is written to a closed FILE.
  void SetUp() override {
    stream_ = std::fopen(trace_path_.c_str(), "w");
    fm_set_trace_stream(stream_);
  }
  void TearDown() override {
    fm_set_trace_stream(nullptr);
    std::fclose(stream_);
  }
  std::string trace() {
    // Flushing first makes the file that is read back hold all the trace text written so far.
    std::fflush(stream_);
    return vtest::read_file(trace_path_);
  }
  vtest::TempDir dir_;
  // Members are built in declaration order, so dir_ already exists when this file name is taken
  // from it.
  std::string trace_path_ = dir_.file("trace.txt");
  FILE* stream_ = nullptr;
};

TEST_P(StallingDialogServer, EveryWaitEndsWithinItsLimit) {
  const Stall& s = GetParam();
  vtest::ScriptPeer peer("read 12\n" + s.script);
  DrvClient client;
  // The 500 ms limit is the one the expected traces name.
  client.answer_timeout_ms = 500;
  std::string spec = "127.0.0.1:" + peer.service();
  auto start = std::chrono::steady_clock::now();
  if (!s.starts) {
    // The greeting never completes, so the start fails and no exchange is tried.
    EXPECT_EQ(drv_start(&client, "VUZ", spec.c_str(), 1024, {}), DRV_ERR_START);
  } else {
    ASSERT_EQ(drv_start(&client, "VUZ", spec.c_str(), 1024, {}), 0) << trace();
    if (s.async) {
      // ASYNC 1 has to be answered before the flood of status frames begins.
      ASSERT_EQ(drv_async(&client, "VUZ", 1), 0) << trace();
    }
    DrvRequest get;
    get.code = DMDRV_GET;
    get.path = "d.title";
    DrvResponse r;
    // The stall ends the first exchange, and the connection then counts as broken.
    EXPECT_EQ(drv_exchange(&client, "VUZ", get, &r), DRV_ERR_BROKEN);
    EXPECT_EQ(drv_exchange(&client, "VUZ", get, &r), DRV_ERR_BROKEN);  // closed: at once
  }
  // Within its limit (the trace says which), not at the default one (a
  // minute).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(vtest::kEventWaitMs));
  EXPECT_NE(trace().find(s.trace), std::string::npos) << trace();
}

// Cases are named by Stall::name. In ResetInsideTheGreeting, the length word says 12 but only 8
// bytes follow before the reset.
INSTANTIATE_TEST_SUITE_P(
    Peers, StallingDialogServer,
    ::testing::Values(
        Stall{"DrippedGreeting", "drip 200 " + kGreeting + "\n", false, false,
              "zelldlg: no greeting from the server within 500 ms"},
        Stall{"SilentGreeting", "silence\n", false, false, "zelldlg: no greeting from the server within 500 ms"},
        Stall{"ResetInTheGreeting", "reset\n", false, false,
              "zelldlg: the connection failed during the greeting: [10054] Connection reset by peer"},
        Stall{"ClosedInTheGreeting", "close\n", false, false,
              "zelldlg: the server closed the connection during the greeting"},
        Stall{"ResetInsideTheGreeting", "send " + hex_u32(12) + hex_text("YQ.DLG") + "0100\nreset\n", false, false,
              "zelldlg: the connection failed during the greeting: [10054] Connection reset by peer"},
        Stall{"SilentAfterGreeting", "send " + kGreeting + "\nframe-self\nsilence\n", true, false,
              "drv_recv: no answer from the server within 500 ms"},
        Stall{"SilentInsideAResponse",
              "send " + kGreeting + "\nframe-self\nsend " + response(DMDRV_GET, 0).substr(0, 40) + "\nsilence\n", true,
              false, "drv_recv: the server stopped inside a response"},
        Stall{"StatusFlood",
              "send " + kGreeting + "\nframe-self\nsend " + response(DMDRV_ASYNC, 1) + "\nframe-self\nflood " +
                  response(DMDRV_STATUS, 5) + "\n",
              true, true, "drv_recv: the server sent more than 1000 status responses for one request"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
