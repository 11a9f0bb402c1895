// Saves under the one rule: a new file gets its mode less the umask, an
// existing one keeps its mode, a symbolic link stays a link while its
// target is replaced; only a regular file or a new name is written, never a
// FIFO or a folder, and a name of any allowed length can be saved.
#include "platform/atomicfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/filefaults.h"
#include "tests/support/testsupport.h"

namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : vtest::files_with_suffix(folder, ""))
    if (n != "." && n != "..") names.push_back(n);
  return names;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
  ~UmaskScope() { umask(old_); }

 private:
  mode_t old_;
};

TEST(AtomicSave, NewFilesHonourTheUmaskAndOldOnesKeepTheirMode) {
  struct Case {
    mode_t mask, requested;
    int existing;  // -1: no file yet
    mode_t expected;
  } cases[] = {
      {022, 0666, -1, 0644},   {077, 0666, -1, 0600},   {002, 0600, -1, 0600},
      {022, 0666, 0640, 0640}, {077, 0600, 0664, 0664},
  };
  for (const Case& c : cases) {
    vtest::TempDir dir;
    std::string path = dir.file("f");
    if (c.existing >= 0) {
      vtest::write_file(path, "old");
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    UmaskScope scope(c.mask);
    ASSERT_EQ(atomic_save_file(path.c_str(), "new", 3, c.requested), 0);
    EXPECT_EQ(mode_of(path), c.expected) << std::oct << c.mask << " " << c.requested << " " << c.existing;
    EXPECT_EQ(vtest::read_file(path), "new");
  }
}

TEST(AtomicSave, ALinkStaysALinkAndItsTargetIsReplaced) {
  vtest::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
  vtest::write_file(dir.file("real/f"), "old");
  ASSERT_EQ(chmod(dir.file("real/f").c_str(), 0604), 0);
  ASSERT_EQ(symlink("real/f", dir.file("hop").c_str()), 0);
  ASSERT_EQ(symlink("hop", dir.file("link").c_str()), 0);
  ASSERT_EQ(atomic_save_file(dir.file("link").c_str(), "new", 3, 0600), 0);
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(vtest::read_file(dir.file("real/f")), "new");
  EXPECT_EQ(mode_of(dir.file("real/f")), 0604u);
  // A dangling link gets its target made.
  ASSERT_EQ(symlink("made", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(atomic_save_file(dir.file("dangling").c_str(), "x", 1, 0600), 0);
  EXPECT_EQ(vtest::read_file(dir.file("made")), "x");
}

// The system's rule for a link in a shared sticky folder (as /tmp): the
// user follows it only when it is the user's own or the folder owner's.
TEST(AtomicSave, LinkRuleOfSharedStickyFolders) {
  const uid_t user = 500, other = 1000, root = 0;
  struct Case {
    mode_t folder;
    uid_t folder_owner, link_owner;
    bool followed;
  } cases[] = {
      {01777, root, other, false},  // another user's link in /tmp
      {01777, root, user, true},    // the user's own
      {01777, root, root, true},    // the folder owner's
      {01777, other, other, true},  // the folder owner's, not root
      {01773, root, other, false},  // others may write but not list: still shared
      {01770, root, other, true},   // not writable by all
      {00777, root, other, true},   // not sticky
  };
  for (const Case& c : cases) {
    EXPECT_EQ(atomic_link_followable(c.folder, c.folder_owner, c.link_owner, user), c.followed)
        << std::oct << c.folder << std::dec << " " << c.folder_owner << " " << c.link_owner;
  }
}

// A folder of the test made shared and sticky, with a victim's file beside it.
class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(shared_.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(dir_.file("victim").c_str(), 0700), 0);
    vtest::write_file(secret_, "secret");
    ASSERT_EQ(chmod(secret_.c_str(), 0600), 0);
  }
  // The victim's file is whole and the shared folder holds only `names`.
  void ExpectUntouched(const std::vector<std::string>& names) {
    EXPECT_EQ(vtest::read_file(secret_), "secret");
    EXPECT_EQ(names_in(shared_), names);
    EXPECT_EQ(names_in(dir_.file("victim")), std::vector<std::string>{"secret"});
  }
  vtest::TempDir dir_;
  std::string shared_ = dir_.file("shared");
  std::string secret_ = dir_.file("victim/secret");
};

// Another user's link there is not followed, at any hop, and no link there
// makes the file it names: the save fails with EACCES and writes nothing.
// The fault plan's link owner stands in for the other user.
TEST_F(SharedFolder, AnotherUsersLinkIsNotFollowed) {
  const std::string planted = shared_ + "/all.exp";
  ASSERT_EQ(symlink(secret_.c_str(), planted.c_str()), 0);
  FileFaults other;
  other.SetLinkOwner(geteuid() + 1);
  int step = ATOMIC_WRITE_OK;
  errno = 0;
  EXPECT_EQ(atomic_save_file(planted.c_str(), "export", 6, 0666, &step, &other), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(step, ATOMIC_WRITE_CREATE);
  AtomicTarget target;
  EXPECT_EQ(atomic_resolve_target(planted.c_str(), 0666, &target, &other), -1);

  // A link of our own reaching it through a private folder is refused too.
  ASSERT_EQ(symlink(planted.c_str(), dir_.file("mine").c_str()), 0);
  EXPECT_EQ(atomic_save_file(dir_.file("mine").c_str(), "export", 6, 0666, nullptr, &other), -1);
  EXPECT_EQ(errno, EACCES);
  ExpectUntouched({"all.exp"});

  // The user's own link there is followed to a file that exists.
  ASSERT_EQ(atomic_save_file(planted.c_str(), "export", 6, 0666), 0);
  EXPECT_EQ(vtest::read_file(secret_), "export");
}

TEST_F(SharedFolder, ADanglingLinkNeverMakesItsTarget) {
  const std::string planted = shared_ + "/new.exp";
  ASSERT_EQ(symlink(dir_.file("victim/made").c_str(), planted.c_str()), 0);
  errno = 0;
  EXPECT_EQ(atomic_save_file(planted.c_str(), "export", 6, 0666), -1);
  EXPECT_EQ(errno, EACCES);
  ExpectUntouched({"new.exp"});
}

// The same with a link that really belongs to another user.
TEST_F(SharedFolder, ALinkOfAnotherUidIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a link away";
  const std::string planted = shared_ + "/all.exp";
  ASSERT_EQ(symlink(secret_.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), 4321, 4321), 0);
  errno = 0;
  EXPECT_EQ(atomic_save_file(planted.c_str(), "export", 6, 0666), -1);
  EXPECT_EQ(errno, EACCES);
  ExpectUntouched({"all.exp"});
}

// Every way a file is written, each given the path to write.
struct PathWriter {
  const char* name;
  std::function<int(const std::string& path)> write;
};

int write_in_pieces(const std::string& path) {
  AtomicFileWriter file;
  if (file.Open(path.c_str(), 0644) != 0 || file.Write("new", 3) != 0) return -1;
  return file.Commit();
}

int write_resolved(const std::string& path) {
  AtomicTarget target;
  if (atomic_resolve_target(path.c_str(), 0666, &target) != 0) return -1;
  AtomicFileWriter file;
  if (file.Open(target) != 0 || file.Write("new", 3) != 0) return -1;
  return file.Commit();
}

int write_in_place(const std::string& path) {
  AtomicTarget target;
  if (atomic_resolve_target(path.c_str(), 0666, &target) != 0) return -1;
  const int fd = atomic_open_in_place(target, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return -1;
  const bool written = write(fd, "new", 3) == 3;
  close(fd);
  return written ? 0 : -1;
}

int write_log(const std::string& path) {
  const int fd = atomic_open_log(path.c_str(), O_WRONLY | O_APPEND, 0666);
  if (fd < 0) return -1;
  const bool written = write(fd, "new", 3) == 3;
  close(fd);
  return written ? 0 : -1;
}

const PathWriter kPathWriters[] = {
    {"save", [](const std::string& p) { return atomic_save_file(p.c_str(), "new", 3, 0666); }},
    {"write", [](const std::string& p) { return atomic_write_file(p.c_str(), "new", 3, 0644); }},
    {"pieces", write_in_pieces},
    {"resolved pieces", write_resolved},
    {"in place", write_in_place},
    {"log", write_log},
    {"first private copy", [](const std::string& p) { return atomic_write_private_copy(p.c_str(), "new", 3, false); }},
    {"next private copy", [](const std::string& p) { return atomic_write_private_copy(p.c_str(), "new", 3, true); }},
};

// A link another user left in the shared folder as a folder of the path
// (the kernel's own rule for such links may be off): no writer follows it,
// whether the path names it directly or through a link of the user's own,
// and nothing appears in or changes in the folder it names.
TEST_F(SharedFolder, NoWriterFollowsAFolderLinkOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a link away";
  const std::string planted = shared_ + "/sub";
  ASSERT_EQ(symlink(dir_.file("victim").c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), 4321, 4321), 0);
  ASSERT_EQ(symlink((shared_ + "/sub/deeper/..").c_str(), dir_.file("mine").c_str()), 0);
  ASSERT_EQ(mkdir(dir_.file("victim/deeper").c_str(), 0700), 0);
  for (const PathWriter& w : kPathWriters) {
    for (const std::string& path : {planted + "/secret", planted + "/made", dir_.file("mine/secret")}) {
      SCOPED_TRACE(std::string(w.name) + " " + path);
      errno = 0;
      EXPECT_EQ(w.write(path), -1);
      EXPECT_EQ(errno, EACCES);
    }
  }
  ASSERT_EQ(rmdir(dir_.file("victim/deeper").c_str()), 0);
  ExpectUntouched({"sub"});
  // The user's own link there is followed.
  ASSERT_EQ(lchown(planted.c_str(), geteuid(), getegid()), 0);
  ASSERT_EQ(atomic_save_file((planted + "/secret").c_str(), "mine", 4, 0600), 0);
  EXPECT_EQ(vtest::read_file(secret_), "mine");
}

// What another user left under the output's name in the shared folder: a
// file (which would stay theirs, readable and writable by them, holding
// the output), a FIFO (whose reader would get the output) or a device. No writer
// writes to it or replaces it: refused with EACCES (a first private copy,
// made new only, with EEXIST), and it stays as it was. A FIFO of the
// user's own there is not written through either; renamed over, it goes.
TEST_F(SharedFolder, AnotherUsersFileOrFifoThereIsNotWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file away";
  const std::string file = shared_ + "/out.c", fifo = shared_ + "/out.fifo", own = shared_ + "/own.fifo";
  const std::string device = shared_ + "/out.dev";  // the system's null device, made anew
  struct stat st {};
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(lchown(device.c_str(), 4321, 4321), 0);
  for (const PathWriter& w : kPathWriters) {
    SCOPED_TRACE(w.name);
    vtest::write_file(file, "planted");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chown(file.c_str(), 4321, 4321), 0);
    if (lstat(fifo.c_str(), &st) != 0) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    }
    ASSERT_EQ(chown(fifo.c_str(), 4321, 4321), 0);
    const bool made_new = std::string(w.name) == "first private copy";
    for (const std::string& path : {file, fifo, device}) {
      errno = 0;
      EXPECT_EQ(w.write(path), -1) << path;
      EXPECT_EQ(errno, made_new ? EEXIST : EACCES) << path;
    }
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(vtest::read_file(file), "planted");
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Only a writer that renames over the name may replace the user's own
    // FIFO; none opens it.
    if (lstat(own.c_str(), &st) != 0) {
      ASSERT_EQ(mkfifo(own.c_str(), 0600), 0);
    }
    const int rc = w.write(own);
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    if (rc == 0) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(vtest::read_file(own), "new");
      ASSERT_EQ(unlink(own.c_str()), 0);
    } else {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
  }
  EXPECT_EQ(names_in(shared_).size(), 3u + (vtest::file_exists(own) ? 1u : 0u));
}

// The temporary file is named in the target's folder, opened: a file whose
// path is as long as the system allows is written like any other, by every
// writer, and nothing is left beside it.
TEST(AtomicSave, PathsUpToTheSystemLimitAreWritten) {
  vtest::TempDir dir;
  std::string folder = dir.path();
  const std::string part(200, 'd');
  while (folder.size() + 1 + part.size() + 1 + 40 < PATH_MAX) {
    folder += "/" + part;
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << std::strerror(errno);
  }
  for (size_t length : {size_t{4086}, size_t{4090}, size_t{PATH_MAX - 1}}) {
    const std::string path = folder + "/" + std::string(length - folder.size() - 1, 'n');
    ASSERT_EQ(path.size(), length);
    for (const PathWriter& w : kPathWriters) {
      SCOPED_TRACE(std::string(w.name) + " " + std::to_string(length));
      ASSERT_EQ(w.write(path), 0) << std::strerror(errno);
      EXPECT_EQ(vtest::read_file(path), "new");
      EXPECT_EQ(names_in(folder).size(), 1u);
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
  }
}

// A FIFO with no reader would block an open for writing for ever, and
// renaming over a folder can only fail: neither is opened, each is refused
// at the first step with its own reason, and nothing is left behind.
TEST(AtomicSave, OnlyARegularFileOrANewNameIsWritten) {
  vtest::TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("pipe", dir.file("to-pipe").c_str()), 0);
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"pipe", ENODEV}, {"to-pipe", ENODEV}, {"folder", EISDIR}};
  for (const Case& c : cases) {
    int step = ATOMIC_WRITE_OK;
    errno = 0;
    EXPECT_EQ(atomic_save_file(dir.file(c.name).c_str(), "bytes", 5, 0600, &step), -1) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    EXPECT_EQ(step, ATOMIC_WRITE_CREATE) << c.name;
  }
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "pipe", "to-pipe"}));
}

// The temporary file beside the target must fit the limit on one name
// however long the target's own name is.
TEST(AtomicSave, NamesUpToTheLimitAreSaved) {
  vtest::TempDir dir;
  for (size_t length : {size_t{1}, size_t{245}, size_t{246}, size_t{NAME_MAX}}) {
    std::string path = dir.file(std::string(length, 'n'));
    ASSERT_EQ(atomic_save_file(path.c_str(), "text", 4, 0600), 0) << length << ": " << std::strerror(errno);
    EXPECT_EQ(vtest::read_file(path), "text") << length;
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// A privileged process saving another user's file gives the new file that
// user and group, not its own.
TEST(AtomicSave, AnotherUsersFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file away";
  vtest::TempDir dir;
  std::string path = dir.file("theirs");
  vtest::write_file(path, "old");
  ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
  ASSERT_EQ(atomic_save_file(path.c_str(), "new", 3, 0600), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(vtest::read_file(path), "new");
}

// Written in pieces, the file replaces the old one only at Commit(); a writer
// dropped before it, or one whose write failed, leaves the old file and no
// temporary file behind.
TEST(AtomicFileWriter, PiecesReplaceTheFileOnlyAtCommit) {
  vtest::TempDir dir;
  const std::string path = dir.file("f");
  vtest::write_file(path, "old");
  auto only_f = [&] {
    std::vector<std::string> names;
    for (const std::string& n : vtest::files_with_suffix(dir.path(), ""))
      if (n != "." && n != "..") names.push_back(n);
    EXPECT_EQ(names, std::vector<std::string>{"f"});
  };
  {
    AtomicFileWriter w;
    ASSERT_EQ(w.Open(path.c_str(), 0644), 0);
    ASSERT_EQ(w.Write("ne", 2), 0);
    ASSERT_EQ(w.Write("w", 1), 0);
    EXPECT_EQ(vtest::read_file(path), "old");
    ASSERT_EQ(w.Commit(), 0);
  }
  EXPECT_EQ(vtest::read_file(path), "new");
  only_f();
  {
    AtomicFileWriter w;
    ASSERT_EQ(w.Open(path.c_str(), 0644), 0);
    ASSERT_EQ(w.Write("dropped", 7), 0);
  }
  EXPECT_EQ(vtest::read_file(path), "new");
  only_f();

  AtomicFileWriter missing;
  EXPECT_EQ(missing.Open(dir.file("no/such/f").c_str(), 0644), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(missing.Write("x", 1), -1);
  EXPECT_EQ(missing.Commit(), -1);
  only_f();
}

}  // namespace

namespace {

// A private copy is the user's alone and never written through a link: the
// first one is made new (a file or a link planted under its name makes it
// fail, and the planted link's target stays as it was); a later one
// replaces the copy whole, replacing a link instead of following it.
TEST(AtomicPrivateCopy, IsMadeNewWithMode0600AndNeverFollowsALink) {
  vtest::TempDir dir;
  UmaskScope open_mask(0);
  const std::string copy = dir.file("Prog1.9F3A.AutoSave");
  ASSERT_EQ(atomic_write_private_copy(copy.c_str(), "one", 3, false), 0);
  EXPECT_EQ(mode_of(copy), 0600u);
  EXPECT_EQ(vtest::read_file(copy), "one");
  ASSERT_EQ(atomic_write_private_copy(copy.c_str(), "two", 3, true), 0);
  EXPECT_EQ(mode_of(copy), 0600u);
  EXPECT_EQ(vtest::read_file(copy), "two");

  vtest::write_file(dir.file("victim"), "theirs");
  const std::string planted = dir.file("Prog2.77.AutoSave");
  ASSERT_EQ(symlink(dir.file("victim").c_str(), planted.c_str()), 0);
  errno = 0;
  EXPECT_EQ(atomic_write_private_copy(planted.c_str(), "mine", 4, false), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(vtest::read_file(dir.file("victim")), "theirs");
  ASSERT_EQ(atomic_write_private_copy(planted.c_str(), "mine", 4, true), 0);
  EXPECT_EQ(vtest::read_file(dir.file("victim")), "theirs");
  struct stat st {};
  ASSERT_EQ(lstat(planted.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"Prog1.9F3A.AutoSave", "Prog2.77.AutoSave", "victim"}));
}

}  // namespace
