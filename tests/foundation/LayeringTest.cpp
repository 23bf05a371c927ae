// The folders of the tree depend one way: the platform knows nothing of surveys, the solver nothing of
// views, views nothing of the utility operations built on them, and the host program reads the survey
// through its public surface and the platform, never through the panel or popup classes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  const char* folder;
  std::vector<std::string> mayNotInclude;
};

const Rule kRules[] = {
    {"platform", {"model/", "diagnose/", "popup/", "panels/", "host/", "backends/"}},
    {"platform/layout", {"platform/ui/", "platform/render/", "platform/utility/"}},
    {"platform/ui", {"platform/utility/", "platform/render/"}},
    {"platform/foundation", {"platform/ui/", "platform/utility/", "platform/render/"}},
    {"host", {"panels/", "popup/"}},
};

// "file:line: #include ..." for each include of a folder the rule keeps out.
std::vector<std::string> breaches(const fs::path& root, const Rule& rule) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / rule.folder)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string directive = "#include \"";
      if (line.rfind(directive, 0) != 0) continue;
      for (const auto& prefix : rule.mayNotInclude)
        if (line.compare(directive.size(), prefix.size(), prefix) == 0)
          found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(number) + ": " +
                          line);
    }
  }
  return found;
}

TEST(LayeringTest, FoldersIncludeOnlyWhatTheyMayDependOn) {
  const fs::path root = fs::path(DZ_TEST_SOURCE_DIR).parent_path();
  for (const auto& rule : kRules) {
    SCOPED_TRACE(rule.folder);
    ASSERT_TRUE(fs::is_directory(root / rule.folder));
    EXPECT_EQ(breaches(root, rule), std::vector<std::string>{});
  }
}

}  // namespace
