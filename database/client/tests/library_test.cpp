// Library contexts side by side: the last status, the trace levels and
// stream, the texts handed out and the catalog's quiet refusals of one are not
// those of another, and a context installed for a while gives way again to
// the one it replaced.
#include "database/client/library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/client/catalog.h"
#include "database/client/client.h"
#include "database/client/status.h"
#include "database/client/tcp.h"
#include "database/client/trace.h"
#include "testsupport.h"

namespace {

// Two contexts, each installed in turn by `use`.
class TwoLibraries : public ::testing::Test {
 protected:
  // TearDown releases both contexts and then uninstalls, so no later test keeps working through a
  // context that points into a destroyed fixture.
  void TearDown() override {
    for (IdbLibrary* library : {&a_, &b_}) idb__release_library(library);
    idb_library_install(nullptr);
  }
  // The installed context is the one every library call below reads and writes until another is
  // installed; tests switch between the two with this between steps.
  void use(IdbLibrary& library) { idb_library_install(&library); }

  IdbLibrary a_, b_;
};

// IDB_FAIL records into a_ only: b_ still reports code 0. A failing idb__set_status in b_ returns
// -1 and records S_BAD there, leaving a_'s S_REMOTE and its text intact.
TEST_F(TwoLibraries, LastStatusIsEachContextsOwn) {
  use(a_);
  IDB_FAIL(S_REMOTE, REMOTE_CONNECT);
  use(b_);
  EXPECT_EQ(idb__last_status().code, 0);
  StatusArray status = {};
  EXPECT_EQ(-1, idb__set_status(S_BAD, status));
  use(a_);
  EXPECT_EQ(idb__last_status().code, S_REMOTE);
  EXPECT_EQ(idb__last_status().secondary, REMOTE_CONNECT);
  char text[IDB_STATUS_TEXT_MAX];
  idb__last_status_text(text, sizeof text, nullptr);
  EXPECT_STREQ(text, "REMOTE: Unable to connect server [-700:-2]");
  use(b_);
  EXPECT_EQ(idb__last_status().code, S_BAD);
}

// Texts returned while a_ was installed keep their contents after b_ produces its own, so each
// context holds the strings it handed out.
TEST_F(TwoLibraries, TextsHandedOutLiveInTheirContext) {
  use(a_);
  const char* location = idb__location_text(0x0405);
  const char* error = tcp_error_text(5);
  use(b_);
  EXPECT_STREQ(idb__location_text(0x0900), "SCR000");
  EXPECT_STREQ(tcp_error_text(10061), "[10061] Connection refused");
  EXPECT_STREQ(location, "BTE005");
  EXPECT_STREQ(error, "[5] Message not found");
  // The caller's buffer needs no context.
  idb_library_install(nullptr);
  // tcp_error_text_r writes into the caller's TCP_ERROR_TEXT_SIZE buffer, so it works with no
  // context installed.
  char text[TCP_ERROR_TEXT_SIZE];
  EXPECT_STREQ(tcp_error_text_r(10054, text, sizeof text), "[10054] Connection reset by peer");
}

// Level P2 and the file stream are set in a_ only. b_ has no stream and P disabled, so its line
// goes nowhere, and the file holds just a_'s line with the "P2: " prefix.
TEST_F(TwoLibraries, TraceLevelsAndStreamAreEachContextsOwn) {
  vtest::TempDir dir;
  const std::string path = dir.file("trace");
  use(a_);
  debug_init("P2", std::fopen(path.c_str(), "w"));
  use(b_);
  EXPECT_EQ(debug_stream(), nullptr);
  EXPECT_EQ(debug_enabled('P', 2), 0);
  debug_printf('P', 0, "from b");
  use(a_);
  EXPECT_EQ(debug_enabled('P', 2), 1);
  debug_printf('P', 2, "from a");
  std::fflush(debug_stream());
  const std::string text = vtest::read_file(path);
  EXPECT_NE(text.find("P2: from a"), std::string::npos) << text;
  EXPECT_EQ(text.find("from b"), std::string::npos) << text;
}

// The setters write fields of whichever context is installed; b_ reads false for both while a_'s
// fields stay true.
TEST_F(TwoLibraries, QuietRefusalsAndConcealmentAreEachContextsOwn) {
  use(a_);
  SysCat_quiet_refusals(1);
  tcp_conceal_received(true);
  use(b_);
  EXPECT_FALSE(b_.quiet_refusals);
  EXPECT_FALSE(tcp_conceal_received(false));
  EXPECT_TRUE(a_.quiet_refusals);
  EXPECT_TRUE(a_.conceal_received);
}

// Each IdbLibraryScope installs its own context while it lives and then reinstalls the one before
// it, nesting like a stack; status and clients made in the inner scope are gone once the outer one
// is back.
TEST(LibraryScope, InstallsItsContextWhileItLivesAndThenTheOneBefore) {
  EXPECT_EQ(idb_library(), nullptr);
  // Without a context nothing is traced.
  EXPECT_EQ(debug_stream(), nullptr);
  debug_printf('P', 0, "nowhere");
  {
    IdbLibraryScope outer;
    EXPECT_EQ(idb_library(), &outer.library());
    IDB_FAIL(S_BAD, 0);
    {
      IdbLibraryScope inner;
      EXPECT_EQ(idb_library(), &inner.library());
      EXPECT_EQ(idb__last_status().code, 0);
      // idb__init creates client 0 in the inner context only, so the outer context later has no
      // client 0.
      ASSERT_EQ(idb__init(), 0);
      EXPECT_NE(idb__get_client(0), nullptr);
    }
    EXPECT_EQ(idb_library(), &outer.library());
    EXPECT_EQ(idb__last_status().code, S_BAD);
    EXPECT_EQ(idb__get_client(0), nullptr);
  }
  EXPECT_EQ(idb_library(), nullptr);
}

}  // namespace
