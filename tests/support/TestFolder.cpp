/*
 * Gives the running googletest test a temporary folder of its own and clears it up when that test
 * ends. testFolder() makes the folder on the first request and stores it beside the test's
 * TestInfo pointer. A listener added during static initialisation compares that pointer at the end
 * of a test, then removes the folder or, after a failure, prints its path.
 */
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

struct Current {
  const ::testing::TestInfo* test = nullptr;
  std::filesystem::path folder;
};

Current& current() {
  static Current held;
  return held;
}

// Removes a passing test's folder; names a failing one's.
class FolderCleaner : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    Current& held = current();
    // A folder made outside a test has a null test pointer, so it fails this comparison and stays.
    if (held.test != &info || held.folder.empty()) return;
    if (info.result()->Failed()) {
      std::cout << "[  folder  ] kept " << held.folder.string() << "\n";
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(held.folder, ignored);
    }
    // A repeated run has the same TestInfo, so without this it would be handed the removed folder.
    held = {};
  }
};

const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FolderCleaner);
  return true;
}();

}  // namespace

std::filesystem::path testFolder() {
  (void)kListening;
  Current& held = current();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (held.test == test && !held.folder.empty()) return held.folder;
  std::string name = "dz-test";
  if (test) name = name + "-" + test->test_suite_name() + "." + test->name();
  // Parameterised tests carry slashes in their names.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::error_code error;
  auto base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  // mkdtemp gives a name nobody holds and makes it ours alone.
  std::string pattern = (base / (name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a test folder in " << base.string();
    return {};
  }
  held = {test, pattern};
  return held.folder;
}

}  // namespace testsupport
