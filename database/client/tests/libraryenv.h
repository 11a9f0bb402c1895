// Every test program of the client library works in one library context,
// installed before its first test and released after its last, as a tool's
// `main` makes one.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "database/client/library.h"

namespace dbtest {

class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { scope_ = std::make_unique<IdbLibraryScope>(); }
  void TearDown() override { scope_.reset(); }

 private:
  std::unique_ptr<IdbLibraryScope> scope_;
};

inline ::testing::Environment* const kLibraryEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace dbtest
