// The files a run has read are kept by device and inode, so that no output
// name is proposed over one. A test's scratch files are removed at its end
// and their inodes handed to the next test's files, which would then pass
// for files read: every test starts with none read.
#include <gtest/gtest.h>

#include "services/services_kept.h"

namespace {

class FilesReadReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    vso_services_kept().files_read.clear();
    vso_services_kept().series_members.clear();
  }
};

// The listeners own what is appended to them.
const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FilesReadReset);
  return true;
}();

}  // namespace
