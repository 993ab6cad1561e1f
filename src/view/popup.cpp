#include "view/popup.h"
