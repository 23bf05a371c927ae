#pragma once
// The public functions the installed headers declare, read from the headers themselves: each member
// function of a class or struct in its public part and each function at namespace scope, by name
// ("UIView::setFrame", "Class::~Class", "activate"); overloads share their name. Enough of C++ for
// headers as clang-format leaves them: comments, strings, templates, inline bodies and initialisers.

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace testsupport {

// Every entry of the headers under `root`, with the header (relative to `root`) that declares it.
std::map<std::string, std::set<std::string>> publicHeaderEntries(const std::filesystem::path& root);

}  // namespace testsupport
