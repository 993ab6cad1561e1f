/*
 * Turns a press of a key, named by its place, and the shift keys held with it into a character
 * code and a scan code. A constant table holds one row for each real key, and a compile-time check
 * proves that row i belongs to key number i + 1, so the lookup is a plain index. TranslatePcKey
 * picks one of the row's four pairs, then reads the pair's character: a negative marker asks for
 * the layout's own character or for nothing at all, and any other value is a finished keystroke.
 * Nothing here changes at run time, so equal arguments give equal results.
 */
#include "platform/pc_keys.h"

#include <array>
#include <cstddef>

namespace korvane {

namespace {

// What a key gives with one shift key held: a character code and a scan code, or one of these.
constexpr int16_t kTyped = -1;    // the character the player's layout types, with this scan code
// A pair with this marker is passed over and the next shift key in order is tried. Alt+Shift+Tab,
// for example, finds it under Alt and Ctrl and ends at the Shift pair {0, 15}. It may stand under
// Shift, Ctrl and Alt but not in the plain column, which is the last resort and is not tested for
// it.
constexpr int16_t kSame = -2;     // the key does not feel this shift key: as if it were not held
// Unlike kSame this ends the search: the press is dropped once its pair is chosen. Only the plain
// pair of Keypad5 uses it, so that key gives nothing until Shift or Num Lock turns it into the
// digit 5.
constexpr int16_t kNothing = -3;  // no keystroke

// One cell of the table. The character is a signed 16-bit number so that the negative markers can
// stand beside real codes, 0 included, without clashing with them.
struct Pair {
  int16_t character;
  uint8_t scan;
};

// A cell whose character is left to the layout. The scan code is still fixed here, because it
// belongs to the place of the key and not to what is printed on it.
constexpr Pair Typed(uint8_t scan) { return {kTyped, scan}; }
// The scan code 0 is only a filler: a pair with kSame is never chosen, so its scan code is not
// read.
constexpr Pair kAsWithout{kSame, 0};

// What one key gives in each state. The four pairs are complete answers, not changes to the plain
// one: F1 has scan code 59 alone, 84 with Shift, 94 with Ctrl and 104 with Alt.
struct Row {
  PcKey key;
  Pair plain, shift, ctrl, alt;
  // Off unless a row sets it, so Num Lock has no effect on letters, the upper digits or the
  // separate cursor keys.
  bool num_lock = false;  // Num Lock turns Shift round (the keypad's digits)
};

// clang-format off
constexpr std::array<Row, static_cast<std::size_t>(PcKey::Count) - 1> kRows = {{
    //  key                  plain         Shift         Ctrl          Alt
    {PcKey::A,              Typed(30),    kAsWithout,   {1, 30},      {0, 30}},
    {PcKey::B,              Typed(48),    kAsWithout,   {2, 48},      {0, 48}},
    {PcKey::C,              Typed(46),    kAsWithout,   {3, 46},      {0, 46}},
    {PcKey::D,              Typed(32),    kAsWithout,   {4, 32},      {0, 32}},
    {PcKey::E,              Typed(18),    kAsWithout,   {5, 18},      {0, 18}},
    {PcKey::F,              Typed(33),    kAsWithout,   {6, 33},      {0, 33}},
    {PcKey::G,              Typed(34),    kAsWithout,   {7, 34},      {0, 34}},
    {PcKey::H,              Typed(35),    kAsWithout,   {8, 35},      {0, 35}},
    {PcKey::I,              Typed(23),    kAsWithout,   {9, 23},      {0, 23}},
    {PcKey::J,              Typed(36),    kAsWithout,   {10, 36},     {0, 36}},
    {PcKey::K,              Typed(37),    kAsWithout,   {11, 37},     {0, 37}},
    {PcKey::L,              Typed(38),    kAsWithout,   {12, 38},     {0, 38}},
    {PcKey::M,              Typed(50),    kAsWithout,   {13, 50},     {0, 50}},
    {PcKey::N,              Typed(49),    kAsWithout,   {14, 49},     {0, 49}},
    {PcKey::O,              Typed(24),    kAsWithout,   {15, 24},     {0, 24}},
    {PcKey::P,              Typed(25),    kAsWithout,   {16, 25},     {0, 25}},
    {PcKey::Q,              Typed(16),    kAsWithout,   {17, 16},     {0, 16}},
    {PcKey::R,              Typed(19),    kAsWithout,   {18, 19},     {0, 19}},
    {PcKey::S,              Typed(31),    kAsWithout,   {19, 31},     {0, 31}},
    {PcKey::T,              Typed(20),    kAsWithout,   {20, 20},     {0, 20}},
    {PcKey::U,              Typed(22),    kAsWithout,   {21, 22},     {0, 22}},
    {PcKey::V,              Typed(47),    kAsWithout,   {22, 47},     {0, 47}},
    {PcKey::W,              Typed(17),    kAsWithout,   {23, 17},     {0, 17}},
    {PcKey::X,              Typed(45),    kAsWithout,   {24, 45},     {0, 45}},
    {PcKey::Y,              Typed(21),    kAsWithout,   {25, 21},     {0, 21}},
    {PcKey::Z,              Typed(44),    kAsWithout,   {26, 44},     {0, 44}},
    {PcKey::Digit0,         Typed(11),    kAsWithout,   kAsWithout,   {0, 11}},
    {PcKey::Digit1,         Typed(2),     kAsWithout,   kAsWithout,   {0, 2}},
    {PcKey::Digit2,         Typed(3),     kAsWithout,   kAsWithout,   {0, 3}},
    {PcKey::Digit3,         Typed(4),     kAsWithout,   kAsWithout,   {0, 4}},
    {PcKey::Digit4,         Typed(5),     kAsWithout,   kAsWithout,   {0, 5}},
    {PcKey::Digit5,         Typed(6),     kAsWithout,   kAsWithout,   {0, 6}},
    {PcKey::Digit6,         Typed(7),     kAsWithout,   kAsWithout,   {0, 7}},
    {PcKey::Digit7,         Typed(8),     kAsWithout,   kAsWithout,   {0, 8}},
    {PcKey::Digit8,         Typed(9),     kAsWithout,   kAsWithout,   {0, 9}},
    {PcKey::Digit9,         Typed(10),    kAsWithout,   kAsWithout,   {0, 10}},
    {PcKey::F1,             {0, 59},      {0, 84},      {0, 94},      {0, 104}},
    {PcKey::F2,             {0, 60},      {0, 85},      {0, 95},      {0, 105}},
    {PcKey::F3,             {0, 61},      {0, 86},      {0, 96},      {0, 106}},
    {PcKey::F4,             {0, 62},      {0, 87},      {0, 97},      {0, 107}},
    {PcKey::F5,             {0, 63},      {0, 88},      {0, 98},      {0, 108}},
    {PcKey::F6,             {0, 64},      {0, 89},      {0, 99},      {0, 109}},
    {PcKey::F7,             {0, 65},      {0, 90},      {0, 100},     {0, 110}},
    {PcKey::F8,             {0, 66},      {0, 91},      {0, 101},     {0, 111}},
    {PcKey::F9,             {0, 67},      {0, 92},      {0, 102},     {0, 112}},
    {PcKey::F10,            {0, 68},      {0, 93},      {0, 103},     {0, 113}},
    {PcKey::F11,            {0, 133},     {0, 135},     {0, 137},     {0, 139}},
    {PcKey::F12,            {0, 134},     {0, 136},     {0, 138},     {0, 140}},
    // The keypad: cursor and editing keys, digits with Num Lock or Shift.
    {PcKey::Keypad0,        {0, 82},      {'0', 82},    kAsWithout,   kAsWithout,   true},  // Ins
    {PcKey::Keypad1,        {0, 79},      {'1', 79},    kAsWithout,   kAsWithout,   true},  // End
    {PcKey::Keypad2,        {0, 80},      {'2', 80},    kAsWithout,   kAsWithout,   true},  // down
    {PcKey::Keypad3,        {0, 81},      {'3', 81},    kAsWithout,   kAsWithout,   true},  // PgDn
    {PcKey::Keypad4,        {0, 75},      {'4', 75},    kAsWithout,   kAsWithout,   true},  // left
    {PcKey::Keypad5,        {kNothing, 76}, {'5', 76},  kAsWithout,   kAsWithout,   true},
    {PcKey::Keypad6,        {0, 77},      {'6', 77},    kAsWithout,   kAsWithout,   true},  // right
    {PcKey::Keypad7,        {0, 71},      {'7', 71},    kAsWithout,   kAsWithout,   true},  // Home
    {PcKey::Keypad8,        {0, 72},      {'8', 72},    kAsWithout,   kAsWithout,   true},  // up
    {PcKey::Keypad9,        {0, 73},      {'9', 73},    kAsWithout,   kAsWithout,   true},  // PgUp
    {PcKey::KeypadPeriod,   {0, 83},      {'.', 83},    kAsWithout,   kAsWithout,   true},  // Del
    {PcKey::KeypadEnter,    {13, 28},     kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::KeypadPlus,     {'+', 78},    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::KeypadMinus,    {'-', 74},    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::KeypadMultiply, {'*', 55},    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::KeypadDivide,   {'/', 53},    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Escape,         {27, 1},      kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Backspace,      {8, 14},      kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Tab,            {9, 15},      {0, 15},      kAsWithout,   kAsWithout},
    {PcKey::Enter,          {13, 28},     kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Space,          {32, 57},     kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Minus,          Typed(12),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Equals,         Typed(13),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::LeftBracket,    Typed(26),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::RightBracket,   Typed(27),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Semicolon,      Typed(39),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Apostrophe,     Typed(40),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Grave,          Typed(41),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Backslash,      Typed(43),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::BesideEnter,    Typed(43),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Comma,          Typed(51),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Period,         Typed(52),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::Slash,          Typed(53),    kAsWithout,   kAsWithout,   kAsWithout},
    {PcKey::BesideLeftShift, Typed(86),   kAsWithout,   kAsWithout,   kAsWithout},
    // Cursor and editing keys: character 0.
    {PcKey::Up,             {0, 72},      {0, 72},      {0, 141},     {0, 152}},
    {PcKey::Down,           {0, 80},      {0, 80},      {0, 145},     {0, 160}},
    {PcKey::Left,           {0, 75},      {0, 75},      {0, 115},     {0, 155}},
    {PcKey::Right,          {0, 77},      {0, 77},      {0, 116},     {0, 157}},
    {PcKey::Home,           {0, 71},      {0, 71},      {0, 119},     {0, 151}},
    {PcKey::End,            {0, 79},      {0, 79},      {0, 117},     {0, 159}},
    {PcKey::PageUp,         {0, 73},      {0, 73},      {0, 132},     {0, 153}},
    {PcKey::PageDown,       {0, 81},      {0, 81},      {0, 118},     {0, 161}},
    {PcKey::Insert,         {0, 82},      {0, 82},      {0, 146},     {0, 162}},
    {PcKey::Delete,         {0, 83},      {0, 83},      {0, 147},     {0, 163}},
}};
// clang-format on

constexpr bool InPlaceOrder() {
  // A row left out of the table would not change the array's size: the last element would be
  // zero-filled, with key None. Comparing each key with its place catches that as well as two rows
  // swapped.
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    // The + 1 steps over None, which has number 0 and no row: row 0 must be A, row 1 must be B.
    if (kRows[i].key != static_cast<PcKey>(i + 1)) return false;
  }
  return true;
}
// TranslatePcKey indexes the table without comparing keys, so a new PcKey needs its row at the
// same place in the table; otherwise the build stops here.
static_assert(InPlaceOrder(), "one row a key, in the order of PcKey");

}  // namespace

// Chooses a single pair by precedence; shift keys are not combined, so Ctrl+Shift+F1 gives the
// Ctrl pair {0, 94}. The result's route tells the caller whether the character is already decided.
PcKeyPress TranslatePcKey(PcKey key, PcModifiers modifiers) {
  const auto place = static_cast<std::size_t>(key);
  // None has no row, and Count is one past the last row's place, so both, and larger numbers, give
  // Ignore instead of a read outside the table.
  if (place == 0 || place > kRows.size()) return {};
  const Row& row = kRows[place - 1];
  // On keypad rows Num Lock and Shift cancel out. Keypad7 with Num Lock alone counts as shifted
  // and gives '7'; with both it counts as unshifted and gives {0, 71}, the Home key's pair.
  const bool shift = row.num_lock && modifiers.num_lock ? !modifiers.shift : modifiers.shift;
  // Alt before Ctrl before Shift, each only where the key feels it. While AltGr is held it types
  // the layout's characters, and Ctrl makes no control code.
  const Pair* pair = &row.plain;
  // The left Alt alone is looked at here; alt_gr matters only in the Ctrl test below.
  if (modifiers.alt && row.alt.character != kSame) {
    // The Alt pairs in the table all have character 0, so the scan code alone tells them apart:
    // Alt+A is {0, 30}.
    pair = &row.alt;
  } else if (modifiers.ctrl && row.ctrl.character != kSame && !(modifiers.alt_gr && row.ctrl.character > 0)) {
    // Reached with AltGr held only when the Ctrl pair has character 0, as for F-keys and cursor
    // keys. A letter's Ctrl pair is a code from 1 to 26, so Ctrl+AltGr+Q goes on to the plain pair
    // and types what the layout has there.
    pair = &row.ctrl;
  } else if (shift && row.shift.character != kSame) {
    // Letters and upper digits do not get here, as their Shift pair is kAsWithout. They stay on
    // the plain pair, and the layout supplies the capital or the sign.
    pair = &row.shift;
  }
  // The markers must be dealt with before the cast at the end, which would turn -3 into 253.
  if (pair->character == kNothing) return {};
  // The 0 is a placeholder: the caller puts the layout's character in its place and keeps the scan
  // code.
  if (pair->character == kTyped) return {PcKeyPress::Route::Text, {0, pair->scan}};
  // Only real codes are left, from 0 to '9' (57), so the narrowing to a byte loses nothing.
  return {PcKeyPress::Route::Keystroke, {static_cast<uint8_t>(pair->character), pair->scan}};
}

}  // namespace korvane
