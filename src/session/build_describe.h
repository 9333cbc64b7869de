// Which source the program was built from: `git describe` of the tree at
// build time, written by the build into a generated file.
#pragma once

namespace satchel {

const char* BuildDescribe();

}  // namespace satchel
