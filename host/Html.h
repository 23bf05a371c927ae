#pragma once
// Text written into the gallery's pages.

#include <string>
#include <string_view>

namespace host {

// Text as it may stand in an HTML element or a quoted attribute.
std::string escapeHtml(std::string_view text);

}  // namespace host
