// profile export and profile import (verb_share.cpp), reached through the
// profile verb.
#pragma once

#include <string>
#include <vector>

#include "kdxctl.h"

namespace kdx::ctl {

// profile export [--share] [--config PATH] [--macros PATH] N FILE
int RunProfileExport(const std::vector<std::string>& args, Io io);
// profile import [--yes] [--config PATH] [--macros PATH] FILE N
int RunProfileImport(const std::vector<std::string>& args, Io io);

}  // namespace kdx::ctl
