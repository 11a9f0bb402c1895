// The file access layer against the stand-in program server, in process and
// through fileprobe: listings by mode and the top level, reading and saving
// byte for byte, and the server's refusals with their captions.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>

#include "workbench/editor/txtobj.h"
#include "workbench/files/dirutil.h"
#include "workbench/programs/progdocmodel.h"
#include "workbench/server/tests/srvtest.h"
#include "workbench/shell/pswdcrypt.h"
#include "workbench/base/settings/cfglists.h"
#include "workbench/server/tests/serverentry.h"

namespace {

class FileAccess : public SrvTest {
 protected:
  void SetUp() override {
    SrvTest::SetUp();
    start_configured({});
  }

  // The stand-in with `faults`, entered in the server list as "localhost".
  void start_configured(const std::vector<std::string>& faults) {
    net.CloseAll();
    start(faults);
    Cfg_ListClear("Server");
    Test_ListServer("localhost", server->service());
  }

  std::vector<std::string> list(const char* dir, const char* pattern = "", int mode = DIRLIST_ALL) {
    std::vector<std::string> out;
    std::unique_ptr<DirList> l = DirList_Open(dir, pattern, mode, 0);
    if (!l) return {"(null)"};
    while (std::unique_ptr<DirEntry> e = l->Next()) {
      std::string line = e->name + ((e->mode & DIRENTRY_FOLDER) ? "/" : "");
      if (e->mode & DIRENTRY_HAS_SUBFOLDERS) line += "+";
      if (const char* target = e->GetTarget()) line += std::string(" -> ") + target;
      out.push_back(line);
    }
    return out;
  }

  vtest::RunResult probe(const std::vector<std::string>& args) {
    vtest::RunOptions options;
    options.env["VARNICA_REGISTRY"] = profile.path();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    return vtest::run("fileprobe", args, options);
  }
};

using V = std::vector<std::string>;

TEST_F(FileAccess, ListingsByModeAndTheTopLevel) {
  ASSERT_EQ(symlink("a.PROG", tree.file("progs/b.PROG").c_str()), 0);
  mkdir(tree.file("progs/deep/deeper").c_str(), 0755);
  EXPECT_EQ(list("localhost://"), (V{"hello.txt", "progs/+"}));
  EXPECT_EQ(list("localhost://progs"), (V{"a.PROG", "b.PROG -> a.PROG", "deep/+", "notes.txt"}));
  EXPECT_EQ(list("localhost://progs", "", DIRLIST_FILES), (V{"a.PROG", "b.PROG -> a.PROG", "notes.txt"}));
  EXPECT_EQ(list("localhost://progs", "", DIRLIST_FOLDERS), (V{"deep/+"}));
  EXPECT_EQ(list("localhost://progs", "", DIRLIST_ONE_FOLDER), (V{"deep/+"}));
  EXPECT_EQ(list("localhost://progs", "*.PROG"), (V{"a.PROG", "b.PROG -> a.PROG"}));
  EXPECT_TRUE(DirUtil_FileExists("localhost://progs/a.PROG"));
  EXPECT_FALSE(DirUtil_FileExists("localhost://progs/A.PROG"));
  EXPECT_FALSE(DirUtil_FileExists("localhost://progs/deep"));
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  // Every look at the server shows the wait cursor meanwhile.
  EXPECT_EQ(sink.wait_cursors, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_NE(server->log().find("# list \"progs\" \"*.PROG\" 0"), std::string::npos);

  // the probe prints the same listing, with sizes and modes
  vtest::RunResult r = probe({"list", "localhost://progs", "*.txt", "1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "notes.txt 6 81a4\n");
}

// A server whose file system ignores case lists a.PROG for the name A.PROG:
// that file exists by that name.
TEST_F(FileAccess, AServerThatIgnoresCaseFindsTheFileByAnyCase) {
  start_configured({"casefold"});
  EXPECT_TRUE(DirUtil_FileExists("localhost://progs/A.PROG"));
  EXPECT_TRUE(DirUtil_FileExists("localhost://progs/a.prog"));
  EXPECT_FALSE(DirUtil_FileExists("localhost://progs/c.PROG"));
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

TEST_F(FileAccess, BadEntriesEndOrSkipAndRefusalsShowTheServersMessage) {
  start_configured({"bad-kind"});
  EXPECT_EQ(list("localhost://progs"), V{});
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "General Failure");
  EXPECT_EQ(sink.boxes[0].text.rfind("Client/Server Protocol Failure:\n", 0), 0u) << boxes();

  start_configured({"odd-names"});
  EXPECT_EQ(list("localhost://progs", "", DIRLIST_FILES), (V{"a.PROG", "notes.txt"}));  // ".", "..", "a/b" dropped

  // What is missing in the tree is named as missing, a file in a missing
  // folder too; only a path that leaves the tree (a ".." or a link on its
  // way) is outside it.
  ASSERT_EQ(symlink("/", tree.file("progs/away").c_str()), 0);
  const struct {
    const char* path;
    const char* listing;  // the box of a listing of the path
    const char* reading;  // the server's word in the box of an open
  } missing[] = {
      {"nothere", "Folder \"nothere\" not found", "File \"nothere\" not found"},
      {"progs/missing.txt", "Folder \"progs/missing.txt\" not found", "File \"progs/missing.txt\" not found"},
      {"nodir/y.txt", "Folder \"nodir/y.txt\" not found", "File \"nodir/y.txt\" not found"},
      {"progs/away", "Path \"progs/away\" is outside the server's tree",
       "Path \"progs/away\" is outside the server's tree"},
      {"progs/away/nothere/y.txt", "Path \"progs/away/nothere/y.txt\" is outside the server's tree",
       "Path \"progs/away/nothere/y.txt\" is outside the server's tree"},
  };
  for (const auto& row : missing) {
    const std::string path = std::string("localhost://") + row.path;
    sink.boxes.clear();
    EXPECT_EQ(list(path.c_str()), V{"(null)"}) << row.path;
    EXPECT_EQ(boxes(), "[" + path + "] " + row.listing + "\n");
    sink.boxes.clear();
    EXPECT_EQ(DirUtil_OpenFile(path.c_str()), nullptr) << row.path;
    EXPECT_EQ(boxes(), "[Open File [4]] File \"" + path + "\" could not be opened:\n" + row.reading + "\n");
  }

  sink.boxes.clear();
  std::unique_ptr<DirSaveFile> save = DirUtil_BeginSave("localhost://../out.txt");
  ASSERT_NE(save, nullptr);
  save->PutString("x");
  EXPECT_THROW(save->Commit(), CUserException);
  EXPECT_EQ(boxes(),
            "[Save File [3]] File \"localhost://../out.txt\" could not be saved:\n"
            "Path \"../out.txt\" is outside the server's tree\n");

  // the probe shows the same box on standard error and fails
  vtest::RunResult r = probe({"read", "localhost://progs/missing.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Open File [4]: File \"localhost://progs/missing.txt\" could not be opened:\n"),
            std::string::npos)
      << r.err;
}

TEST_F(FileAccess, SavedFilesReadBackByteForByte) {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 256);
  std::unique_ptr<DirSaveFile> save = DirUtil_BeginSave("localhost://progs/blob.bin");
  ASSERT_NE(save, nullptr);
  std::memcpy(save->WriteBlock(static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
  save->Commit();
  save.reset();
  EXPECT_EQ(vtest::read_file(tree.file("progs/blob.bin")), bytes);
  std::unique_ptr<FileBuffer> back = DirUtil_OpenFile("localhost://progs/blob.bin");
  ASSERT_NE(back, nullptr) << boxes();
  const char* data = nullptr;
  uint32_t size = 0;
  back->GetData(&data, &size);
  EXPECT_EQ(std::string(data, size), bytes);

  // lines of a server file, cut in place in the reply
  save = DirUtil_BeginSave("localhost://progs/crlf.txt");
  save->separator = DIRSEP_CRLF;
  save->WriteLine("first", 5);
  save->WriteLine("second", 6);
  save->Commit();
  back = DirUtil_OpenFile("localhost://progs/crlf.txt");
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->GetLine(), "first");
  EXPECT_STREQ(back->GetLine(), "second");
  EXPECT_EQ(back->GetLine(), nullptr);
  EXPECT_EQ(back->Separator(), DIRSEP_CRLF);

  // the debug session's read of a source (request 6) on the same link
  std::string service = server->service();
  std::unique_ptr<SrvQueue> debug(net.Connect("localhost", service.c_str(), "alice", "secret"));
  ASSERT_NE(debug, nullptr);
  std::unique_ptr<FileBuffer> source = DirUtil_OpenDebugFile(debug.get(), "hello.txt");
  ASSERT_NE(source, nullptr) << boxes();
  EXPECT_STREQ(source->GetLine(), "hello, server");
  source.reset();
  EXPECT_EQ(DirUtil_OpenDebugFile(debug.get(), "gone.txt"), nullptr);
  EXPECT_EQ(boxes(), "[Open File [5]] Debug file could not be opened:\nFile \"gone.txt\" not found\n");

  // through the probe: save a local file to the server and read it back
  vtest::write_file(profile.file("in.txt"), bytes);
  vtest::RunResult r = probe({"save", "localhost://progs/probe.bin", profile.file("in.txt")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = probe({"read", "localhost://progs/probe.bin"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, bytes);
  r = probe({"lines", "localhost://progs/crlf.txt"});
  EXPECT_EQ(r.out, "[4] first\n[4] second\n");
}

// A server file or a debug source beyond the limit is refused by the
// length of its reply, which is read past without being kept: the link
// stays in step and the next read on it works.
TEST_F(FileAccess, FilesBeyondTheLimitAreRefusedAndTheLinkGoesOn) {
  vtest::write_file(tree.file("progs/big.txt"), std::string(3000, 'x'));
  EXPECT_NE(DirUtil_OpenFile("localhost://progs/big.txt", 0, 3000), nullptr) << boxes();
  EXPECT_EQ(DirUtil_OpenFile("localhost://progs/big.txt", 0, 2999), nullptr);
  EXPECT_NE(DirUtil_OpenFile("localhost://hello.txt"), nullptr) << boxes();

  std::string service = server->service();
  std::unique_ptr<SrvQueue> debug(net.Connect("localhost", service.c_str(), "alice", "secret"));
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(DirUtil_OpenDebugFile(debug.get(), "progs/big.txt", 1000), nullptr);
  std::unique_ptr<FileBuffer> source = DirUtil_OpenDebugFile(debug.get(), "hello.txt");
  ASSERT_NE(source, nullptr) << boxes();
  EXPECT_STREQ(source->GetLine(), "hello, server");
  EXPECT_EQ(boxes(),
            "[Open File [4]] File \"localhost://progs/big.txt\" could not be opened:\nFile is larger than 2999 "
            "bytes.\n"
            "[Open File [5]] File \"progs/big.txt\" could not be opened:\nFile is larger than 1000 bytes.\n");

  // A program document opens nothing of such a file and says so.
  ProgDocHost host;
  CfgSettings config;
  ProgDocModel doc(&host, config);
  doc.SetOpenLimit(2999);
  sink.boxes.clear();
  EXPECT_FALSE(doc.Open("localhost://progs/big.txt", CfgFileMode_Auto));
  EXPECT_TRUE(doc.PathName().empty());
  EXPECT_EQ(count(boxes(), "File is larger than 2999 bytes."), 1) << boxes();
}

TEST_F(FileAccess, AProgramOpensFromTheServerAndSavesBackByteForByte) {
  vtest::write_file(tree.file("progs/hello.txt"), "PRINT \"Hello\"\nSUB Twice(X)\nPRINT X*2\nSUBEND\n");
  vtest::RunResult r = vtest::run("store", {"-r", "2", "-o", tree.file("progs/hello"), tree.file("progs/hello.txt")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string stored = vtest::read_file(tree.file("progs/hello.PROG"));
  ProgDocHost host;
  CfgSettings config;
  config.Program.options &= ~CfgProgram::ReIndent;  // the columns as stored
  ProgDocModel doc(&host, config);
  ASSERT_TRUE(doc.Open("localhost://progs/hello.PROG", CfgFileMode_Auto)) << boxes();
  EXPECT_EQ(doc.FileMode(), CfgFileMode_BinaryPROGv6);
  EXPECT_EQ(doc.Text().LineCount(), 4u);
  EXPECT_EQ(doc.Segments().size(), 2u);
  ASSERT_TRUE(doc.Save("localhost://progs/copy.PROG")) << boxes();
  EXPECT_EQ(vtest::read_file(tree.file("progs/copy.PROG")), stored);
  EXPECT_EQ(doc.PathName(), "localhost://progs/copy.PROG");
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

// A text file read from the server is copied out of the reply: its lines
// taken as read get no records until they are reached, and every line
// reads as it was sent.
TEST_F(FileAccess, ATextFromTheServerIsCopiedAndReadLikeALocalOne) {
  const std::string bytes =
      "first line, and longer than a line keeps in place\r\nsecond\r\n\r\n  \r\nx\ty\r\n"
      "sixth\r\nseventh\r\nthe last line with text, long again\r\n\r\n";
  const std::vector<std::string> lines = {"first line, and longer than a line keeps in place",
                                          "second",
                                          "",
                                          "  ",
                                          "x       y",
                                          "sixth",
                                          "seventh",
                                          "the last line with text, long again",
                                          ""};
  vtest::write_file(tree.file("progs/lines.txt"), bytes);
  ProgDocHost host;
  CfgSettings config;
  ProgDocModel doc(&host, config);
  ASSERT_TRUE(doc.Open("localhost://progs/lines.txt", CfgFileMode_Auto)) << boxes();
  TextObj& t = doc.Text();
  EXPECT_EQ(t.CheckChain(), "");
  EXPECT_LT(t.Records(), t.LineCount());
  std::vector<std::string> got;  // from the end, each line reached from the one behind it
  for (uint32_t i = t.LineCount(); i-- > 0;) got.insert(got.begin(), t.Line(i)->Bytes().str());
  EXPECT_EQ(got, lines);
  EXPECT_EQ(t.CheckChain(), "");
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
}

// A box stays up until the user closes it and runs the event loop
// meanwhile, as a modal box does: what the link does while it is up is
// seen. (Boxes inside boxes do not wait, so that a link that loops ends.)
void AnswerAfterAWhile(RecordingSink& sink, int* depth) {
  sink.chooser = [depth](const RecordedBox&) {
    if (++*depth == 1) {
      QEventLoop loop;
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      loop.exec();
    }
    --*depth;
    return SHELL_IDOK;
  };
}

// The requests of the link as the environment makes them: open a file,
// list a folder, save a file. Each says whether it succeeded.
struct Request {
  const char* name;
  std::function<bool()> run;
};

const Request kRequests[] = {
    {"open", [] { return DirUtil_OpenFile("localhost://hello.txt") != nullptr; }},
    {"list",
     [] {
       std::unique_ptr<DirList> l = DirList_Open("localhost://progs", "", DIRLIST_ALL, 0);
       if (!l) return false;
       while (l->Next()) {
       }
       return true;
     }},
    {"save",
     [] {
       std::unique_ptr<DirSaveFile> save = DirUtil_BeginSave("localhost://progs/saved.txt");
       if (!save) return false;
       save->WriteLine("saved", 5);
       try {
         save->Commit();
       } catch (const CUserException&) {
         return false;
       }
       return true;
     }},
};

// A server that stops answering in the middle of a request and then dies
// (stopped, or silent, then killed): the request ends with one report that
// names the failure, however long the box stays up; the connection is
// closed, and once a server is back on the port the same request works.
TEST_F(FileAccess, AServerThatStallsAndDiesEndsEachRequestWithOneReport) {
  struct Stall {
    const char* name;
    std::vector<std::string> faults;
    bool stop;  // stopped (its unread request makes the end a reset), else silent
  };
  const Stall stalls[] = {{"stopped", {}, true}, {"silent", {"silent"}, false}};
  int depth = 0;
  AnswerAfterAWhile(sink, &depth);
  for (const Stall& stall : stalls) {
    for (const Request& request : kRequests) {
      SCOPED_TRACE(std::string(stall.name) + " " + request.name);
      start_configured(stall.faults);
      const std::string port = server->service();
      // The connection is open and logged in, as after opening a file.
      if (stall.stop) {
        ASSERT_TRUE(kRequests[0].run()) << boxes();
      }
      sink.boxes.clear();
      if (stall.stop) server->signal(SIGSTOP);
      QTimer::singleShot(300, [this] { server->signal(SIGKILL); });
      EXPECT_FALSE(request.run());
      ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
      EXPECT_EQ(sink.boxes[0].caption, "General Failure");
      EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (3):\nConnection closed by remote host.", 0),
                0u)
          << boxes();
      EXPECT_FALSE(net.AnyActive());
      // A server comes back on the port.
      server.reset();
      server = std::make_unique<vtest::StandIn>(
          "progserver",
          std::vector<std::string>{"--root", tree.path(), "--users", users.file("users"), "--port", port});
      EXPECT_TRUE(request.run()) << boxes();
      EXPECT_EQ(sink.boxes.size(), 1u) << boxes();
    }
  }
  EXPECT_EQ(vtest::read_file(tree.file("progs/saved.txt")), "saved\n");
}

// The entry's "Timeout" bounds each request, the start of a connection
// too: a server that takes the call and then never answers (stopped) ends
// the request with the report at the limit, not before it, whether the
// connection is new or was closed when idle.
TEST_F(FileAccess, AStoppedServerEndsEachRequestAtTheEntrysTimeout) {
  const int kTimeoutSeconds = 1;
  for (const bool idle_first : {false, true}) {
    for (const Request& request : kRequests) {
      SCOPED_TRACE(std::string(idle_first ? "after an idle close, " : "new connection, ") + request.name);
      start_configured({});
      Cfg_PutInt(Cfg_ListFind("Server", "localhost").c_str(), "Timeout", kTimeoutSeconds);
      if (idle_first) {
        ASSERT_TRUE(kRequests[0].run()) << boxes();
        ASSERT_TRUE(net.AnyActive());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (net.AnyActive() && std::chrono::steady_clock::now() < until) QTest::qWait(50);
        ASSERT_FALSE(net.AnyActive()) << "the idle connection was not closed";
      }
      sink.boxes.clear();
      server->signal(SIGSTOP);
      const auto begin = std::chrono::steady_clock::now();
      EXPECT_FALSE(request.run());
      const auto took = std::chrono::steady_clock::now() - begin;
      EXPECT_GE(took, std::chrono::seconds(kTimeoutSeconds));
      EXPECT_LT(took, std::chrono::seconds(15 * kTimeoutSeconds));
      ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
      EXPECT_EQ(sink.boxes[0].text.rfind("Unable to receive server message (9):\nNo reply within 1 seconds.", 0), 0u)
          << boxes();
      server->signal(SIGCONT);
      EXPECT_TRUE(request.run()) << boxes();
    }
  }
}

// A server file's version is what the listing of its folder tells of its
// entry: size and time, taken before the file is read. Before a save
// replaces the file, the entry is listed again: another version, or one
// the link cannot tell (a link's entry, a time of 0, a folder it will not
// list), asks; a file gone, or the version held, asks nothing; a server
// that cannot be reached stops the save with the link's report and no
// question. A file the document does not hold is asked about when it is
// there.
TEST_F(FileAccess, ASaveAsksBeforeItReplacesAServerFileOfAnotherVersion) {
  const char* const kChanged = "The file \"localhost://progs/deep/x.txt\" has been changed since it was read";
  const char* const kUntold = "It cannot be told whether the file \"localhost://progs/deep/x.txt\" has been changed";
  const char* const kReplace = "localhost://progs/deep/x.txt\nThis file already exists.";
  struct Case {
    const char* label;
    std::function<void()> before;     // before the read
    std::function<void()> meanwhile;  // between the read and the save
    bool held;                        // the save's document read the file
    const char* asked;                // the start of the question, or ""
    bool link_report;                 // the link reports a failure
  };
  auto rewrite = [this](const char* text, int seconds_later) {
    return [this, text, seconds_later] {
      const std::string file = tree.file("progs/deep/x.txt");
      struct stat st {};
      ASSERT_EQ(stat(file.c_str(), &st), 0);
      vtest::write_file(file, text);
      const struct timespec times[2] = {{st.st_mtim.tv_sec + seconds_later, 0}, {st.st_mtim.tv_sec + seconds_later, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
  };
  auto nothing = [] {};
  const std::vector<Case> cases = {
      {"unchanged", nothing, nothing, true, "", false},
      {"rewritten, another size", nothing, rewrite("changed by another program\n", 0), true, kChanged, false},
      {"rewritten, the same size later", nothing, rewrite("x as read\n", 5), true, kChanged, false},
      {"removed", nothing, [this] { ASSERT_EQ(unlink(tree.file("progs/deep/x.txt").c_str()), 0); }, true, "", false},
      {"replaced by a link", nothing,
       [this] {
         const std::string file = tree.file("progs/deep/x.txt");
         ASSERT_EQ(rename(file.c_str(), tree.file("progs/deep/y.txt").c_str()), 0);
         ASSERT_EQ(symlink("y.txt", file.c_str()), 0);
       },
       true, kUntold, false},
      {"a server that tells no time",
       [this] {
         const struct timespec epoch[2] = {{0, 0}, {0, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, tree.file("progs/deep/x.txt").c_str(), epoch, 0), 0);
       },
       nothing, true, kUntold, false},
      {"its folder gone", nothing, [this] { std::filesystem::remove_all(tree.file("progs/deep")); }, true, kUntold,
       false},
      {"the server gone", nothing, [this] { server->signal(SIGKILL); }, true, "", true},
      {"not held, there", nothing, nothing, false, kReplace, false},
      {"not held, not there", nothing, [this] { ASSERT_EQ(unlink(tree.file("progs/deep/x.txt").c_str()), 0); }, false,
       "", false},
      {"not held, the server gone", nothing, [this] { server->signal(SIGKILL); }, false, "", true},
  };
  const char* const path = "localhost://progs/deep/x.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::create_directories(tree.file("progs/deep"));
    std::filesystem::remove(tree.file("progs/deep/y.txt"));
    vtest::write_file(tree.file("progs/deep/x.txt"), "x as read\n");
    start_configured({});
    c.before();
    std::unique_ptr<FileBuffer> read = DirUtil_OpenFile(path);
    ASSERT_NE(read, nullptr) << boxes();
    EXPECT_TRUE(read->stamp.held);
    const DirFileStamp recorded = c.held ? read->stamp : DirFileStamp();
    c.meanwhile();
    sink.boxes.clear();
    sink.answer = SHELL_IDNO;
    const bool go = DirUtil_ConfirmOverwrite(path, recorded);
    const std::string asked = c.link_report || sink.boxes.empty() ? std::string() : sink.boxes[0].text;
    EXPECT_EQ(asked.rfind(c.asked, 0), 0u) << asked;
    EXPECT_EQ(sink.boxes.size(), *c.asked || c.link_report ? 1u : 0u) << boxes();
    if (c.link_report && !sink.boxes.empty()) {
      EXPECT_EQ(sink.boxes[0].caption, "General Failure");
    }
    // No stops the save; nothing asked, it goes on unless the link failed.
    EXPECT_EQ(go, !*c.asked && !c.link_report);
    if (*c.asked) {
      sink.answer = SHELL_IDYES;
      EXPECT_TRUE(DirUtil_ConfirmOverwrite(path, recorded));
    }
  }
}

// The version a server file's read and save record is its entry's size and
// time; a document's own save is the version it holds then, and the next
// save asks nothing. A change another program makes meanwhile is asked
// about, and No keeps both the file and the document's changes.
TEST_F(FileAccess, AProgramDocumentAsksBeforeItReplacesAServerFileChangedSinceItWasRead) {
  const std::string file = tree.file("progs/notes.txt");
  ProgDocHost host;
  CfgSettings config;
  ProgDocModel doc(&host, config);
  ASSERT_TRUE(doc.Open("localhost://progs/notes.txt", CfgFileMode_Auto)) << boxes();
  auto edit = [&doc](const char* typed) {
    {
      TextSuspend suspend(&doc.Text());
      doc.Text().FirstLine()->InsertNative(0, typed);
    }
    doc.Text().ClearUndo();
    doc.Text().SetModified(true);
  };
  edit("my ");
  ASSERT_TRUE(doc.Save("localhost://progs/notes.txt")) << boxes();
  EXPECT_TRUE(sink.boxes.empty()) << boxes();
  EXPECT_EQ(vtest::read_file(file), "my notes\n");

  vtest::write_file(file, "another program's notes\n");
  edit("all ");
  sink.answer = SHELL_IDNO;
  EXPECT_FALSE(doc.Save("localhost://progs/notes.txt"));
  ASSERT_EQ(sink.boxes.size(), 1u) << boxes();
  EXPECT_EQ(sink.boxes[0].text.rfind("The file \"localhost://progs/notes.txt\" has been changed since it was read", 0),
            0u)
      << boxes();
  EXPECT_EQ(vtest::read_file(file), "another program's notes\n");
  EXPECT_TRUE(doc.IsModified());
}

}  // namespace
