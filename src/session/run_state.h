// The run state of one session: input controls, clock and the ways out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satchel {

struct InputState {
  std::string TypeAhead;  // read from the line but not yet answered
  // What the caller sent in chat beyond the character being taken: a
  // paste goes through the word wrap a character at a time.
  std::string ChatPending;
};

struct ClockState {
  std::string DoorStartTime = "00:00:00";
  std::int16_t MinutesInDoor = 0;
  std::int16_t MinutesLeft = 0;
  std::int32_t KeyboardDeadline = 0;
  int KeyboardTimeout = 180;  // seconds; SATCHEL_KEYBOARD_TIMEOUT shortens it for tests
  std::int16_t TimeWarning = 0;  // 50 after the two-minute warning
  std::int16_t ShellCredit = 0;
  std::int32_t ShellStart = 0;
  std::int32_t ReadySecond = 0;
  std::string StatusClockDrawn;  // last "hh:mm:ss" drawn on the status line
  int StatusMinuteDrawn = -1;
};

// How a session ends: logged off after a failure (time up, lost carrier,
// keyboard timeout, the sysop's F7), logged off by the caller's G or a
// goodbye after a transfer, or returned to the BBS (Q, F8).
enum class SessionEnd { Abnormal, Goodbye, ReturnToBbs };

struct RunState {
  std::string TodayStamp;  // yymmdd
  std::string ComSpec, DszLogPath;
  std::string ProgramName = "Satchel";
  std::string ProgramVersion = std::string("v1.0") + '\xE1' + "16";
  std::string HomeDirectory;
  std::string ConfigPath;
  std::string PacketName, PacketPath, ReplyName, ReplyPath;
  std::string DoorUserFilePath;

  std::int16_t MaxMessages = 3000;
  bool GoodbyeAfterTransfer = false;
  int AbnormalExit = 0;
  // Set, the screens return at once and the main loop logs off as EndKind says.
  bool SessionEnding = false;
  SessionEnd EndKind = SessionEnd::Abnormal;
  int ChatState = 0;  // -1 page asked, 0 none, 1 chatting
  int ExitStatus = 0;  // 2 after a driver error
  std::string LineFailure;  // why the caller's line could not be opened, naming its setting
  // The failures reported to the sysop in this run, as shown: a local
  // screen restored after a child shows those reported meanwhile again.
  std::vector<std::string> ReportedFailures;

  // The first reason to end is the one that counts.
  void EndSession(SessionEnd kind) {
    if (SessionEnding) return;
    SessionEnding = true;
    EndKind = kind;
  }
};

}  // namespace satchel
