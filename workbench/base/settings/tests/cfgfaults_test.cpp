// Settings that cannot be written: every system call of the profile's save
// failed in turn leaves the stored profile as it was, no temporary file
// beside it, and a box that tells the user why.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/filefaults.h"
#include "settingstest.h"
#include "workbench/base/settings/config.h"
#include "workbench/base/tests/shelltest.h"

namespace {

class SettingsFaults : public SettingsTest {
 protected:
  // The names in the profile's folder, without "." and "..".
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const std::string& name : vtest::files_with_suffix(dir.path(), ""))
      if (name != "." && name != "..") names.push_back(name);
    return names;
  }
  // Saves the general record with a new time-out.
  static void save(int timeout) {
    CfgGeneral general;
    general.Load();
    general.AutoSaveTimeout = timeout;
    general.modified = 1;
    general.Save();
  }
  static int stored_timeout() {
    CfgGeneral general;
    general.Load();
    return general.AutoSaveTimeout;
  }
};

TEST_F(SettingsFaults, EveryFailingCallOfASaveKeepsTheProfileAndTellsTheUser) {
  RecordingSink sink;
  save(5);
  const std::string hive = vtest::read_file(dir.file("user.reg"));
  const std::vector<std::string> files = folder();
  FileFaults count;
  reg_set_faults(store(), &count);
  save(7);
  reg_set_faults(store(), nullptr);
  ASSERT_EQ(stored_timeout(), 7);
  ASSERT_GT(count.Calls(), 0);
  ASSERT_TRUE(sink.boxes.empty());
  for (int i = 0; i < count.Calls(); ++i) {
    if (count.CallAt(i) == FILE_CALL_CHOWN) continue;  // the file stays in our group
    SCOPED_TRACE(std::string("call ") + std::to_string(i) + ": " + file_call_name(count.CallAt(i)));
    vtest::write_file(dir.file("user.reg"), hive);
    sink.boxes.clear();
    FileFaults plan(i, ENOSPC);
    reg_set_faults(store(), &plan);
    save(9);
    reg_set_faults(store(), nullptr);
    EXPECT_TRUE(plan.Fired());
    EXPECT_EQ(vtest::read_file(dir.file("user.reg")), hive);
    EXPECT_EQ(folder(), files);
    EXPECT_EQ(stored_timeout(), 5);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.find(std::strerror(ENOSPC)), std::string::npos) << sink.boxes[0].text;
    // A save that works again ends the failure; the next one is told anew.
    save(5);
    EXPECT_EQ(sink.boxes.size(), 1u);
  }
}

}  // namespace
