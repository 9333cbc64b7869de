// The protocol list file: a count, then three lines per protocol.
#include "formats/protocol_list.h"

#include <cctype>

#include "platform/files.h"

namespace satchel {

namespace {

// The next line without its line end; false when the text is used up.
bool NextLine(std::string_view text, std::size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  // A last line without a line feed still counts. It ends at the end of the text, and pos then
  // lands one past the end, which the check at the top of the next call turns into false.
  if (end == std::string_view::npos) end = text.size();
  std::string_view raw = text.substr(pos, end - pos);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  line.assign(raw);
  pos = end + 1;
  return true;
}

// The first input item: leading blanks skipped, ends at a comma (which it
// consumes) or at the line end (consumed with it).
int ReadCount(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::size_t end = pos;
  while (end < text.size() && text[end] != ',' && text[end] != '\r' && text[end] != '\n') ++end;
  std::string_view item = text.substr(pos, end - pos);
  // A count ended by a comma leaves the rest of its line to be read as the first descriptor: after
  // "2,Z" the next line read is "Z". Otherwise one CR, one LF or the pair goes with the count.
  if (end < text.size() && text[end] == ',') {
    pos = end + 1;
  } else {
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    pos = end;
  }
  long value = 0;
  bool negative = false;
  std::size_t i = 0;
  if (i < item.size() && (item[i] == '-' || item[i] == '+')) negative = item[i++] == '-';
  for (; i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])); ++i) {
    value = value * 10 + (item[i] - '0');
    // Stopping here keeps a long run of digits from overflowing. The value can reach 10009 at
    // most, which fits an int and is cut to the table size by the caller.
    if (value > 1000) break;
  }
  return negative ? 0 : static_cast<int>(value);
}

}  // namespace

std::vector<Protocol> ParseProtocolList(std::string_view text) {
  // Entry 0 is made first so that a choice counted from 1 is also the index into the vector.
  std::vector<Protocol> list(1);
  std::size_t pos = 0;
  int count = ReadCount(text, pos);
  if (count > kMaxProtocols) count = kMaxProtocols;  // the table holds 26
  std::string line;
  for (int i = 0; i < count; ++i) {
    // The count is only an upper limit: a file that ends early gives a shorter list.
    if (!NextLine(text, pos, line)) break;
    Protocol p;
    // The descriptor is read by position: "z1,Zmodem" gives letter "Z", kind 1 and name "Zmodem".
    // The character at index 2 is skipped whatever it is, and a short line leaves the later fields
    // at their defaults.
    if (!line.empty()) p.letter = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(line[0]))));
    if (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))) p.kind = line[1] - '0';
    if (line.size() > 3) p.name = line.substr(3, kProtocolNameWidth);
    // Missing command lines leave send and receive empty, and the entry is still added.
    if (NextLine(text, pos, line)) p.send = line.substr(0, kProtocolCommandWidth);
    if (NextLine(text, pos, line)) p.receive = line.substr(0, kProtocolCommandWidth);
    list.push_back(std::move(p));
  }
  return list;
}

std::optional<std::vector<Protocol>> ReadProtocolList(const std::string& path) {
  const auto text = platform::ReadWholeFile(path);
  if (!text) return std::nullopt;
  return ParseProtocolList(*text);
}

const Protocol* ProtocolAt(const std::vector<Protocol>& list, int choice) {
  if (choice < 1 || static_cast<std::size_t>(choice) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(choice)];
}

int FindProtocol(const std::vector<Protocol>& list, std::string_view letter) {
  if (letter.empty()) return 0;
  // Starts after the empty entry, so 0 can mean no match. The comparison is exact and the stored
  // letters are upper case, so a lower-case letter finds nothing; of duplicates the first wins.
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i].letter == letter) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace satchel
