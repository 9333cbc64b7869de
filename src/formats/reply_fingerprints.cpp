// make bench row 3 (Import 10,000 replies into 4 bases): the shared file of
// stored replies' fingerprints, read whole once an upload and then only what
// was added, and the fingerprint of each reply, hashed as it is read.
#include "formats/reply_fingerprints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <utility>

#include "common/bytes.h"
#include "common/text.h"

namespace satchel {

namespace {

constexpr std::string_view kMagic = "SATCHFPR";
constexpr std::uint32_t kForm = 2;
// The first form was text lines; it is named when met.
constexpr std::string_view kTextForm = "SATCHEL REPLY FINGERPRINTS";
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRecordSize = 12;
// How long a node waits for another's lock: only one run's records are
// written under it.
constexpr int kLockTries = 500;
constexpr int kLockPauseMs = 10;
// A record dated outside these days is not one the door wrote.
constexpr long long kFirstDay = 3652;  // 1980-01-01
constexpr long long kDaysAhead = 366;

// The hash reads its bytes as little-endian words, so that a fingerprint
// is the same on every machine.
std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
void Store64(char* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

constexpr unsigned char kQwkLineEnd = 0xE3;

// A 64-bit hash of the bytes: each 16 bytes folded into one of two lanes
// by a 64 x 64 -> 128-bit multiply, the lanes taking turns so that one
// multiply need not wait on the other. The words are mixed with constants
// that have a byte below a space, which no word of plain text matches, so
// no text word zeroes a product.
constexpr std::uint64_t kK1 = 0xA0761D6478BD642FULL, kK2 = 0xE7037ED1A0B428DBULL, kK3 = 0x8EBC6AF09C88C61BULL,
                        kK4 = 0x589965CC7537410DULL, kK5 = 0x1D8E4E27C47D124FULL;
std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t Hash64(const char* p, std::size_t n, std::uint64_t seed) {
  const char* const end = p + n;
  std::uint64_t a = seed ^ kK1, b = seed ^ kK2;
  for (; end - p >= 32; p += 32) {
    a = Fold(Load64(p) ^ kK3, Load64(p + 8) ^ a);
    b = Fold(Load64(p + 16) ^ kK4, Load64(p + 24) ^ b);
  }
  if (end - p >= 16) {
    a = Fold(Load64(p) ^ kK3, Load64(p + 8) ^ a);
    p += 16;
  }
  char tail[16] = {};
  std::memcpy(tail, p, static_cast<std::size_t>(end - p));
  b = Fold(Load64(tail) ^ kK4, Load64(tail + 8) ^ b);
  return Fold(Fold(a ^ kK5, b ^ n), kK1);
}

// Spaces and line ends, the QWK one among them.
constexpr std::array<bool, 256> kBlank = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\t', '\r', '\n', '\0'}) t[c] = true;
  t[0xE3] = true;
  return t;
}();
bool IsBlank(char c) { return kBlank[static_cast<unsigned char>(c)]; }

// The words of a text, written at out one space apart; returns where they end. Sixteen bytes at a time, each beside the
// byte before it: those with no control byte and no two blanks side by
// side go as they are, the QWK line ends made spaces; any other sixteen,
// byte by byte, each blank written as a space and kept only after
// something that is not one.
using Sixteen = unsigned char __attribute__((vector_size(16)));
using SixteenFlags = signed char __attribute__((vector_size(16)));  // a comparison's: -1 where true
Sixteen Load16(const char* p) {
  Sixteen v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
bool Any(SixteenFlags flags) {
  std::uint64_t lanes[2];
  std::memcpy(lanes, &flags, sizeof lanes);
  return (lanes[0] | lanes[1]) != 0;
}

char* PutWords(std::string_view body, char* out) {
  char* const start = out;
  bool after_blank = true;
  auto byte = [&](char c) {
    const bool blank = IsBlank(c);
    *out = blank ? ' ' : c;
    out += !(blank && after_blank);
    after_blank = blank;
  };
  if (body.empty()) return out;
  byte(body[0]);
  std::size_t i = 1;
  for (; i + 16 <= body.size(); i += 16) {
    const Sixteen c = Load16(body.data() + i), before = Load16(body.data() + i - 1);
    const SixteenFlags line_end = c == kQwkLineEnd;
    // A control byte before counts as a blank: some of them are.
    const SixteenFlags blank_before = (before == ' ') | (before == kQwkLineEnd) | (before < ' ');
    if (Any((c < ' ') | ((line_end | (c == ' ')) & blank_before))) {
      for (std::size_t k = i; k < i + 16; ++k) byte(body[k]);
      continue;
    }
    const Sixteen spaced = c ^ (std::bit_cast<Sixteen>(line_end) & (kQwkLineEnd ^ ' '));
    std::memcpy(out, &spaced, sizeof spaced);
    out += sizeof spaced;
    after_blank = IsBlank(body[i + 15]);
  }
  for (; i < body.size(); ++i) byte(body[i]);
  if (after_blank && out != start) --out;
  return out;
}

// The known fingerprints as an open-addressed table, 0 marking a free
// slot. Filled tens of thousands at a time, never emptied one by one.
std::size_t SlotOf(std::uint64_t f, std::size_t mask) { return static_cast<std::size_t>(f ^ (f >> 29)) & mask; }

bool Insert(std::vector<std::uint64_t>& table, std::uint64_t f) {
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = SlotOf(f, mask);; i = (i + 1) & mask) {
    if (table[i] == 0) {
      table[i] = f;
      return true;
    }
    if (table[i] == f) return false;
  }
}

void Grow(std::vector<std::uint64_t>& table, std::size_t count, std::size_t more) {
  std::size_t size = table.empty() ? 1024 : table.size();
  while (size < 2 * (count + more)) size *= 2;
  if (size == table.size()) return;
  std::vector<std::uint64_t> old(size, 0);
  old.swap(table);
  for (const std::uint64_t f : old)
    if (f != 0) Insert(table, f);
}

std::string Header(long long generation) {
  Bytes header(kMagic);
  PutI32(header, 8, kForm);
  PutI32(header, 12, generation);
  return header;
}

}  // namespace

ReplyFingerprint FingerprintOf(long long conference, std::string_view to, std::string_view subject,
                               std::string_view text) {
  // The conference, each field's length and the field, hashed; then the
  // words of the text, hashed on from there.
  const std::string_view name = TrimmedName(to);
  const std::string_view topic = TrimmedName(subject);
  const std::string_view body = TrimmedView(text);
  thread_local std::string bytes;
  bytes.resize(std::max(3 * 8 + name.size() + topic.size(), body.size()));
  char* out = bytes.data();
  Store64(out, static_cast<std::uint64_t>(conference));
  Store64(out + 8, name.size());
  out += 16;
  for (const char c : name) *out++ = UpperAsciiChar(c);
  Store64(out, topic.size());
  topic.copy(out + 8, topic.size());
  const std::uint64_t fields = Hash64(bytes.data(), 3 * 8 + name.size() + topic.size(), 0);
  const char* const words = PutWords(body, bytes.data());
  const std::uint64_t h = Hash64(bytes.data(), static_cast<std::size_t>(words - bytes.data()), fields);
  return {h == 0 ? 1 : h};
}

long long DayNumber(platform::CalendarDate date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  return sys_days{ymd}.time_since_epoch().count();
}

FingerprintFile::FingerprintFile(std::string path, int keep_days, platform::CalendarDate today)
    : path_(std::move(path)), today_(DayNumber(today)), oldest_kept_(today_ - keep_days) {}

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
  if (known_.empty() || f.value == 0) return false;
  const std::size_t mask = known_.size() - 1;
  for (std::size_t i = SlotOf(f.value, mask);; i = (i + 1) & mask) {
    if (known_[i] == f.value) return true;
    if (known_[i] == 0) return false;
  }
}

void FingerprintFile::Rewrite(std::string_view records, const std::string& why) {
  const long long generation = generation_ < 0 ? 0 : (generation_ + 1) % (1LL << 32);
  const std::string image = Header(generation).append(records);
  if (!file_.WriteAt(0, image) || !file_.Truncate(static_cast<long long>(image.size()))) {
    problems_.push_back(path_ + ": the reply fingerprint file could not be rewritten");
  }
  if (!why.empty()) problems_.push_back(path_ + ": " + why);
  generation_ = generation;
  read_to_ = static_cast<long long>(image.size());
}

void FingerprintFile::Forget() {
  known_.clear();
  known_count_ = 0;
}

void FingerprintFile::StartAfresh(const std::string& why) {
  Forget();
  Rewrite("", why + "; it was started afresh");
}

void FingerprintFile::Refresh() {
  const long long size = file_.Size();
  if (size == 0) {
    // A new file: nothing was lost.
    generation_ = -1;
    Forget();
    Rewrite("", "");
    return;
  }
  char head[kHeaderSize];
  const std::size_t got = file_.ReadInto(0, head, kHeaderSize);
  const std::string_view header(head, got);
  if (got == kHeaderSize && kTextForm.starts_with(header)) {
    StartAfresh("it is of the older, text form");
    return;
  }
  if (got != kHeaderSize || !header.starts_with(kMagic) || GetU32(header, 8) != kForm) {
    StartAfresh("its header is not a fingerprint file's");
    return;
  }
  const long long generation = GetU32(header, 12);
  const bool whole = generation != generation_ || size < read_to_ || read_to_ < static_cast<long long>(kHeaderSize);
  if (whole) {
    Forget();
    generation_ = generation;
    read_to_ = static_cast<long long>(kHeaderSize);
  }
  const auto left = static_cast<std::size_t>(size - read_to_);
  const std::size_t count = left / kRecordSize;
  if (left % kRecordSize != 0) {
    // A door stopped while writing it: the records before it are whole.
    file_.Truncate(read_to_ + static_cast<long long>(count * kRecordSize));
    problems_.push_back(path_ + ": its last record was cut short and is dropped");
  }
  records_.resize(count * kRecordSize);
  if (file_.ReadInto(read_to_, records_.data(), records_.size()) != records_.size()) {
    StartAfresh("it could not be read");
    return;
  }
  Grow(known_, known_count_, count);
  // Old records are dropped in place, for a rewrite of those kept.
  const std::string_view records = records_;
  std::size_t kept = 0;
  bool stale = false;
  for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
    const std::uint64_t f = GetU64(records, at);
    const long long day = GetU32(records, at + 8);
    if (f == 0 || day < kFirstDay || day > today_ + kDaysAhead) {
      StartAfresh("a record of it is damaged");
      return;
    }
    if (day < oldest_kept_) {
      stale = true;
      continue;
    }
    known_count_ += Insert(known_, f) ? 1 : 0;
    if (kept != at) std::memmove(records_.data() + kept, records_.data() + at, kRecordSize);
    kept += kRecordSize;
  }
  read_to_ += static_cast<long long>(records.size());
  if (whole && stale && !compacted_) Rewrite(records.substr(0, kept), "");
  compacted_ = true;
}

bool FingerprintFile::Add(const std::vector<ReplyFingerprint>& fingerprints) {
  if (!locked_ || fingerprints.empty()) return locked_;
  Bytes records(fingerprints.size() * kRecordSize, '\0');
  std::size_t at = 0;
  for (const ReplyFingerprint& f : fingerprints) {
    PutU64(records, at, f.value);
    PutI32(records, at + 8, today_);
    at += kRecordSize;
  }
  if (!file_.WriteAt(read_to_, records)) {
    problems_.push_back(path_ + ": the reply fingerprint file could not be written");
    return false;
  }
  read_to_ += static_cast<long long>(records.size());
  return true;
}

std::vector<std::string> FingerprintFile::TakeProblems() { return std::exchange(problems_, {}); }

}  // namespace satchel
