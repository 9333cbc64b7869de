// libFuzzer entry for the conference data target.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  satchel::fuzz::FuzzConferenceData({reinterpret_cast<const char*>(data), size});
  return 0;
}
