// Writers of the host's lists, listings, protocol list and display files.
#include "mkbbs/sim_lists.h"

#include <cstdio>

namespace satchel::hostsim {

// Builds the host's list, listing, protocol and display files in memory; each function returns the
// finished contents and touches no disk. Two layouts occur. The directory and bulletin lists are
// fixed-size records with no separators, so a record's place follows from its number and a wrong
// field width would shift all later records. The others are text lines ended by CR LF, where
// column positions or line order carry the meaning.
Bytes DirectoryListFile(const std::vector<SimDirectory>& dirs) {
  Bytes out;
  for (const auto& d : dirs) {
    Bytes r(kDirRecordSize, ' ');
    PutField(r, 0, d.ListingPath, 30);
    PutField(r, 30, "", 30);  // the directory's upload path: not read by the door
    PutField(r, 60, d.Description, 35);
    r[95] = '\0';
    out += r;
  }
  return out;
}

// The size is right-aligned in 9 columns, so a size of ten or more digits would push the date out
// of columns 24-31. With the default size and date, README.TXT gives "README.TXT", 11 spaces of
// padding, "1000 01-01-26 " and then the description from column 33.
std::string ListingEntryLine(const SimListingEntry& e) {
  char head[64];
  // name (13) + size (9) + space = 23 columns, the date at 24-31, a space at 32.
  std::snprintf(head, sizeof head, "%-13.13s%9ld %02d-%02d-%02d ", e.Name.c_str(), e.Size, e.Month, e.Day,
                e.Year % 100);
  return std::string(head) + e.Description;
}

// The leading spaces mark the line as a continuation, since an entry line starts with its file
// name. The bar lands in column 32 and the text in column 34.
std::string ListingContinuationLine(const std::string& text) { return std::string(31, ' ') + "| " + text; }

std::string ListingFile(const std::string& title, const std::vector<SimListingEntry>& entries) {
  std::string out = title + "\r\n";
  out += "Filename       Size   Date    Description\r\n";
  out += std::string(78, '=') + "\r\n";
  for (const auto& e : entries) {
    out += ListingEntryLine(e) + "\r\n";
    for (const auto& more : e.More) out += ListingContinuationLine(more) + "\r\n";
  }
  return out;
}

Bytes BulletinListFile(const std::vector<std::string>& paths) {
  Bytes out;
  // A record is located by multiplying its number by 30, so nothing may be put between paths.
  for (const auto& p : paths) out += PadField(p, kBulletinRecordSize);
  return out;
}

std::string ProtocolListFile(const std::vector<SimProtocol>& protocols) {
  // The count line comes first, then exactly three lines per protocol. One default protocol gives
  // "1", "Z0 Zmodem (batch)", "sz -q" and "rz -q -y"; an empty list gives just "0".
  std::string out = std::to_string(protocols.size()) + "\r\n";
  for (const auto& p : protocols) {
    out += std::string(1, p.Letter) + p.Kind + " " + p.Name + "\r\n";
    out += p.Send + "\r\n";
    out += p.Receive + "\r\n";
  }
  return out;
}

// Both branches offer the same commands, so a change to one belongs in the other too. @FIRST@ is
// left in the text as a placeholder.
std::string MenuFile(bool graphics) {
  std::string out;
  auto line = [&](const std::string& l) { out += l + "\r\n"; };
  if (graphics) {
    line("@X1F                 Satchel QWK Mail Door                    @X07");
    line("");
    line("@X0E  Welcome, @FIRST@!  Choose a command:");
    line("");
    line("@X0B  D @X07- Download a packet of new mail");
    line("@X0B  U @X07- Upload a reply packet");
    line("@X0B  C @X07- Configure packet settings and conferences");
    line("@X0B  W @X07- Your door statistics");
    line("@X0B  H @X07- Help");
    line("@X0B  O @X07- Page the sysop");
    // The @X codes take no room on screen; the spacing is counted without them so that X lines up
    // as in the plain menu.
    line("@X0B  M @X07- Colour on/off      @X0BX @X07- Expert mode");
    line("@X0B  Q @X07- Return to the BBS  @X0BG @X07- Goodbye (log off)");
  } else {
    line("                 Satchel QWK Mail Door");
    line("");
    line("  Welcome, @FIRST@!  Choose a command:");
    line("");
    line("  D - Download a packet of new mail");
    line("  U - Upload a reply packet");
    line("  C - Configure packet settings and conferences");
    line("  W - Your door statistics");
    line("  H - Help");
    line("  O - Page the sysop");
    line("  M - Colour on/off      X - Expert mode");
    line("  Q - Return to the BBS  G - Goodbye (log off)");
  }
  return out;
}

// There is a single version, with an @X code in its heading, unlike the menu's two.
std::string HelpFile() {
  std::string out;
  auto line = [&](const std::string& l) { out += l + "\r\n"; };
  line("@X0FSatchel help");
  line("");
  line("Satchel gathers the new messages of the conferences you selected into one");
  line("QWK packet. Read it offline with any QWK reader, write your replies, and");
  line("send the REP packet back with the U command.");
  line("");
  line("Use C to choose which conferences go into the packet, whether you get");
  line("messages to ALL and your own messages, and the archiver and protocol.");
  return out;
}

std::string GoodbyeFile() {
  std::string out;
  out += "@X0EThank you for calling, @FIRST@!\r\n";
  out += "\r\n";
  out += "Come back soon.\r\n";
  return out;
}

}  // namespace satchel::hostsim
