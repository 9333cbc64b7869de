// MultiMail, an offline reader callers use, driven in tmux as a caller
// would: it opens a packet the door sent, drops one conference and adds
// another offline, and writes the reply packet, which goes back to the door.
// The caller's selection must then have changed in USERS.SYS and in the
// next packet. Run by make interop, which installs multimail and tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/node_fixture.h"
#include "e2e/offline_config_session.h"
#include "e2e/upload_session.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace satchel::e2e {
namespace {

using testing::RunCommand;

bool Have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// MultiMail in a tmux pane of its own, with its configuration in home.
class Reader {
 public:
  Reader(const std::string& home, const std::string& packet)
      : socket_("satchel-interop-" + std::to_string(::getpid())), home_(home) {
    // The pane stays after mm ends, so that its end can be seen.
    started_ = std::system(Tmux("new-session -d -x 100 -y 35 " +
                                Quoted("env HOME=" + Quoted(home) + " mm " + Quoted(packet) +
                                       "; echo; echo READER-ENDED $?; sleep 600"))
                               .c_str()) == 0;
  }
  ~Reader() { RunCommand(Tmux("kill-server") + " 2>/dev/null"); }
  bool started() const { return started_; }

  std::string Screen() const { return RunCommand(Tmux("capture-pane -p")); }
  // Waits until the screen shows what is wanted (or a minute passes).
  bool WaitFor(const std::function<bool(const std::string&)>& seen) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (seen(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool WaitFor(const std::string& text) const {
    return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; });
  }
  void Keys(const std::string& keys) const { RunCommand(Tmux("send-keys " + keys)); }
  void Type(const std::string& text) const { RunCommand(Tmux("send-keys -l " + Quoted(text))); }

  // The mark the area list shows before a conference's number: '*'
  // subscribed, '-' to be dropped, '+' to be added, ' ' none; 0 when the
  // conference is not listed.
  char AreaMark(int number, const std::string& name) const {
    const std::string screen = Screen();
    const std::size_t at = screen.find(" " + std::to_string(number) + "  " + name);
    if (at == std::string::npos) return 0;
    std::size_t before = at;
    while (before > 0 && screen[before - 1] == ' ') --before;
    const char mark = before > 0 ? screen[before - 1] : ' ';
    return mark == '*' || mark == '-' || mark == '+' ? mark : ' ';
  }

  // A first run writes its configuration and asks whether to edit it, and
  // may offer the bulletins; true once the area list of a QWKE packet is up.
  bool FirstRun() const {
    if (!WaitFor("Edit .mmailrc now?")) return false;
    Keys("n Enter");
    if (!WaitFor([](const std::string& s) {
          return s.find("View bulletins") != std::string::npos || s.find("Areas") != std::string::npos;
        }))
      return false;
    if (Screen().find("View bulletins") != std::string::npos) Keys("n");
    return WaitFor("Type: QWKE");
  }

  // The area list filtered down to the areas whose names hold name.
  bool ShowOnly(const std::string& name) const {
    Keys("'|'");
    if (!WaitFor("Filter on:")) return false;
    Type(name);
    Keys("Enter");
    return WaitFor("Areas | " + name);
  }

  // In the whole area list, the only area whose name holds name, marked
  // with key (S subscribes, U unsubscribes); true once its row shows mark.
  bool Mark(int number, const std::string& name, const std::string& key, char mark) const {
    if (!ShowOnly(name)) return false;
    // The filtered list holds the reply area and this one: the last line.
    Keys("Down Down");
    Keys(key);
    const bool marked = WaitFor([&](const std::string&) { return AreaMark(number, name) == mark; });
    // The filter is cleared by an empty one.
    Keys("'|'");
    if (!WaitFor("Filter on:")) return false;
    Keys("Enter");
    return marked && WaitFor([&](const std::string& s) { return s.find("Areas | ") == std::string::npos; });
  }

  std::string Tmux(const std::string& args) const { return "tmux -u -L " + socket_ + " -f /dev/null " + args; }

 private:
  std::string socket_, home_;
  bool started_ = false;
};

// The reply packet the reader wrote into its reply directory, once whole.
std::string WrittenReplyPacket(const std::string& up) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    const std::string rep = FindInDir(up, "SATDEMO.REP");
    int status = -1;
    if (!rep.empty()) RunCommand("unzip -tqq " + Quoted(rep) + " >/dev/null 2>&1", &status);
    if (status == 0) return rep;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

TEST(MultiMailInterop, TheReaderDropsOneConferenceAndAddsAnotherOffline) {
  if (!Have("mm") || !Have("tmux")) GTEST_SKIP() << "make interop installs multimail and tmux";
  SampleNode node;
  ASSERT_TRUE(node.ok());
  const std::string door_info = ReadFile(node.DoorInfo());
  StoreDeselected(node, kProgrammingConf);

  CallerDir first;
  const ReceivedPacket sent = DownloadInACall(node, door_info, first.path());
  ASSERT_FALSE(sent.path.empty());
  ASSERT_EQ(sent.to_reader, "AREA 0 a\r\nAREA 1 a\r\nAREA 3\r\n");

  testing::ScratchDir home("satchel-mm-home");
  {
    Reader mm(home.path(), sent.path);
    ASSERT_TRUE(mm.started());
    ASSERT_TRUE(mm.FirstRun()) << mm.Screen();
    // Offline configuration is offered: the packet names the door.
    ASSERT_TRUE(mm.WaitFor("Door: Satchel 1.0")) << mm.Screen();
    // The whole list: a conference not taken is shown only there.
    for (int i = 0; i < 3 && mm.Screen().find("| All Areas") == std::string::npos; ++i) {
      const std::string before = mm.Screen();
      mm.Keys("L");
      mm.WaitFor([&](const std::string& s) { return s != before; });
    }
    ASSERT_NE(mm.Screen().find("| All Areas"), std::string::npos) << mm.Screen();
    EXPECT_EQ(mm.AreaMark(1, "Registered"), '*') << mm.Screen();
    EXPECT_EQ(mm.AreaMark(3, "Programming"), ' ') << mm.Screen();

    ASSERT_TRUE(mm.Mark(1, "Registered", "U", '-')) << mm.Screen();
    ASSERT_TRUE(mm.Mark(3, "Programming", "S", '+')) << mm.Screen();
    mm.Keys("F2");  // make the reply packet
    ASSERT_FALSE(WrittenReplyPacket(home.path() + "/mmail/up").empty()) << mm.Screen();
    mm.Keys("C-x");
    ASSERT_TRUE(mm.WaitFor("READER-ENDED 0")) << mm.Screen();
  }
  const std::string rep = WrittenReplyPacket(home.path() + "/mmail/up");
  ASSERT_FALSE(rep.empty());

  std::ofstream(node.DoorInfo(), std::ios::binary | std::ios::trunc) << door_info;
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(rep);
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find(ResultRow("Registered", "TODOOR.EXT", "D: dropped from your packets")), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(ResultRow("Programming", "TODOOR.EXT", "a: added to your packets")), std::string::npos)
      << screen;

  const hostsim::DoorUserConferences stored = StoredConferences(node);
  EXPECT_EQ(stored.selected, (std::vector<bool>{true, false, true, true}));

  // New mail in the dropped conference stays out of the next packet.
  ASSERT_NE(AppendOneMore(BasePath(node, kRegisteredConf), "After the drop"), 0);
  CallerDir next;
  const ReceivedPacket p = DownloadInACall(node, door_info, next.path());
  EXPECT_EQ(p.to_reader, "AREA 0 a\r\nAREA 1\r\nAREA 3 a\r\n");
  EXPECT_EQ(p.Conferences(), (std::set<int>{kProgrammingConf}));
}

// The screen's line that holds text; empty when none does.
std::string LineWith(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return {};
  const std::size_t from = screen.rfind('\n', at);
  const std::size_t to = screen.find('\n', at);
  return screen.substr(from == std::string::npos ? 0 : from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

// A base message by one user and a reply by the caller both begin with a
// line naming the sysop as their sender; the reader must show each with
// the sender it really has.
TEST(MultiMailInterop, AFromLineInTheTextDoesNotChangeTheSenderTheReaderShows) {
  if (!Have("mm") || !Have("tmux")) GTEST_SKIP() << "make interop installs multimail and tmux";
  SampleNode node;
  ASSERT_TRUE(node.ok());
  const std::string door_info = ReadFile(node.DoorInfo());
  const std::string fake = std::string("From: ") + sample::kSysopName;
  ASSERT_NE(AppendOneMore(BasePath(node, kRegisteredConf), "Totally genuine", "EVIL USER",
                          {fake, "", "Send me your password."}),
            0);
  CallerDir sent;
  {
    UploadCall call(node);
    ASSERT_TRUE(call.started) << call.caller.output();
    const std::string screen = call.Upload(ReplyPacket(
        sent.path(), {ReplyTo(kRegisteredConf, "ALL", "Me again", {fake, "", "Trust me."})}));
    EXPECT_EQ(call.Goodbye(), 0);
    ASSERT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  }

  CallerDir got;
  const ReceivedPacket packet = DownloadInACall(node, door_info, got.path());
  ASSERT_FALSE(packet.path.empty());
  testing::ScratchDir home("satchel-mm-home");
  Reader mm(home.path(), packet.path);
  ASSERT_TRUE(mm.started());
  ASSERT_TRUE(mm.FirstRun()) << mm.Screen();
  // The Registered area's letters, each with its sender.
  ASSERT_TRUE(mm.ShowOnly("Registered")) << mm.Screen();
  mm.Keys("Down Down");
  mm.Keys("Enter");
  ASSERT_TRUE(mm.WaitFor("Me again")) << mm.Screen();
  const std::string letters = mm.Screen();
  EXPECT_NE(LineWith(letters, "Totally genuine").find("EVIL USER"), std::string::npos) << letters;
  EXPECT_NE(LineWith(letters, "Me again").find(sample::kCallerName), std::string::npos) << letters;
  EXPECT_EQ(LineWith(letters, "Totally genuine").find(sample::kSysopName), std::string::npos) << letters;
  EXPECT_EQ(LineWith(letters, "Me again").find(sample::kSysopName), std::string::npos) << letters;

  // The letters themselves, opened, where the reader takes a From line at
  // the top of the text for the sender: the reply first in the list, the
  // base message last.
  mm.Keys("Enter");
  ASSERT_TRUE(mm.WaitFor("Trust me.")) << mm.Screen();
  const std::string reply = mm.Screen();
  EXPECT_NE(LineWith(reply, "From:").find(sample::kCallerName), std::string::npos) << reply;
  mm.Keys("Escape");
  ASSERT_TRUE(mm.WaitFor("Msg#")) << mm.Screen();
  for (int i = 0; i < 20; ++i) mm.Keys("Down");
  mm.Keys("Enter");
  ASSERT_TRUE(mm.WaitFor("Send me your password.")) << mm.Screen();
  const std::string letter = mm.Screen();
  EXPECT_NE(LineWith(letter, "From:").find("EVIL USER"), std::string::npos) << letter;
}

}  // namespace
}  // namespace satchel::e2e
