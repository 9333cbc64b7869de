// The shared file of stored replies' fingerprints.
#include "formats/reply_fingerprints.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "common/bytes.h"
#include "common/text.h"

namespace satchel {

namespace {

constexpr std::string_view kMagic = "SATCHEL REPLY FINGERPRINTS 1 ";
constexpr std::size_t kGenerationDigits = 10;
constexpr std::size_t kHeaderSize = kMagic.size() + kGenerationDigits + 2;
constexpr std::size_t kHexDigits = 32;
constexpr std::size_t kShortestLine = 8 + 1 + 1 + 1 + kHexDigits + 2;
// How long a node waits for another's lock: only one run's lines are
// written under it.
constexpr int kLockTries = 500;
constexpr int kLockPauseMs = 10;

// Two independent 64-bit hashes of the same bytes, eight at a time.
struct TwoHashes {
  std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x6a09e667f3bcc909ULL;
  static std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  void Word(std::uint64_t w) {
    a = Rotate((a ^ w) * 0x9E3779B97F4A7C15ULL, 29);
    b = Rotate((b + w) * 0xC2B2AE3D27D4EB4FULL, 31) ^ a;
  }
  void Bytes(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      Word(w);
    }
    std::uint64_t last = 0;
    std::memcpy(&last, text.data() + i, text.size() - i);
    Word(last ^ (static_cast<std::uint64_t>(text.size() - i) << 59));
  }
  void Number(std::uint64_t n) { Word(n); }
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
  }
};

// Spaces and line ends, the QWK one among them.
constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\t', '\r', '\n', '\0'}) t[c] = true;
  t[0xE3] = true;
  return t;
}();
bool IsBlank(char c) { return kBlank[static_cast<unsigned char>(c)]; }

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
// 0x80 in each byte of x that is zero, and nowhere else.
std::uint64_t ZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

std::string Header(long long generation) {
  char digits[kGenerationDigits + 1];
  std::snprintf(digits, sizeof digits, "%010lld", generation % 10'000'000'000LL);
  return std::string(kMagic) + digits + "\r\n";
}

std::string DateText(platform::CalendarDate d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

void AppendHex(std::string& out, std::uint64_t n) {
  constexpr char kDigits[] = "0123456789abcdef";
  char text[16];
  for (int i = 15; i >= 0; --i, n >>= 4) text[i] = kDigits[n & 15];
  out.append(text, sizeof text);
}

void AppendLine(std::string& out, const ReplyFingerprint& f, std::string_view date) {
  out.append(date).push_back(' ');
  out.append(std::to_string(f.conference)).push_back(' ');
  AppendHex(out, f.high);
  AppendHex(out, f.low);
  out.append("\r\n");
}

// Lower-case hex digits' values, 16 for any other byte.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(16);
  for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 6; ++c) t['a' + c] = static_cast<std::uint8_t>(10 + c);
  return t;
}();

std::optional<std::uint64_t> ReadHex(std::string_view text) {
  std::uint64_t n = 0;
  unsigned bad = 0;
  for (char c : text) {
    const std::uint8_t v = kHexValue[static_cast<unsigned char>(c)];
    bad |= v & 16u;
    n = (n << 4) | (v & 15u);
  }
  if (bad != 0) return std::nullopt;
  return n;
}

struct Entry {
  long long date = 0;  // yyyymmdd
  ReplyFingerprint fingerprint;
};

// Digits only; nullopt for anything else or nothing.
std::optional<long long> Digits(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "yyyymmdd conference hex"; nullopt for anything else.
std::optional<Entry> ReadLine(std::string_view line) {
  const std::size_t second = line.size() > kHexDigits ? line.size() - kHexDigits - 1 : 0;
  if (line.size() < kShortestLine - 2 || line[8] != ' ' || line[second] != ' ') return std::nullopt;
  const std::optional<long long> date = Digits(line.substr(0, 8));
  const std::optional<long long> conference = Digits(line.substr(9, second - 9));
  const std::optional<std::uint64_t> high = ReadHex(line.substr(second + 1, 16));
  const std::optional<std::uint64_t> low = ReadHex(line.substr(second + 17, 16));
  if (!date || !conference || !high || !low) return std::nullopt;
  const long long month = *date / 100 % 100, day = *date % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return Entry{*date, ReplyFingerprint{*conference, *high, *low}};
}

long long DateNumber(const std::chrono::year_month_day& d) {
  return static_cast<int>(d.year()) * 10000LL + static_cast<unsigned>(d.month()) * 100LL +
         static_cast<unsigned>(d.day());
}

// The known fingerprints as an open-addressed table: a conference of -1
// marks a free slot. Filled tens of thousands at a time, never emptied
// one by one.
constexpr long long kFree = -1;

std::size_t SlotOf(const ReplyFingerprint& f, std::size_t mask) {
  return static_cast<std::size_t>(f.low ^ (f.high >> 7) ^ static_cast<std::uint64_t>(f.conference)) & mask;
}

bool Insert(std::vector<ReplyFingerprint>& table, const ReplyFingerprint& f) {
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = SlotOf(f, mask);; i = (i + 1) & mask) {
    if (table[i].conference == kFree) {
      table[i] = f;
      return true;
    }
    if (table[i] == f) return false;
  }
}

void Grow(std::vector<ReplyFingerprint>& table, std::size_t count, std::size_t more) {
  std::size_t size = table.empty() ? 1024 : table.size();
  while (size < 2 * (count + more)) size *= 2;
  if (size == table.size()) return;
  std::vector<ReplyFingerprint> old(size, ReplyFingerprint{kFree, 0, 0});
  old.swap(table);
  for (const ReplyFingerprint& f : old)
    if (f.conference != kFree) Insert(table, f);
}

}  // namespace

ReplyFingerprint FingerprintOf(long long conference, std::string_view to, std::string_view subject,
                               std::string_view text) {
  TwoHashes h;
  h.Number(static_cast<std::uint64_t>(conference));
  const std::string name = NameKey(to);
  h.Number(name.size());
  h.Bytes(name);
  const std::string_view topic = TrimmedName(subject);
  h.Number(topic.size());
  h.Bytes(topic);
  // The words of the text, one space between them: each blank byte is
  // written as a space, and kept only after something that is not one.
  thread_local std::string words;
  const std::string_view body = TrimmedView(text);
  words.resize(body.size() + 8);
  char* out = words.data();
  bool after_blank = true;
  auto byte = [&](char c) {
    const bool blank = IsBlank(c);
    *out = blank ? ' ' : c;
    out += !(blank && after_blank);
    after_blank = blank;
  };
  std::size_t i = 0;
  for (; i + 8 <= body.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, body.data() + i, 8);
    // Eight bytes with no control byte and no two blanks in a row (counting
    // the one before) go as they are, the QWK line ends made spaces.
    const std::uint64_t line_ends = ZeroBytes(w ^ (kEachByte * 0xE3));
    const std::uint64_t blanks = ZeroBytes(w ^ (kEachByte * ' ')) | line_ends;
    const bool simple = ZeroBytes(w & (kEachByte * 0xE0)) == 0 && (blanks & (blanks << 8)) == 0 &&
                        !(after_blank && (blanks & 0x80) != 0);
    if (!simple) {
      for (std::size_t k = 0; k < 8; ++k) byte(body[i + k]);
      continue;
    }
    w ^= (line_ends >> 7) * (0xE3 ^ ' ');
    std::memcpy(out, &w, 8);
    out += 8;
    after_blank = (blanks >> 63) != 0;
  }
  for (; i < body.size(); ++i) byte(body[i]);
  if (out != words.data() && after_blank) --out;
  words.resize(static_cast<std::size_t>(out - words.data()));
  h.Number(words.size());
  h.Bytes(words);
  return {conference, TwoHashes::Mix(h.a), TwoHashes::Mix(h.b ^ h.a)};
}

long long DayNumber(platform::CalendarDate date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  return sys_days{ymd}.time_since_epoch().count();
}

FingerprintFile::FingerprintFile(std::string path, int keep_days, platform::CalendarDate today)
    : path_(std::move(path)), today_text_(DateText(today)) {
  using namespace std::chrono;
  const sys_days oldest = sys_days{days{DayNumber(today)}} - days{keep_days};
  oldest_kept_ = DateNumber(year_month_day{oldest});
}

FingerprintFile::~FingerprintFile() { Unlock(); }

bool FingerprintFile::Open() {
  if (file_.is_open()) return true;
  if (file_.Open(path_, platform::File::Mode::ReadWrite)) return true;
  platform::File create;
  if (!create.Open(path_, platform::File::Mode::Append)) return false;
  create.Close();
  if (!file_.Open(path_, platform::File::Mode::ReadWrite)) return false;
  problems_.push_back(path_ + ": no reply fingerprint file was found; a new one was started");
  return true;
}

bool FingerprintFile::Lock(platform::Clock& clock) {
  if (locked_) return true;
  if (!Open()) {
    problems_.push_back(path_ + ": the reply fingerprint file cannot be opened; replies are stored unchecked");
    return false;
  }
  for (int i = 0; i < kLockTries && !locked_; ++i) {
    locked_ = file_.TryLockRegion(0, 1);
    if (!locked_) clock.WaitForInput({}, kLockPauseMs);
  }
  if (!locked_) {
    problems_.push_back(path_ + ": the reply fingerprint file stayed locked; replies are stored unchecked");
    return false;
  }
  Refresh();
  return true;
}

void FingerprintFile::Unlock() {
  if (!locked_) return;
  file_.UnlockRegion(0, 1);
  locked_ = false;
}

bool FingerprintFile::Contains(const ReplyFingerprint& f) const {
  if (known_.empty()) return false;
  const std::size_t mask = known_.size() - 1;
  for (std::size_t i = SlotOf(f, mask);; i = (i + 1) & mask) {
    if (known_[i] == f) return true;
    if (known_[i].conference == kFree) return false;
  }
}

void FingerprintFile::Rewrite(const std::string& lines, const std::string& why) {
  const long long generation = generation_ < 0 ? 0 : generation_ + 1;
  const std::string image = Header(generation) + lines;
  if (!file_.WriteAt(0, image) || !file_.Truncate(static_cast<long long>(image.size()))) {
    problems_.push_back(path_ + ": the reply fingerprint file could not be rewritten");
  }
  if (!why.empty()) problems_.push_back(path_ + ": " + why);
  generation_ = generation;
  read_to_ = static_cast<long long>(image.size());
}

void FingerprintFile::StartAfresh(const std::string& why) {
  known_.clear();
  known_count_ = 0;
  Rewrite("", why + "; it was started afresh");
}

void FingerprintFile::Refresh() {
  const long long size = file_.Size();
  if (size == 0) {
    // A new file: nothing was lost.
    generation_ = -1;
    known_.clear();
    known_count_ = 0;
    Rewrite("", "");
    return;
  }
  const std::string head = file_.ReadAt(0, kHeaderSize);
  const std::optional<long long> generation =
      head.size() == kHeaderSize && head.starts_with(kMagic) && head.ends_with("\r\n")
          ? WrittenNumber(std::string_view(head).substr(kMagic.size(), kGenerationDigits))
          : std::nullopt;
  if (!generation || *generation < 0) {
    StartAfresh("its first line is not a fingerprint file's");
    return;
  }
  const bool whole = *generation != generation_ || size < read_to_ || read_to_ < static_cast<long long>(kHeaderSize);
  if (whole) {
    known_.clear();
    known_count_ = 0;
    generation_ = *generation;
    read_to_ = static_cast<long long>(kHeaderSize);
  }
  const std::string text = file_.ReadAt(read_to_, static_cast<std::size_t>(size - read_to_));
  Grow(known_, known_count_, text.size() / kShortestLine);
  std::string kept;  // for a rewrite that drops old lines
  bool stale = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      // A door stopped while writing it: the lines before it are whole.
      file_.Truncate(read_to_ + static_cast<long long>(at));
      problems_.push_back(path_ + ": its last line was cut short and is dropped");
      break;
    }
    const std::string_view line = std::string_view(text).substr(at, end - at);
    const std::optional<Entry> entry = ReadLine(line);
    if (!entry) {
      StartAfresh("a line of it is damaged");
      return;
    }
    if (entry->date < oldest_kept_) {
      stale = true;
    } else {
      known_count_ += Insert(known_, entry->fingerprint) ? 1 : 0;
      if (whole) kept.append(line).append("\r\n");
    }
    at = end + 2;
  }
  read_to_ += static_cast<long long>(at);
  if (whole && stale && !compacted_) Rewrite(kept, "");
  compacted_ = true;
}

bool FingerprintFile::Add(const std::vector<ReplyFingerprint>& fingerprints) {
  if (!locked_ || fingerprints.empty()) return locked_;
  std::string lines;
  lines.reserve(fingerprints.size() * (kShortestLine + 4));
  for (const ReplyFingerprint& f : fingerprints) AppendLine(lines, f, today_text_);
  if (!file_.WriteAt(read_to_, lines)) {
    problems_.push_back(path_ + ": the reply fingerprint file could not be written");
    return false;
  }
  read_to_ += static_cast<long long>(lines.size());
  return true;
}

std::vector<std::string> FingerprintFile::TakeProblems() { return std::exchange(problems_, {}); }

}  // namespace satchel
