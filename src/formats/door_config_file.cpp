// The door configuration file. Most lines are taken whole; lines 18-25 are
// read as DOS INPUT items, so a sysop may put one item on each line or
// several on one line separated by commas.
#include "formats/door_config_file.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "common/startup_error.h"
#include "common/text.h"
#include "platform/files.h"

namespace satchel {

namespace {

constexpr int kRateLimitItems = 6;  // 300, 1200, 2400, 4800, 9600, 14400

// A flag line is on when it holds a Y in either case anywhere.
bool FlagLine(const std::string& line) { return UpperAscii(line).find('Y') != std::string::npos; }

// A cursor over the file's text that reads whole lines and INPUT items.
class ConfigReader {
 public:
  ConfigReader(std::string_view text, std::string_view name) : text_(text), name_(name) {}

  int line() const { return line_; }

  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw StartupError{std::string(name_) + ": " + message + " (line " + std::to_string(line) + ")"};
  }

  // The rest of the current line as it stands.
  std::string Line(std::string_view what) {
    if (AtEnd()) Fail(line_, "the file ends before " + std::string(what));
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end;
    EndLine();
    return std::string(line);
  }

  // One item: it ends at a comma or the line end; surrounding quotes go.
  std::string Item(std::string_view what) {
    if (AtEnd()) Fail(line_, "the file ends before " + std::string(what));
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    std::string item;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '"' && !AtLineEnd()) item += text_[pos_++];
      // What follows the closing quote up to the delimiter is not part of it.
      while (pos_ < text_.size() && text_[pos_] != ',' && !AtLineEnd()) ++pos_;
    } else {
      while (pos_ < text_.size() && text_[pos_] != ',' && !AtLineEnd()) item += text_[pos_++];
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    }
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
    } else {
      if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
      EndLine();
    }
    return item;
  }

  // A numeric item as a 16-bit integer: its leading sign and digits.
  std::int16_t Number(std::string_view what, std::string* as_written = nullptr) {
    const int at = line_;
    std::string item = Item(what);
    if (as_written) *as_written = item;
    std::optional<long> value = LeadingNumber(item);
    if (!value) return 0;
    if (*value < INT16_MIN || *value > INT16_MAX)
      Fail(at, std::string(what) + " " + item + " is outside -32768 to 32767");
    return static_cast<std::int16_t>(*value);
  }

  static std::optional<long> LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (value < 1000000) value = value * 10 + (text[i] - '0');
      ++i;
    }
    return negative ? -value : value;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool AtLineEnd() const { return text_[pos_] == '\n' || text_[pos_] == '\r'; }
  // Steps over the LF that ends the current line (the last line may lack it).
  void EndLine() {
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  std::string_view text_;
  std::string_view name_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

DoorConfig ParseDoorConfig(std::string_view text, std::string_view name, DoorConfigLines* lines) {
  DoorConfigLines at;
  ConfigReader in(text, name);
  DoorConfig c;
  c.BbsId = UpperAscii(in.Line("the BBS id"));
  c.BbsCity = in.Line("the BBS city");
  c.BbsPhone = in.Line("the BBS phone number");
  c.BbsName = in.Line("the BBS name");
  c.SysopName = in.Line("the sysop's name");
  c.NodeDirectory = in.Line("the node directory");
  c.WorkDirectory = in.Line("the work directory");
  // Only an upper-case Y in the first column turns swapping on.
  c.UseSwapping = in.Line("the swapping flag").starts_with('Y');
  c.PostTransferCommand = in.Line("the post-transfer command");
  in.Line("line 10");
  c.NewFilesAllowed = FlagLine(in.Line("the new-files flag"));
  c.NewFilesScanOption = FlagLine(in.Line("the new-files scan option"));
  c.ProtocolListPath = in.Line("the protocol list path");
  c.ReplyImportOption = FlagLine(in.Line("the reply import option"));
  c.WelcomeFile = in.Line("the welcome file");
  c.NewsFile = in.Line("the news file");
  c.GoodbyeFile = in.Line("the goodbye file");

  c.NodeNumber = in.Number("the node number");
  for (int i = 0; i < kRateLimitItems; ++i) c.RateLimitTable.push_back(in.Item("the message limits"));

  const int count_line = in.line();
  std::string count_text;
  const std::int16_t count = in.Number("the archiver count", &count_text);
  if (!ConfigReader::LeadingNumber(count_text))
    in.Fail(count_line, "archiver count \"" + count_text + "\" is not a number 1-10");
  if (count < 1 || count > kMaxArchivers)
    in.Fail(count_line, "archiver count " + std::to_string(count) + " is outside 1-10");
  at.first_archiver = in.line();
  for (int k = 1; k <= count; ++k) {
    const std::string which = "archiver " + std::to_string(k);
    Archiver a;
    a.name = in.Line("the name of " + which);
    a.unpack = in.Line("the unpack command of " + which);
    a.pack = in.Line("the pack command of " + which);
    c.ArchiverTable.push_back(a);
  }
  at.local_upload = in.line();
  c.LocalUploadPath = in.Line("the local upload path");
  at.local_download = in.line();
  c.LocalDownloadPath = in.Line("the local download path");
  if (lines) *lines = at;
  c.TaglineText = in.Line("the tagline").substr(0, kTaglineWidth);
  return c;
}

DoorConfig ReadDoorConfigFile(const std::string& path, DoorConfigLines* lines) {
  std::optional<std::string> text = platform::ReadWholeFile(path);
  if (!text) throw StartupError{path + ": the door configuration file cannot be read" + platform::FailureNote(path)};
  return ParseDoorConfig(*text, path, lines);
}

}  // namespace satchel
