// Trimming a fixed-width field: the word-at-a-time pass against a plain one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/bytes.h"

namespace satchel {
namespace {

std::string_view TrimmedOneAtATime(std::string_view field) {
  std::size_t n = field.size();
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return field.substr(0, n);
}

// Every kept length and every blank tail up to 70 bytes, the tail of spaces,
// of NULs or of both; the last kept byte is one that differs from a blank in
// a single bit, or a CP437 byte with the space bit set.
TEST(TrimmedView, KeepsExactlyWhatTheTrailingBlanksLeave) {
  const char lasts[] = {'x', '!', '\x01', '\x21', '\xA0', '\x30', '\xE3'};
  for (std::size_t kept = 0; kept <= 40; ++kept) {
    for (std::size_t tail = 0; tail <= 70; ++tail) {
      for (int kind = 0; kind < 3; ++kind) {
        for (char last : lasts) {
          std::string field;
          for (std::size_t i = 0; i + 1 < kept; ++i) field += i % 3 == 0 ? ' ' : static_cast<char>('a' + i % 26);
          if (kept > 0) field += last;
          for (std::size_t i = 0; i < tail; ++i) field += kind == 0 || (kind == 2 && i % 2 == 0) ? ' ' : '\0';
          // A view into the middle of a larger text must not look past its end.
          const std::string around = field + "XYZ";
          const std::string_view view = std::string_view(around).substr(0, field.size());
          ASSERT_EQ(TrimmedView(view), TrimmedOneAtATime(view))
              << "kept " << kept << ", tail " << tail << ", kind " << kind << ", last " << int(last);
          ASSERT_EQ(TrimmedView(view).data(), view.data());
        }
      }
    }
  }
}

}  // namespace
}  // namespace satchel
