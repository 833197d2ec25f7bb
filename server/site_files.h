#pragma once

#include <map>
#include <string_view>

namespace zuro::server {

// The teacher's gradebook page (server/site/), built into the program.
extern const std::map<std::string_view, std::string_view> kSiteFiles;

} // namespace zuro::server
