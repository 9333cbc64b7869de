// Whole files read in tests: a missing file reads as empty, which a test
// then reports as a plain mismatch.
#pragma once

#include <string>

#include "mkbbs/sim_files.h"

namespace satchel::testing {

inline std::string ReadFile(const std::string& path) { return hostsim::ReadBytes(path).value_or(""); }

}  // namespace satchel::testing
