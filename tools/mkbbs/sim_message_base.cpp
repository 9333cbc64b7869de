// Message base writer and reader of the host imitation.
#include "mkbbs/sim_message_base.h"

#include <cmath>
#include <stdexcept>

#include "mkbbs/sim_files.h"

namespace satchel::hostsim {

namespace {
// Writes a message base as a message file plus an index, and reads such a pair back for checking.
// The message file is a run of 128-byte blocks: one base header, then for each message a header
// block and its space-padded text blocks. The index holds one 4-byte MBF number per message number
// from low to high, giving the block where that message starts, or 0 for none. Writer and reader
// share the MBF conversions and the same field offsets, so a layout change must be made in both.
constexpr std::size_t kBlock = 128;
}

// MBF marks zero by an exponent byte of 0, hence the separate case. As an example, 10 is 0.625 *
// 2^4, so m is A00000 hex and the bytes are 00 00 20 84.
Bytes SimMbf(std::int32_t value) {
  if (value == 0) return Bytes(4, '\0');
  // frexp gives value = f * 2^e with 0.5 <= |f| < 1, the MBF mantissa form.
  int e = 0;
  // Converting to double before fabs keeps the most negative 32-bit value from overflowing.
  double f = std::frexp(std::fabs(static_cast<double>(value)), &e);
  // Values up to 2^24 survive exactly; 16777217 becomes 16777216.
  auto m = static_cast<std::uint32_t>(std::ldexp(f, 24));  // 24 significant bits, truncated
  Bytes out(4, '\0');
  out[0] = static_cast<char>(m & 0xFF);
  out[1] = static_cast<char>((m >> 8) & 0xFF);
  // The mantissa's top bit is always 1, so it is not stored and the sign takes its place.
  out[2] = static_cast<char>(((m >> 16) & 0x7F) | (value < 0 ? 0x80 : 0));
  out[3] = static_cast<char>(e + 128);
  return out;
}

std::int32_t SimMbfValue(std::string_view b) {
  if (b.size() != 4 || static_cast<unsigned char>(b[3]) == 0) return 0;
  // Puts the implied top bit back. For 00 00 20 84, m is 10485760, and scaling by 2^(132 - 152)
  // gives 10.
  double m = static_cast<unsigned char>(b[0]) + 256.0 * static_cast<unsigned char>(b[1]) +
             65536.0 * ((static_cast<unsigned char>(b[2]) & 0x7F) | 0x80);
  double v = std::ldexp(m, static_cast<unsigned char>(b[3]) - 128 - 24);
  // A magnitude of 2^31 or more does not fit the result type, and converting it would be
  // undefined.
  if (v >= 2147483648.0) return 0;
  auto whole = static_cast<std::int32_t>(v);
  return (static_cast<unsigned char>(b[2]) & 0x80) ? -whole : whole;
}

Bytes QwkText(const std::vector<std::string>& lines) {
  Bytes out;
  for (const auto& l : lines) {
    out += l;
    out += '\xE3';
  }
  return out;
}

// Naming the vector type selects the other overload; passing the list on as it is would call this
// function again.
Bytes QwkText(std::initializer_list<std::string> lines) { return QwkText(std::vector<std::string>(lines)); }

// Negative counters are derived from the messages, while other values are written as given, so a
// base can carry counters that disagree with its contents. The defaults rely on ascending message
// numbers.
void WriteMessageBase(const std::string& native_path, const SimBase& base) {
  std::int32_t low = base.LowMessage;
  if (low < 0) low = base.Messages.empty() ? 1 : base.Messages.front().Number;
  std::int32_t high = base.HighMessage;
  if (high < 0) high = base.Messages.empty() ? 0 : base.Messages.back().Number;
  std::int32_t active = base.ActiveMessages;
  if (active < 0) {
    active = 0;
    for (const auto& m : base.Messages) active += m.Removed ? 0 : 1;
  }

  Bytes file(kBlock, ' ');
  file.replace(0, 4, SimMbf(high));
  file.replace(4, 4, SimMbf(low));
  file.replace(8, 4, SimMbf(active));
  Bytes fourth = base.FourthCounter;
  // Forcing the exact width matters because replace with a longer or shorter string would change
  // the block's length and shift what follows.
  fourth.resize(4, '\0');
  file.replace(12, 4, fourth);
  Bytes lock = base.LockField;
  lock.resize(6, ' ');
  file.replace(16, 6, lock);

  // Low 1 and high 0, the empty base, give no records. A negative count is clamped before it
  // becomes an unsigned size.
  std::int32_t records = high - low + 1;
  if (records < 0) records = 0;
  Bytes index(static_cast<std::size_t>(records) * 4, '\0');

  for (const auto& m : base.Messages) {
    // Rounds up: 0 bytes need 0 blocks, 128 need 1, 129 need 2.
    std::size_t text_blocks = (m.Text.size() + kBlock - 1) / kBlock;
    // An explicit count changes just the header byte; the text written still follows its real
    // length.
    int blocks = m.Blocks >= 0 ? m.Blocks : static_cast<int>(text_blocks + 1);
    // The count, header block included, is stored in one byte. Both files are written at the very
    // end, so this throw leaves them untouched.
    if (text_blocks + 1 > 255) throw std::invalid_argument("message of more than 255 blocks");
    // Block numbers start at 1, so the first message is at block 2. This holds while the file's
    // size stays a multiple of 128.
    auto block_no = static_cast<std::int32_t>(file.size() / kBlock + 1);

    Bytes h(kBlock, ' ');
    h[0] = m.Status;
    h.replace(1, 4, SimMbf(m.Number));
    h.replace(5, 4, SimMbf(m.Reference > 0 ? m.Reference : 0));
    h[9] = static_cast<char>(blocks & 0xFF);
    PutField(h, 10, m.Date, 8);
    PutField(h, 18, m.Time, 5);
    PutField(h, 23, m.To, 25);
    PutField(h, 58, m.From, 25);
    PutField(h, 83, m.Subject, 25);
    // Set for removed messages as well; removal shows in the index alone.
    h[120] = '\xE1';
    h[121] = m.Echo ? 'E' : ' ';
    file += h;
    Bytes text = m.Text;
    text.resize(text_blocks * kBlock, ' ');
    file += text;

    // With low 100, message 103 is record 4, at byte 12. A number outside the range stays in the
    // message file without an index record, and a repeated number overwrites the earlier one.
    std::int32_t record = m.Number - low + 1;
    if (record >= 1 && record <= records)
      index.replace(static_cast<std::size_t>(record - 1) * 4, 4, m.Removed ? Bytes(4, '\0') : SimMbf(block_no));
  }
  WriteBytes(native_path, file);
  WriteBytes(native_path + ".NDX", index);
}

// Works from the index, so messages without a usable record are not reported. A file that yields
// no contents counts as empty and leaves the counters at 0.
ReadBackBase ReadMessageBaseBack(const std::string& native_path) {
  ReadBackBase out;
  Bytes file = ReadBytes(native_path).value_or("");
  Bytes index = ReadBytes(native_path + ".NDX").value_or("");
  out.HeaderBlock = file.substr(0, std::min(file.size(), kBlock));
  if (file.size() >= 16) {
    out.High = SimMbfValue(std::string_view(file).substr(0, 4));
    out.Low = SimMbfValue(std::string_view(file).substr(4, 4));
    out.Active = SimMbfValue(std::string_view(file).substr(8, 4));
    out.FourthCounter = file.substr(12, 4);
  }
  out.IndexRecords = static_cast<std::int32_t>(index.size() / 4);
  for (std::int32_t r = 1; r <= out.IndexRecords; ++r) {
    std::int32_t block = SimMbfValue(std::string_view(index).substr((r - 1) * 4, 4));
    if (block < 1) continue;
    std::size_t at = static_cast<std::size_t>(block - 1) * kBlock;
    // Skips a record whose header block would run past the end of the file.
    if (at + kBlock > file.size()) continue;
    std::string_view h = std::string_view(file).substr(at, kBlock);
    ReadBackMessage m;
    m.IndexRecord = r;
    m.Block = block;
    m.Status = h[0];
    m.Number = SimMbfValue(h.substr(1, 4));
    m.Reference = SimMbfValue(h.substr(5, 4));
    m.Blocks = static_cast<unsigned char>(h[9]);
    m.Date = TrimField(h.substr(10, 8));
    m.Time = TrimField(h.substr(18, 5));
    m.To = TrimField(h.substr(23, 25));
    m.From = TrimField(h.substr(58, 25));
    m.Subject = TrimField(h.substr(83, 25));
    m.Active = static_cast<unsigned char>(h[120]) == 0xE1;
    m.Echo = h[121] == 'E';
    // The stored count includes the header, hence the minus one. It decides how much is read, so
    // an overstated count takes in following blocks, up to the end of the file.
    if (m.Blocks > 1 && at + kBlock < file.size())
      m.Text = TrimField(std::string_view(file).substr(at + kBlock, static_cast<std::size_t>(m.Blocks - 1) * kBlock));
    out.Messages.push_back(std::move(m));
  }
  return out;
}

}  // namespace satchel::hostsim
