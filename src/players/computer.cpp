#include "players/computer.h"
