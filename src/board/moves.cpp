#include "board/moves.h"
