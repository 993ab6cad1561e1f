// The command line of the automation mode: the script, where the game lives and where its
// shots go, the time of day at the start, the mouse, and how long the game may run.
#pragma once

#include <string>
#include <vector>

#include "backends/headless/automation_driver.h"

namespace korvane {

// What the command line asks for.
struct HeadlessCommandLine {
  enum class Action { Run, Help, Error } action = Action::Run;
  AutomationOptions options;  // written to `.` unless --out says where; the status line printed
  std::string script_file;    // empty with a replay: no commands after it
  std::string replay_file;    // --replay: a recording to play first
  std::string error;          // for Action::Error: what was wrong
};

// Reads the arguments after the program's name; `--headless` itself may stand anywhere.
HeadlessCommandLine ParseHeadlessCommandLine(const std::vector<std::string>& args);

// The automation mode's usage lines.
std::string HeadlessUsageText();

}  // namespace korvane
