// A program that runs on a machine and gives an exit code.
#pragma once

#include <functional>

namespace korvane {

class Machine;
using Program = std::function<int(Machine&)>;

}  // namespace korvane
