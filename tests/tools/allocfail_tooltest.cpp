// Every tool run with one of its memory allocations failing, as on a machine
// out of memory (the preloaded libvarnica_allocfail.so fails the chosen
// one). Each run ends with 0 and what a run without a failure gives, or
// with 1 and its out-of-memory message, every output file either the old
// one or the whole new one and no temporary file left; none aborts,
// crashes or ends by a signal.
//
// The allocations are numbered in the order the run makes them. Each tool
// gets every point up to kEveryPoint, then kSampledPoints more spread evenly
// over the rest of its run: a bounded sweep that reaches the start-up, the
// work and the end of every tool. VARNICA_ALLOC_POINTS=all in the
// environment tries every point, for a longer run by hand. A statically
// linked tool (the plain build's store and list) cannot take the preloaded
// library and is swept in GCC's sanitizer build, where every tool is linked
// dynamically (by hand: the test script's sanitizer build makes only the
// session drivers).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/peers/dbserver/compiled.h"
#include "standin.h"
#include "testsupport.h"

namespace {

constexpr long kEveryPoint = 40;
constexpr long kSampledPoints = 40;

// One tool's run, in the work folder.
struct ToolRun {
  std::string tool;
  std::vector<std::string> args;
  std::vector<std::string> outputs;  // files the run writes: "old" before each run
  bool same_stdout = true;           // a run that ends with 0 prints what the clean run printed
  bool silent_success = false;       // a run that ends with 0 says nothing of memory
};

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

// The allocation points a run of `count` allocations is tried at.
std::vector<long> points_of(long count) {
  std::vector<long> points;
  const char* all = std::getenv("VARNICA_ALLOC_POINTS");
  if (all != nullptr && std::string(all) == "all") {
    for (long n = 1; n <= count; ++n) points.push_back(n);
    return points;
  }
  for (long n = 1; n <= count && n <= kEveryPoint; ++n) points.push_back(n);
  const long rest = count - kEveryPoint;
  if (rest <= 0) return points;
  for (long k = 1; k <= kSampledPoints; ++k) {
    const long n = kEveryPoint + (rest * k + kSampledPoints - 1) / kSampledPoints;
    if (n > points.back()) points.push_back(n);
  }
  return points;
}

// Said by a run that ran out of memory, and only by one: each tool's own
// message ("Memory panic", "Out of memory", "segment allocation failed",
// "Unable to allocate ...", the compiler's "MEMORY OVERFLOW" in store) or
// the system's reason for a call that could not allocate ("Cannot allocate
// memory"). A text that names another cause (a collating sequence not
// found, a logon refused, a session that could not start) is a failure
// reported as something else, whatever its cause.
bool tells_of_memory(const std::string& text) {
  for (const char* word : {"emory", "MEMORY", "llocat"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

class AllocFail : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kLibrary, R_OK), 0) << kLibrary;
    ASSERT_TRUE(vtest::file_exists(registry_) || mkdir(registry_.c_str(), 0700) == 0);
  }

  vtest::RunResult Run(const ToolRun& run, long fail_at, const std::string& count_file) {
    vtest::RunOptions options = vtest::in_folder(work_.path());
    options.timeout_seconds = 30;
    options.env["LD_PRELOAD"] = kLibrary;
    options.env["LOGNAME"] = "tester";
    options.env["VARNICA_REGISTRY"] = registry_;
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    if (fail_at > 0) options.env["VARNICA_ALLOC_FAIL"] = std::to_string(fail_at);
    if (!count_file.empty()) options.env["VARNICA_ALLOC_COUNT"] = count_file;
    // The shim stands before the sanitizers' allocator; leaks of a run that
    // ends out of memory are not what is looked for here; an abort is.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env["ASAN_OPTIONS"] =
        std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0:abort_on_error=1";
    options.env["UBSAN_OPTIONS"] = "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
    return vtest::run(run.tool, run.args, options);
  }

  void ResetOutputs(const ToolRun& run) {
    for (const std::string& out : run.outputs) vtest::write_file(work_.file(out), "old");
  }

  std::vector<std::string> Outputs(const ToolRun& run) {
    std::vector<std::string> texts;
    for (const std::string& out : run.outputs)
      texts.push_back(vtest::file_exists(work_.file(out)) ? vtest::read_file(work_.file(out)) : "(none)");
    return texts;
  }

  // What is wrong with the run at `point`, or "".
  std::string Fault(const ToolRun& run, const vtest::RunResult& r, const std::vector<std::string>& clean_outputs,
                    const std::string& clean_stdout, const std::vector<std::string>& names_before) {
    const std::string said = r.out + r.err;
    for (const char* bad : {"AddressSanitizer", "runtime error:", "terminate called", "LeakSanitizer"})
      if (said.find(bad) != std::string::npos) return std::string("reported ") + bad;
    if (r.exit_code != 0 && r.exit_code != 1) return "exit status " + std::to_string(r.exit_code);
    if (names_in(work_.path()) != names_before) return "the folder's names changed (a file left behind)";
    if (r.exit_code == 0) {
      if (Outputs(run) != clean_outputs) return "ended with 0 and an output unlike the clean run's";
      if (run.silent_success && tells_of_memory(said)) return "ended with 0 after saying it ran out of memory";
      if (run.same_stdout && r.out != clean_stdout) return "ended with 0 and printed other than the clean run";
      return "";
    }
    // A run that failed after it had written an output in full (on its way
    // out) leaves that one whole; no other output changed.
    const std::vector<std::string> outputs = Outputs(run);
    for (size_t i = 0; i < outputs.size(); ++i)
      if (outputs[i] != "old" && outputs[i] != clean_outputs[i]) return "ended with 1 and a damaged output";
    if (!tells_of_memory(said)) return "ended with 1 without saying it ran out of memory";
    return "";
  }

  void Sweep(const ToolRun& run) {
    const std::string count_file = counts_.file("count");
    ResetOutputs(run);
    const vtest::RunResult clean = Run(run, 0, count_file);
    ASSERT_EQ(clean.exit_code, 0) << run.tool << "\n" << clean.out << clean.err;
    // Every tool the lane runs takes the preloaded library (store and list
    // through their dynamically linked twins where they are static).
    ASSERT_TRUE(vtest::file_exists(count_file))
        << run.tool << " counted no allocation: no preloaded library reached it";
    const long count = std::atol(vtest::read_file(count_file).c_str());
    ASSERT_GT(count, 0);
    const std::vector<std::string> clean_outputs = Outputs(run);
    int faults = 0;
    for (long point : points_of(count)) {
      ResetOutputs(run);
      const std::vector<std::string> names_before = names_in(work_.path());
      const vtest::RunResult r = Run(run, point, "");
      const std::string fault = Fault(run, r, clean_outputs, clean.out, names_before);
      if (fault.empty()) continue;
      ADD_FAILURE() << run.tool << ", allocation " << point << " of " << count << " failing: " << fault
                    << "\n--- standard output:\n"
                    << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << "\n--- standard error:\n"
                    << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      if (++faults == 5) break;
    }
  }

  static constexpr const char* kLibrary = VARNICA_ALLOCFAIL_LIBRARY;
  vtest::TempDir work_, counts_;
  std::string registry_ = counts_.file("registry");
};

// The language tools on a small program and a few declarations.
class LanguageAllocFail : public AllocFail {
 protected:
  void SetUp() override {
    AllocFail::SetUp();
    const std::string examples = vtest::source_dir() + "/examples/";
    vtest::write_file(work_.file("prog.txt"), vtest::read_file(examples + "flow/payroll.txt"));
    vtest::write_file(work_.file("decl.h"), vtest::read_file(examples + "linkforge/geometry.h"));
    vtest::RunOptions here = vtest::in_folder(work_.path());
    ASSERT_EQ(vtest::run("store", {"-o", "prog", "prog.txt"}, here).exit_code, 0);
    ASSERT_EQ(vtest::run("store", {"-o", "flow", "prog.txt"}, here).exit_code, 0);
    ASSERT_EQ(vtest::run("flowprime", {"flow"}, here).exit_code, 0);
  }
};

TEST_F(LanguageAllocFail, Store) { Sweep({VARNICA_SWEPT_STORE, {"-o", "out", "prog.txt"}, {"out.PROG"}}); }
TEST_F(LanguageAllocFail, List) { Sweep({VARNICA_SWEPT_LIST, {"-x", "prog"}, {}}); }
TEST_F(LanguageAllocFail, Flowprime) { Sweep({"flowprime", {"-v", "prog"}, {"prog.SFA"}}); }
TEST_F(LanguageAllocFail, Flowtally) { Sweep({"flowtally", {"-s", "flow"}, {}}); }
TEST_F(LanguageAllocFail, Linkforge) { Sweep({"linkforge", {"-l", "-o", "glue.c", "decl.h"}, {"glue.c"}}); }
// The environment's file layer saving a file, as its editors do.
TEST_F(LanguageAllocFail, FileLayerSave) { Sweep({"fileprobe", {"save", "saved.txt", "prog.txt"}, {"saved.txt"}}); }

// The database tools against the stand-in holding the shop database, its
// sets made and filled.
class DatabaseAllocFail : public AllocFail {
 protected:
  void SetUp() override {
    AllocFail::SetUp();
    ASSERT_EQ(dbserver_test::compile_schema(server_, dbserver_test::client_fixture("shop.schema")).exit_code, 0);
    db_ = dbserver_test::db_operand(server_, "SHOP");
    vtest::RunOptions options;
    options.env["LOGNAME"] = "tester";
    ASSERT_EQ(vtest::run("forgeset", {db_}, options).exit_code, 0);
    vtest::write_file(data_.file("SHOP.001.exp"), "\"C100001\",\"NAME\",\"CITY\"\n\"C100002\",\"OTHER\",\"TOWN\"\n");
    vtest::write_file(data_.file("SHOP.003.exp"), "\"A NOTE\"\n\"ANOTHER NOTE\"\n");
    ASSERT_EQ(vtest::run("fillbase", {"-i", data_.path(), db_, "CUSTOMERS"}, options).exit_code, 0);
  }
  dbserver_test::StandIn server_;
  std::string db_;
  vtest::TempDir data_;
};

TEST_F(DatabaseAllocFail, Drainbase) { Sweep({"drainbase", {"-s", "all.exp", db_}, {"all.exp"}}); }
TEST_F(DatabaseAllocFail, Probebase) { Sweep({"probebase", {"-v", db_}, {}}); }
TEST_F(DatabaseAllocFail, Relmap) { Sweep({"relmap", {db_}, {}}); }
TEST_F(DatabaseAllocFail, Layoutdump) { Sweep({"layoutdump", {db_}, {}}); }
TEST_F(DatabaseAllocFail, Catspill) {
  Sweep({"catspill", {"-h", "127.0.0.1", "-s", server_.service(), "-u", "tester", "-t", "30"}, {}});
}
TEST_F(DatabaseAllocFail, Srvknob) {
  Sweep({"srvknob", {"-h", "127.0.0.1", "-s", server_.service(), "-u", "tester", "status"}, {}, false});
}
TEST_F(DatabaseAllocFail, Schema) {
  Sweep({"schema", {"-n", "-l", "-t", dbserver_test::client_fixture("shop.schema")}, {}});
}
// The tools that change the database print what they did, which differs
// from run to run.
TEST_F(DatabaseAllocFail, Fillbase) { Sweep({"fillbase", {"-i", data_.path(), db_, "NOTES"}, {}, false}); }
TEST_F(DatabaseAllocFail, Blankset) { Sweep({"blankset", {db_, "CUSTOMERS"}, {}, false}); }
TEST_F(DatabaseAllocFail, Catadmin) {
  vtest::write_file(work_.file("users.cat"), "CONNECT \"127.0.0.1:" + server_.service() +
                                                 "\";\nLOGON \"tester\" PASSWORD \"\";\nDATABASE \"SHOP\";\n"
                                                 "GRANT READ ON \"CUSTOMERS\" TO \"tester\";\n");
  Sweep({"catadmin", {"-v", "users.cat"}, {}, false});
}

// dlghost copying the sample dialogs through the two plug-ins.
class DialogAllocFail : public AllocFail {
 protected:
  void SetUp() override {
    AllocFail::SetUp();
    const std::string examples = vtest::source_dir() + "/examples/dialogs/";
    for (const char* name : {"sample.idm", "sample.dlg", "sizes.dlg"})
      vtest::write_file(work_.file(name), vtest::read_file(examples + name));
  }
  std::string plugins_ = vtest::bin_dir() + "/../lib";
};

// A run that said it ran out of memory failed: it ends with 1. A copy
// under another plug-in's extension needs that plug-in too (it gives the
// name its own extension's place): without it the copy would get another
// name.
TEST_F(DialogAllocFail, DlghostCopiesThroughThePanePlugin) {
  Sweep({"dlghost", {"-p", plugins_, "copy", "sample.idm", "copy.idm"}, {"copy.idm"}, true, true});
}
TEST_F(DialogAllocFail, DlghostCopiesThroughTheTextPlugin) {
  Sweep({"dlghost", {"-p", plugins_, "copy", "sample.dlg", "copy.dlg"}, {"copy.dlg"}, true, true});
}
TEST_F(DialogAllocFail, DlghostCopiesUnderTheOtherPluginsExtension) {
  Sweep({"dlghost", {"-p", plugins_, "copy", "sample.idm", "copy.dlg"}, {"copy.idm"}, true, true});
}

// formmorph replaying the sample to the stand-in dialog server (which
// writes the file, so no output of the tool's own is looked at).
TEST_F(DialogAllocFail, Formmorph) {
  vtest::StandIn server("dlgserver");
  const std::string driver = "dlg://127.0.0.1:" + server.service();
  Sweep({"formmorph", {"-driver", driver, counts_.file("out.idm"), "sample.dlg"}, {}, false});
}

}  // namespace
