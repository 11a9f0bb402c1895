// formmorph against the stand-in dialog server and runsrv: what it sends,
// what the server writes, and how each fault ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "dialogs/formmorph/drvclient.h"
#include "dialogs/formmorph/fmtrace.h"
#include "testsupport.h"
#include "tests/peers/dlgserver/launch.h"

namespace {

using dlgserver_test::requests;
using dlgserver_test::StandIn;
using Lines = std::vector<std::string>;

class Formmorph : public ::testing::Test {
 protected:
  void SetUp() override {
    // One feature per line: a quoted '#' that is no comment, an optional "?" include whose file is
    // missing, hex 0x1F sent as 31, the leading-zero 020 sent as 16, and a "#__IDE__#" line that
    // sends nothing. kMainRequests lists the result.
    vtest::write_file(dir.file("main.dlg"),
                      "# a sample dialog\n"
                      "include \"parts/sizes.dlg\"\n"
                      "include \"?parts/missing.dlg\"\n"
                      "TITLE = \"Orders # open\"\n"
                      "Dialog main {\n"
                      "  .title = TITLE\n"
                      "  .width = WIDTH\n"
                      "  .fgc = 0x1F    # hex\n"
                      "  .tabs[0] = 10\n"
                      "  .tabs[1] = 020\n"
                      "  #__IDE__# .grid = 4\n"
                      "  PushButton ok { .text = \"OK\" }\n"
                      "}\n");
    std::string parts = dir.path() + "/parts";
    // The parts folder must exist before its files are written. WIDTH = 80 reaches main.dlg
    // through sizes.dlg and then width.dlg.
    ASSERT_EQ(mkdir(parts.c_str(), 0700), 0);
    // Relative to the including file; "$VAR" from the environment.
    vtest::write_file(parts + "/sizes.dlg", "include \"$PARTSDIR/width.dlg\"\n");
    vtest::write_file(parts + "/width.dlg", "WIDTH = 80\n");
    // sizes.dlg names $PARTSDIR, so the variable must point at this folder for WIDTH to be
    // defined.
    env["PARTSDIR"] = parts;
    env["VARNICA_REGISTRY"] = dir.path() + "/registry";
    ASSERT_EQ(mkdir(env["VARNICA_REGISTRY"].c_str(), 0700), 0);
    // formmorph runs here, one level below dir, so a relative output such as "../main.dlg" names
    // the sample source.
    work = dir.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  }

  vtest::RunResult formmorph(std::vector<std::string> args) {
    // DRIVER is removed from the inherited environment, so only the -driver option picks the
    // server. A test that needs DRIVER calls vtest::run itself.
    vtest::RunOptions o = vtest::in_folder(work);
    o.env = env;
    o.unset_env.push_back("DRIVER");
    return vtest::run("formmorph", args, o);
  }
  vtest::RunResult convert(const StandIn& server, std::vector<std::string> files) {
    // Arguments follow the usage order: the driver option, then the output, then the inputs.
    std::vector<std::string> args = {"-driver", "dlg://127.0.0.1:" + std::to_string(server.port()), out()};
    args.insert(args.end(), files.begin(), files.end());
    return formmorph(args);
  }
  std::string out() const { return dir.file("out.idm"); }
  std::string server_log(const StandIn& s) const { return s.dir().file("dlgserver.log"); }

  // An installation whose etc directory holds `ini` as "zell.ini".
  void install_zell_ini(const std::string& ini) {
    std::string etc = dir.path() + "/etc";
    // The result of mkdir is ignored, so the method can run again in each case of a loop once etc
    // exists. The two files are rewritten each time.
    mkdir(etc.c_str(), 0700);
    vtest::write_file(etc + "/zell.ini", ini);
    // The registry file, with CRLF line ends, gives this etc folder as the installation's "etc"
    // directory.
    vtest::write_file(env["VARNICA_REGISTRY"] + "/user.reg",
                      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\r\n"
                      "\"etc\"=\"" +
                          etc + "\"\r\n");
  }

  vtest::TempDir dir;
  // The environment given to each run. A test may add keys before running formmorph directly.
  std::map<std::string, std::string> env;
  std::string work;
};

// ASYNC 1 comes first, then one NEW per object and one SET per attribute in file order, with the
// nested button named by its dotted path main.ok. The includes and the "#__IDE__#" line send
// nothing.
const Lines kMainRequests = {
    "ASYNC 1",
    "NEW \"main\" \"Dialog\"",
    "SET \"main.title\" STRING \"Orders # open\"",
    "SET \"main.width\" INT 80",
    "SET \"main.fgc\" INT 31",
    "SET \"main.tabs[0]\" INT 10",
    "SET \"main.tabs[1]\" INT 16",
    "NEW \"main.ok\" \"PushButton\"",
    "SET \"main.ok.text\" STRING \"OK\"",
};

// The block of the character cell that a dialog server writes first.
// Messages name a file by its first 80 characters, so what a test expects
// does not depend on how deep the machine keeps its temporary folders.
std::string shown(const std::string& path) {
  // substr clamps the count, so a path of 80 characters or fewer is shown whole.
  constexpr size_t kShownPathChars = 80;
  return path.substr(0, kShownPathChars);
}

// A cell of 8 by 16. The designer test expects raster=8x16 from this block.
const std::string kCellBlock = "dialog\n{\n  .xraster 8;\n  .yraster 16;\n}\n";

// As a dialog server writes it: a VUZ source with the character cell, the
// server's class words, "child" before a nested object and names that
// begin with a capital.
const std::string kMainWritten = "!! written by dlgserver\n" + kCellBlock +
                                 "window Main\n"
                                 "{\n"
                                 "  .title \"Orders # open\";\n"
                                 "  .width 80;\n"
                                 "  .fgc 31;\n"
                                 "  .tabs[0] 10;\n"
                                 "  .tabs[1] 16;\n"
                                 "  child pushbutton Ok\n"
                                 "  {\n"
                                 "    .text \"OK\";\n"
                                 "  }\n"
                                 "}\n";

Lines with_save(Lines lines, const std::string& out) {
  // A successful conversion ends with the save rule naming the output path, then STOP. Runs that
  // fail are compared without these two lines.
  lines.push_back("RULE \"YqSaveDialog\" \"\" 1 STRING \"" + out + "\"");
  lines.push_back("STOP");
  return lines;
}

// Checks the requests, the exact written file and the two progress lines on stderr.
TEST_F(Formmorph, ConvertsADialogWithItsIncludes) {
  StandIn server("dlgserver");
  vtest::RunResult r = convert(server, {dir.file("main.dlg")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(requests(server_log(server)), with_save(kMainRequests, out()));
  EXPECT_EQ(vtest::read_file(out()), kMainWritten);
  EXPECT_NE(r.err.find("formmorph: Loading dialog " + dir.file("main.dlg") + " ...\n"), std::string::npos);
  EXPECT_NE(r.err.find("formmorph: Writing " + out() + " ...\n"), std::string::npos);
}

TEST_F(Formmorph, SeveralFilesGoToOneDialog) {
  // The second file adds its own dialog to the same session. Its .x is written back as .xleft,
  // with the sign kept.
  vtest::write_file(dir.file("second.dlg"), "Dialog other {\n  .x = -1\n}\n");
  StandIn server("dlgserver");
  vtest::RunResult r = convert(server, {dir.file("main.dlg"), dir.file("second.dlg")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Lines expected = kMainRequests;
  expected.insert(expected.end(), {"NEW \"other\" \"Dialog\"", "SET \"other.x\" INT -1"});
  EXPECT_EQ(requests(server_log(server)), with_save(expected, out()));
  EXPECT_NE(vtest::read_file(out()).find("window Other\n{\n  .xleft -1;\n}\n"), std::string::npos);
}

// The dialog formmorph has the server write opens in the designer's VUZ
// plug-in (under the console host): the example dialog with its objects;
// a dialog of a class the plug-in does not know is refused with a message
// that names the class, on the line of its object.
TEST_F(Formmorph, TheWrittenDialogOpensInTheDesigner) {
  // dlghost loads the plug-in from the library folder beside the binaries and dumps the dialog.
  // Only the registry is passed to it, so it finds the same installation.
  auto host = [&](const std::string& file) {
    vtest::RunOptions o = vtest::in_folder(work);
    o.env["VARNICA_REGISTRY"] = env["VARNICA_REGISTRY"];
    return vtest::run("dlghost", {"-p", vtest::bin_dir() + "/../lib", "dump", file}, o);
  };
  {
    StandIn server("dlgserver");
    // DIALOG_EXAMPLES is a build-time path to the example sources.
    vtest::RunResult r = convert(server, {DIALOG_EXAMPLES "/sample.dlg"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    vtest::RunResult d = host(out());
    EXPECT_EQ(d.exit_code, 0) << d.err;
    for (const char* name : {"Orders", "Customerlabel", "Customer", "Ok"})
      EXPECT_NE(d.out.find(name), std::string::npos) << name << "\n" << d.out;
    // Its positions and sizes count in character cells: it opens at its
    // size, not as a box of as many pixels.
    EXPECT_EQ(d.out.rfind("dialog flags=", 0), 0u) << d.out;
    EXPECT_NE(d.out.substr(0, d.out.find('\n')).find(" raster=8x16"), std::string::npos) << d.out;
  }
  // Gauge is not a class the designer knows, yet the server still writes it, as "gauge Level".
  vtest::write_file(dir.file("odd.dlg"), "# a class the designer has not\nGauge level {\n  .x = 1\n}\n");
  StandIn server("dlgserver");
  vtest::RunResult r = convert(server, {dir.file("odd.dlg")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(vtest::read_file(out()), "!! written by dlgserver\n" + kCellBlock + "gauge Level\n{\n  .xleft 1;\n}\n");
  vtest::RunResult d = host(out());
  EXPECT_EQ(d.exit_code, 1);
  EXPECT_NE(d.err.find(out() + ", line 7:\nNo object could be created:\nClass \"gauge\" is unknown."),
            std::string::npos)
      << d.err;
}

TEST_F(Formmorph, GoesThroughRunsrvNamedInZellIni) {
  std::string dlg_log = dir.file("reverse.log");
  // runsrv passes the --log option on to the dialog server it starts, so that server's requests
  // land in dlg_log.
  StandIn runsrv("runsrv", {"--server-option=--log", "--server-option=" + dlg_log});
  install_zell_ini("[pc]\nrunsrv = 127.0.0.1:" + std::to_string(runsrv.port()) + "  ; the stand-in\n");
  // "@pc" picks the [pc] section, and ConfigSection is an extra argument handed through to the
  // server, as the "# args" log line checks. DRIVER is set here, so the run calls vtest::run
  // directly, because formmorph() would unset it.
  env["DRIVER"] = "@pc ConfigSection";
  vtest::RunOptions o = vtest::in_folder(work);
  o.env = env;
  vtest::RunResult r = vtest::run("formmorph", {out(), dir.file("main.dlg")}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string log = runsrv.log();
  EXPECT_EQ(log.compare(0, 23, "request DLG \"127.0.0.1:"), 0) << log;
  EXPECT_NE(log.find(" ConfigSection\"\n"), std::string::npos) << log;
  EXPECT_EQ(requests(dlg_log), with_save(kMainRequests, out()));
  EXPECT_NE(vtest::read_file(dlg_log).find("# args ConfigSection\n"), std::string::npos);
  EXPECT_EQ(vtest::read_file(out()), kMainWritten);
}

TEST_F(Formmorph, ADlgKeyReplacesTheSpecification) {
  StandIn server("dlgserver");
  install_zell_ini("[Office]\ndlg = \"dlg://127.0.0.1:" + std::to_string(server.port()) + "\"\n");
  vtest::RunResult r = formmorph({"-driver", "@Office", out(), dir.file("main.dlg")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(requests(server_log(server)), with_save(kMainRequests, out()));
}

TEST_F(Formmorph, ASyntaxErrorDeletesTheFilesObjects) {
  vtest::write_file(dir.file("bad.dlg"), "Dialog a {\n}\nDialog b {\n  Text t {\n    .x 1\n");
  StandIn server("dlgserver");
  vtest::RunResult r = convert(server, {dir.file("main.dlg"), dir.file("bad.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  Lines expected = kMainRequests;
  // a, b and b.t were created before the error. Only this file's top-level objects a and b are
  // deleted, main's objects stay, and no save follows.
  expected.insert(expected.end(),
                  {"NEW \"a\" \"Dialog\"", "NEW \"b\" \"Dialog\"", "NEW \"b.t\" \"Text\"", "DEL \"a\"", "DEL \"b\""});
  EXPECT_EQ(requests(server_log(server)), expected);
  EXPECT_NE(r.err.find("formmorph: ** error loading dialog\n"
                       "formmorph: line 5: '=' Expected\n"
                       "formmorph: error code is 3\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(vtest::file_exists(out()));
}

// An output that names a file the run reads (by any name) would have the
// server replace that source with the conversion: an input is refused
// before anything is sent, an included file before the save; the file
// stays as it was and the run ends with 1.
TEST_F(Formmorph, AnOutputThatNamesASourceIsRefused) {
  const std::string main = dir.file("main.dlg");
  const std::string before = vtest::read_file(main);
  // Both links reach main.dlg under another name. The hard link has no link to follow, only the
  // same file.
  ASSERT_EQ(symlink("main.dlg", dir.file("link.dlg").c_str()), 0);
  ASSERT_EQ(link(main.c_str(), dir.file("hard.dlg").c_str()), 0);
  struct Case {
    std::string out;
    std::string source;  // the name the message gives the file
    bool included;
  };
  // Each output path reaches a source file: through ".", a doubled slash or "..", relative to
  // work, or through either link. The last two reach included files. The message always gives the
  // file by its plain name.
  const Case cases[] = {
      {main, main, false},
      {dir.path() + "/./main.dlg", main, false},
      {dir.path() + "//parts/../main.dlg", main, false},
      {"../main.dlg", main, false},  // from the work folder
      {dir.file("link.dlg"), main, false},
      {dir.file("hard.dlg"), main, false},
      {dir.file("parts/sizes.dlg"), dir.file("parts/sizes.dlg"), true},
      {dir.file("parts/../parts/width.dlg"), dir.file("parts/width.dlg"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    StandIn server("dlgserver");
    vtest::RunResult r = formmorph({"-driver", "dlg://127.0.0.1:" + std::to_string(server.port()), c.out, main});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("formmorph: Output file " + c.out + " is the dialog file " + c.source +
                         (c.included ? ": nothing written\n" : ": nothing converted\n")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(vtest::read_file(main), before);
    EXPECT_EQ(vtest::read_file(dir.file("parts/sizes.dlg")), "include \"$PARTSDIR/width.dlg\"\n");
    EXPECT_EQ(vtest::read_file(dir.file("parts/width.dlg")), "WIDTH = 80\n");
    // For an input, the refusal comes before the driver starts, so the log may not exist at all;
    // it is then read as empty.
    if (!c.included) {
      // Refused before the driver started: the server saw no session.
      const std::string log = server_log(server);
      const std::string seen = vtest::file_exists(log) ? vtest::read_file(log) : "";
      EXPECT_EQ(seen.find("NEW "), std::string::npos) << seen;
      continue;
    }
    // For an included file the conversion ran, as the NEW for main shows, but the save naming
    // c.out was never sent.
    const Lines sent = requests(server_log(server));
    EXPECT_NE(std::find(sent.begin(), sent.end(), "NEW \"main\" \"Dialog\""), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "RULE \"YqSaveDialog\" \"\" 1 STRING \"" + c.out + "\""), sent.end());
  }
}

TEST_F(Formmorph, ReaderFailuresEndWithTheirCodes) {
  struct Case {
    const char* text;
    std::string message;
  };
  // An include is looked for beside the file that names it.
  const Case cases[] = {
      {"Dialog d {\n  .t = \"open\n}\n", "line 2: Missing quote\nformmorph: error code is 3\n"},
      {"Dialog d {\n  .w = 4294967296\n}\n", "line 2: 4294967296: Number does not fit 32 bits\n"},
      {"Dialog d {\n  .w = NOWHERE\n}\n", "line 2: NOWHERE: Attribute value not defined\n"},
      {"include \"absent.dlg\"\n",
       "line 1: " + shown(dir.file("absent.dlg")) + ": Unable to open include file\nformmorph: error code is 2\n"},
      {"include \"$NOSUCHVARIABLE/x.dlg\"\n", "line 1: NOSUCHVARIABLE: Environment variable not defined\n"},
      {"include \"$/x.dlg\"\n", "line 1: /x.dlg: Bad environment variable\n"},
      {"A a { B b { C c { D d { E e { F f { G g { H h { I i {\n",
       "line 1: Nesting to deep, MAX_DEPTH is 8\nformmorph: error code is 4\n"},
  };
  // 4294967296 is 2^32, one past the largest 32-bit unsigned value. Nine objects, A to I, nest on
  // one line, one more than MAX_DEPTH 8. "$/x.dlg" has no name after the dollar sign. The absent
  // include is looked for in dir beside case.dlg, not in the work folder.
  for (const Case& c : cases) {
    vtest::write_file(dir.file("case.dlg"), c.text);
    StandIn server("dlgserver");
    vtest::RunResult r = convert(server, {dir.file("case.dlg")});
    EXPECT_EQ(r.exit_code, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  StandIn server("dlgserver");
  vtest::RunResult r = convert(server, {dir.file("none.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("line 0: " + shown(dir.file("none.dlg")) +
                       ": Unable to open dialog file\nformmorph: error code is 2\n"),
            std::string::npos)
      << r.err;
}

// Only regular files are read: a FIFO nobody writes to would block, a device
// like /dev/zero never ends, a folder is no source.
TEST_F(Formmorph, SourcesAndIncludesAreRegularFilesOnly) {
  const std::string fifo = dir.file("fifo.dlg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& source : {fifo, std::string("/dev/zero"), dir.path()}) {
    StandIn server("dlgserver");
    vtest::RunResult r = convert(server, {source});
    EXPECT_EQ(r.exit_code, 1) << source;
    EXPECT_NE(r.err.find("line 0: " + shown(source) + ": Unable to open dialog file\nformmorph: error code is 2\n"),
              std::string::npos)
        << r.err;
  }
  // The same two are tried as includes; the folder is only tried as a top-level source.
  for (const std::string& include : {fifo, std::string("/dev/zero")}) {
    vtest::write_file(dir.file("includes.dlg"), "include \"" + include + "\"\n");
    StandIn server("dlgserver");
    vtest::RunResult r = convert(server, {dir.file("includes.dlg")});
    EXPECT_EQ(r.exit_code, 1) << include;
    EXPECT_NE(r.err.find(shown(include) + ": Unable to open include file\nformmorph: error code is 2\n"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(Formmorph, SynchronousServerStatusesEndTheRunOrAreAccepted) {
  vtest::write_file(dir.file("classes"), "Dialog .title .width\nPushButton .text\n");
  vtest::write_file(dir.file("unknown.dlg"), "Dialog d {\n  .colour = 3\n  .title = \"t\"\n}\n");
  {
    // --classes limits the server to these attributes per class, and --sync answers each request
    // with its own status.
    StandIn server("dlgserver", {"--sync", "--classes", dir.file("classes")});
    vtest::RunResult r = convert(server, {dir.file("unknown.dlg")});
    EXPECT_EQ(r.exit_code, 0) << r.err;  // status 4 of an unknown attribute is accepted
    EXPECT_EQ(requests(server_log(server)),
              with_save({"ASYNC 1", "NEW \"d\" \"Dialog\"", "SET \"d.colour\" INT 3", "SET \"d.title\" STRING \"t\""},
                        out()));
  }
  vtest::write_file(dir.file("twice.dlg"), "Dialog d {\n}\nDialog d {\n}\n");
  StandIn server("dlgserver", {"--sync"});
  vtest::RunResult r = convert(server, {dir.file("twice.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("formmorph: line 3: DLG NEW \"d\",\"Dialog\" failed\nformmorph: error code is 2\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(requests(server_log(server)),
            (Lines{"ASYNC 1", "NEW \"d\" \"Dialog\"", "NEW \"d\" \"Dialog\"", "DEL \"d\""}));
}

TEST_F(Formmorph, AsynchronousErrorsArriveAsRemoteStatus) {
  vtest::write_file(dir.file("classes"), "Dialog .title\n");
  // Without --sync the server reports the unknown .width later, so it arrives as a remote status
  // rather than against its line.
  StandIn server("dlgserver", {"--classes", dir.file("classes")});
  vtest::RunResult r = convert(server, {dir.file("main.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  // The first error is the unknown attribute ".width" (4); it may come in
  // before or after the save.
  EXPECT_NE(r.err.find("formmorph: ** error loading dialog\nformmorph: remote status is 653\n"), std::string::npos)
      << r.err;
}

TEST_F(Formmorph, ALateErrorAfterTheSaveFailsTheRun) {
  // The fault makes the server report an error after the save. The run still ends with 1.
  StandIn server("dlgserver", {"--fault", "late-error"});
  vtest::RunResult r = convert(server, {dir.file("main.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("formmorph: ** error loading dialog\nformmorph: remote status is 656\n"), std::string::npos)
      << r.err;
}

TEST_F(Formmorph, ServerFaultsEndWithTheirCodes) {
  struct Case {
    const char* fault;
    const char* message;
  };
  // greeting-300 and bad-magic spoil the greeting. empty-response, bad-code and bad-offset spoil
  // the answer to the named request. close-after=3 drops the connection partway through the
  // session.
  const Case cases[] = {
      {"greeting-300", "formmorph: zelldlg: Incompatible response\nformmorph: driver startup failed, cc = 31\n"},
      {"bad-magic", "formmorph: zelldlg: Incompatible response\nformmorph: driver startup failed, cc = 31\n"},
      {"empty-response=ASYNC", "formmorph: ** error setting asynchronous mode\nformmorph: error code is 35\n"},
      {"bad-code=ASYNC", "formmorph: drv_ntoh: bad res = 99\n"},
      {"empty-response=RULE", "formmorph: ** error calling YqSaveDialog\nformmorph: error code is 35\n"},
      {"bad-code=RULE", "formmorph: ** error calling YqSaveDialog\nformmorph: error code is 36\n"},
      {"bad-offset=RULE", "formmorph: ** error calling YqSaveDialog\nformmorph: error code is 36\n"},
      {"bad-code=NEW", "formmorph: error code is 36\n"},
      {"close-after=3", "formmorph: error code is 35\n"},
  };
  for (const Case& c : cases) {
    StandIn server("dlgserver", {"--fault", c.fault});
    auto start = std::chrono::steady_clock::now();
    vtest::RunResult r = convert(server, {dir.file("main.dlg")});
    EXPECT_EQ(r.exit_code, 1) << c.fault;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.fault << "\n" << r.err;
    // At once, not at the answer limit (a minute).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(vtest::kEventWaitMs)) << c.fault;
  }
}

TEST_F(Formmorph, RunsrvRefusalsFailTheStart) {
  struct Case {
    std::vector<std::string> options;
    const char* message;
  };
  // Each runsrv refusal is passed on with its own message, and then the start fails with cc = 31.
  const Case cases[] = {
      {{"--status", "5"}, "formmorph: runsrv: 5 refused by configuration\n"},
      {{"--fault", "no-number"}, "formmorph: runsrv: reply without a status: started\n"},
      {{"--fault", "long-reply"}, "formmorph: runsrv: bad reply length = 2007\n"},
  };
  for (const Case& c : cases) {
    StandIn runsrv("runsrv", c.options);
    install_zell_ini("[pc]\nrunsrv = 127.0.0.1:" + std::to_string(runsrv.port()) + "\n");
    vtest::RunResult r = formmorph({"-driver", "@pc", out(), dir.file("main.dlg")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(std::string(c.message) + "formmorph: driver startup failed, cc = 31\n"), std::string::npos)
        << r.err;
  }
  StandIn runsrv("runsrv");
  install_zell_ini("[pc]\nrunsrv = 127.0.0.1:" + std::to_string(runsrv.port()) + "\n");
  // A driver argument of 1000 plus 100 characters is refused before runsrv is contacted, as its
  // empty log shows.
  vtest::RunResult r = formmorph(
      {"-driver", "@pc " + std::string(1000, 'a') + " " + std::string(100, 'b'), out(), dir.file("main.dlg")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("formmorph: Commandline exceeds maximum\nformmorph: driver startup failed, cc = 31\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(runsrv.log(), "");
}

TEST_F(Formmorph, TheReverseAcceptWaitsOnlySoLong) {
  // --no-connect makes runsrv take the request while no dialog server connects back, so the
  // client's accept wait must run out.
  StandIn runsrv("runsrv", {"--no-connect"});
  install_zell_ini("[pc]\nrunsrv = 127.0.0.1:" + std::to_string(runsrv.port()) + "\n");
  fm_set_trace_stream(std::tmpfile());
  DrvClient client;
  // The client runs in this process, so it is given the zell.ini path directly.
  client.ini_path = dir.path() + "/etc/zell.ini";
  client.accept_timeout_ms = 300;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(drv_start(&client, "VUZ", "@pc", 1024, {"x"}), DRV_ERR_START);
  const auto took = std::chrono::steady_clock::now() - start;
  // The wait lasts at least the 300 ms limit and stays well below kEventWaitMs.
  EXPECT_GE(took, std::chrono::milliseconds(client.accept_timeout_ms));
  EXPECT_LT(took, std::chrono::milliseconds(vtest::kEventWaitMs));
  // The failed start leaves no active session.
  EXPECT_FALSE(client.active);
  EXPECT_NE(runsrv.log().find("request DLG \"127.0.0.1:"), std::string::npos);
  fm_set_trace_stream(nullptr);
}

TEST_F(Formmorph, TheClientKeepsOneNamedDriver) {
  // With --sync, each drv_ call below returns the server's own status: 1 for the unknown parent, 3
  // for deleting d twice.
  StandIn server("dlgserver", {"--sync"});
  fm_set_trace_stream(std::tmpfile());
  DrvClient client;
  std::string spec = "127.0.0.1:" + std::to_string(server.port());
  ASSERT_EQ(drv_start(&client, "VUZ", spec.c_str(), 1024, {}), 0);
  // Starting the same name again is accepted. Another name is refused, and calls under that name
  // get DRV_ERR_NAME.
  EXPECT_EQ(drv_start(&client, "VUZ", spec.c_str(), 1024, {}), 0);
  EXPECT_EQ(drv_start(&client, "OTHER", spec.c_str(), 1024, {}), DRV_ERR_START);
  EXPECT_EQ(drv_new(&client, "OTHER", "d", "Dialog"), DRV_ERR_NAME);
  EXPECT_EQ(drv_new(&client, "VUZ", "d", "Dialog"), 0);
  DrvValue v;
  v.kind = DRV_TEXT;
  v.text = "hello";
  EXPECT_EQ(drv_set(&client, "VUZ", "d.title", v), 0);
  DrvRequest get;
  get.code = DMDRV_GET;
  get.path = "d.title";
  DrvResponse r;
  ASSERT_EQ(drv_exchange(&client, "VUZ", get, &r), 0);
  EXPECT_EQ(r.code, DMDRV_GET);
  EXPECT_EQ(r.value.kind, DRV_TEXT);
  EXPECT_EQ(r.value.text, "hello");
  EXPECT_EQ(drv_new(&client, "VUZ", "x.y", "Dialog"), 1);  // unknown parent
  EXPECT_EQ(drv_delete(&client, "VUZ", "d"), 0);
  EXPECT_EQ(drv_delete(&client, "VUZ", "d"), 3);
  // drv_driver_stop has the server close the connection, but the client keeps the name until
  // drv_stop.
  EXPECT_EQ(drv_driver_stop(&client, "VUZ"), 0);
  // The server has closed: the next request finds the connection broken.
  EXPECT_EQ(drv_new(&client, "VUZ", "e", "Dialog"), DRV_ERR_BROKEN);
  EXPECT_EQ(drv_new(&client, "VUZ", "e", "Dialog"), DRV_ERR_BROKEN);
  EXPECT_EQ(drv_stop(&client, "VUZ"), 0);
  // After drv_stop the name is gone, so the call fails on the name rather than on the connection.
  EXPECT_EQ(drv_new(&client, "VUZ", "e", "Dialog"), DRV_ERR_NAME);
  fm_set_trace_stream(nullptr);
}

}  // namespace
