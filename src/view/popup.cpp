// Placeholder until the game flow lands.
#include "view/popup.h"

namespace korvane {

void PopUpWindow(Machine&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&,
                 int16_t&, int16_t&, int16_t&, int16_t&, std::string&) {}
void CoverPage(Machine&, int16_t) {}

}  // namespace korvane
