// Every system call of a whole-file write failed in turn: the old file stays
// as it was, no temporary file is left beside it, and the failure comes back
// to the caller with its reason.
#include "platform/filefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/support/testsupport.h"

namespace {

const char* const kOld = "old content\n";
const std::string kNew(70000, 'n');  // more than one write may take

// The names in a folder, without "." and "..".
std::vector<std::string> folder(const vtest::TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : vtest::files_with_suffix(dir.path(), ""))
    if (name != "." && name != "..") names.push_back(name);
  return names;
}

std::set<FileCall> kinds(const FileFaults& faults) {
  std::set<FileCall> seen;
  for (int i = 0; i < faults.Calls(); ++i) seen.insert(faults.CallAt(i));
  return seen;
}

TEST(FileFaults, CountsEveryCallAndFailsOnlyTheChosenOne) {
  vtest::TempDir dir;
  FileFaults plan(1, ENOSPC);
  int fd = ff_open(&plan, dir.file("f").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_EQ(ff_write(&plan, fd, "ab", 2), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(plan.Fired());
  EXPECT_EQ(ff_write(&plan, fd, "ab", 2), 2);
  // A failed close has released the descriptor all the same.
  FileFaults close_fails(0, EIO);
  EXPECT_EQ(ff_close(&close_fails, fd), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  ASSERT_EQ(plan.Calls(), 3);
  EXPECT_EQ(plan.CallAt(0), FILE_CALL_OPEN);
  EXPECT_EQ(plan.CallAt(2), FILE_CALL_WRITE);
  EXPECT_EQ(vtest::read_file(dir.file("f")), "ab");
  // Without a plan the calls go straight through.
  EXPECT_EQ(ff_rename(nullptr, dir.file("f").c_str(), dir.file("g").c_str()), 0);
  EXPECT_FALSE(FileFaults().Fired());
}

// One writer of the whole file "f" in a folder: 0 or -1 with errno set.
struct Writer {
  const char* name;
  bool existing;  // "f" holds kOld before the write
  std::function<int(const std::string& path, FileFaults* faults)> write;
};

TEST(FileFaults, EveryFailingCallOfAWriteLeavesTheOldFileAndNoTemporary) {
  const Writer writers[] = {
      {"save over a file", true,
       [](const std::string& path, FileFaults* faults) {
         return atomic_save_file(path.c_str(), kNew.data(), kNew.size(), 0666, nullptr, faults);
       }},
      {"save a new file", false,
       [](const std::string& path, FileFaults* faults) {
         return atomic_save_file(path.c_str(), kNew.data(), kNew.size(), 0666, nullptr, faults);
       }},
      {"write a file", true,
       [](const std::string& path, FileFaults* faults) {
         return atomic_write_file(path.c_str(), kNew.data(), kNew.size(), 0644, nullptr, faults);
       }},
      {"write in pieces", true,
       [](const std::string& path, FileFaults* faults) {
         AtomicFileWriter file(faults);
         if (file.Open(path.c_str(), 0644) != 0) return -1;
         if (file.Write(kNew.data(), 10) != 0) return -1;
         if (file.Write(kNew.data() + 10, kNew.size() - 10) != 0) return -1;
         return file.Commit();
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    FileFaults count;
    {
      vtest::TempDir dir;
      if (w.existing) vtest::write_file(dir.file("f"), kOld);
      ASSERT_EQ(w.write(dir.file("f"), &count), 0);
      EXPECT_TRUE(vtest::read_file(dir.file("f")) == kNew);
    }
    std::set<FileCall> seen = kinds(count);
    for (FileCall call :
         {FILE_CALL_OPEN, FILE_CALL_WRITE, FILE_CALL_FSYNC, FILE_CALL_CLOSE, FILE_CALL_RENAME, FILE_CALL_CHMOD})
      EXPECT_TRUE(seen.count(call)) << file_call_name(call);
    for (int i = 0; i < count.Calls(); ++i) {
      if (count.CallAt(i) == FILE_CALL_CHOWN) continue;  // see below
      SCOPED_TRACE(std::string("call ") + std::to_string(i) + ": " + file_call_name(count.CallAt(i)));
      vtest::TempDir dir;
      if (w.existing) vtest::write_file(dir.file("f"), kOld);
      FileFaults plan(i, ENOSPC);
      errno = 0;
      EXPECT_EQ(w.write(dir.file("f"), &plan), -1);
      EXPECT_EQ(errno, ENOSPC);
      EXPECT_TRUE(plan.Fired());
      if (w.existing) {
        EXPECT_TRUE(vtest::read_file(dir.file("f")) == kOld);
        EXPECT_EQ(folder(dir), std::vector<std::string>{"f"});
      } else {
        EXPECT_TRUE(folder(dir).empty());
      }
    }
  }
}

// A save over a file of another group gives the new file that group; where
// that fails (not a member) the file stays in ours and the save goes on.
TEST(FileFaults, AGroupThatCannotBeKeptDoesNotFailTheSave) {
  vtest::TempDir dir;
  vtest::write_file(dir.file("f"), kOld);
  FileFaults count;
  ASSERT_EQ(atomic_save_file(dir.file("f").c_str(), "x", 1, 0666, nullptr, &count), 0);
  for (int i = 0; i < count.Calls(); ++i) {
    if (count.CallAt(i) != FILE_CALL_CHOWN) continue;
    FileFaults plan(i, EPERM);
    EXPECT_EQ(atomic_save_file(dir.file("f").c_str(), "y", 1, 0666, nullptr, &plan), 0);
    EXPECT_EQ(vtest::read_file(dir.file("f")), "y");
    return;
  }
  FAIL() << "no chown in a save over an existing file";
}

const char* const kKey = "Software\\Orvantis\\QX Varnica\\General";

// The registry store's changes under every failing call: the change is
// refused with the reason, the hive file is as it was, only the lock file
// lies beside it, and a later read gives the stored value, not the refused
// one.
TEST(FileFaults, AStoreChangeThatCannotBeWrittenIsRefusedAndTheHiveKept) {
  struct Change {
    const char* name;
    std::function<bool(RegStore* store)> apply;
  } changes[] = {
      {"set a value", [](RegStore* s) { return reg_set_string(s, REG_HIVE_USER, kKey, "Name", "new") == REG_OK; }},
      {"delete a value", [](RegStore* s) { return reg_delete_value(s, REG_HIVE_USER, kKey, "Name") == REG_OK; }},
      {"delete a key", [](RegStore* s) { return reg_delete_key(s, REG_HIVE_USER, kKey) == REG_OK; }},
      {"write a profile entry",
       [](RegStore* s) {
         AppProfile profile;
         profile_init(&profile, s, "Orvantis\\QX Varnica", "P");
         return profile_write_int(&profile, "General", "Count", 7);
       }},
      {"a batch",
       [](RegStore* s) {
         bool ok = reg_begin(s, REG_HIVE_USER) == REG_OK;
         ok = reg_set_string(s, REG_HIVE_USER, kKey, "Name", "new") == REG_OK && ok;
         ok = reg_set_dword(s, REG_HIVE_USER, kKey, "Count", 3) == REG_OK && ok;
         return reg_end(s, REG_HIVE_USER) == REG_OK && ok;
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    vtest::TempDir dir;
    RegStore* store = reg_open_store(dir.path().c_str());
    ASSERT_EQ(reg_set_string(store, REG_HIVE_USER, kKey, "Name", "old"), REG_OK);
    const std::string hive = vtest::read_file(dir.file("user.reg"));
    const std::vector<std::string> files = folder(dir);
    FileFaults count;
    reg_set_faults(store, &count);
    ASSERT_TRUE(c.apply(store));
    reg_set_faults(store, nullptr);
    for (int i = 0; i < count.Calls(); ++i) {
      if (count.CallAt(i) == FILE_CALL_CHOWN) continue;
      SCOPED_TRACE(std::string("call ") + std::to_string(i) + ": " + file_call_name(count.CallAt(i)));
      vtest::write_file(dir.file("user.reg"), hive);
      FileFaults plan(i, ENOSPC);
      reg_set_faults(store, &plan);
      EXPECT_FALSE(c.apply(store));
      reg_set_faults(store, nullptr);
      EXPECT_TRUE(plan.Fired());
      EXPECT_NE(std::string(reg_last_error(store)).find(std::strerror(ENOSPC)), std::string::npos)
          << reg_last_error(store);
      EXPECT_EQ(vtest::read_file(dir.file("user.reg")), hive);
      EXPECT_EQ(folder(dir), files);
      std::string name;
      EXPECT_EQ(reg_get_string(store, REG_HIVE_USER, kKey, "Name", &name), REG_OK);
      EXPECT_EQ(name, "old");
    }
    reg_close_store(store);
  }
}

}  // namespace
