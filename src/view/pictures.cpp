#include "view/pictures.h"
