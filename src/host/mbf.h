// Microsoft Binary Format singles, as message bases and QWK indexes hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace satchel {

// Any length but 4, or a value outside 32 bits, gives 0.
std::int32_t MbfToLong(std::string_view bytes);
std::string LongToMbf(std::int32_t value);
// The same four bytes written at out.
void PutMbfAt(char* out, std::int32_t value);

}  // namespace satchel
