// TOREADER.EXT: one line per conference of the packet.
#include "formats/toreader_ext.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

TEST(ToReaderExt, SelectedConferencesCarryAAndTheOthersNoSubscriptionFlag) {
  struct Case {
    std::vector<ReaderArea> areas;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{{0, true}}, "AREA 0 a\r\n"},
      {{{0, true}, {1, false}, {3, true}, {513, false}}, "AREA 0 a\r\nAREA 1\r\nAREA 3 a\r\nAREA 513\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToReaderText(c.areas), c.text);
}

}  // namespace
}  // namespace satchel
