#pragma once
// Each test's own folder, so that no two tests, and no two runs of the suite, ever write the same file.

#include <filesystem>

namespace testsupport {

// The running test's folder, made fresh under the system's temporary folder (TMPDIR) the first time the
// test asks for it. It is removed when the test passes and kept, with its path in the output, when it
// fails, for the pictures and files that show why.
std::filesystem::path testFolder();

}  // namespace testsupport
