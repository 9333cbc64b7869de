// DOOR.ID as a reader takes it: fixed lines in a fixed order.
#include "formats/door_id.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

TEST(DoorId, NamesTheDoorTheHostAndTheCommandsInOrder) {
  EXPECT_EQ(DoorIdText("PCBoard-compatible"),
            "DOOR = Satchel\r\n"
            "VERSION = 1.0\r\n"
            "SYSTEM = PCBoard-compatible\r\n"
            "CONTROLNAME = SATCHEL\r\n"
            "CONTROLTYPE = ADD\r\n"
            "CONTROLTYPE = DROP\r\n"
            "CONTROLTYPE = RESET\r\n"
            "MIXEDCASE = YES\r\n");
}

}  // namespace
}  // namespace satchel
