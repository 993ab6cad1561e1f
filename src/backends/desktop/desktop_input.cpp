// The desktop machine's input: the window system's events, key presses and typed text into the
// PC's keystroke queue, the pointer into the mouse driver, and the driver's warps back out to
// the system pointer.
#include "backends/desktop/desktop_machine.h"

#include "backends/desktop/key_map.h"
#include "view/board_choice.h"

namespace korvane {

void DesktopMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw MachineStop{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw MachineStop{0};
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
          break;  // the picture in the window stays as it is
        default:
          // Resized, uncovered, shown again: measured again and drawn anew.
          Remeasure();
          RedrawWhole();
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      if (replay_) HandleReplayKey(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      HandlePointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A click takes the help away and goes no further.
      if (video_.help_on) {
        HideHelp();
        break;
      }
      // At the board choice a click on a board's picture is its digit key.
      if (event.button.button == SDL_BUTTON_LEFT && !replay_) {
        const GamePoint at = WindowPointToGame(event.button.x, event.button.y);
        const Keystroke key = ClickAsKey(InputWantedNow(), at.x, at.y);
        if (key.character != 0) {
          Keyboard().Push(key);
          break;
        }
      }
      HandlePointer(event.button.x, event.button.y);
      if (Mouse().installed && !replay_) {
        if (event.button.button == SDL_BUTTON_LEFT) Mouse().OnPress(0);
        if (event.button.button == SDL_BUTTON_RIGHT) Mouse().OnPress(1);
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      DropTextures();
      RedrawWhole();
      break;
    case SDL_RENDER_TARGETS_RESET:
      RedrawWhole();
      break;
    default:
      if (pad_.on) HandlePadEvent(event);
      break;
  }
}

// ---- Keys ------------------------------------------------------------------------------------

void DesktopMachine::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const uint16_t mod = key.keysym.mod;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Whatever text this press makes belongs to it; a new press starts afresh.
  input_.drop_text = true;
  input_.text_scan = 0;
  // The window's own keys never reach the game.
  const bool fullscreen_key = ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt && !ctrl) ||
                              (sc == SDL_SCANCODE_F11 && !alt && !ctrl);
  const bool screenshot_key = sc == SDL_SCANCODE_F5 && ctrl && !alt;
  const bool mute_key = sc == SDL_SCANCODE_F8 && ctrl && !alt;
  const bool speed_key = (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12) && ctrl && !alt;
  if (HelpTakesKey(key, fullscreen_key || screenshot_key || mute_key || speed_key)) return;
  if (fullscreen_key) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (screenshot_key) {
    if (!key.repeat) RequestScreenshot();
    return;
  }
  if (mute_key) {
    if (!key.repeat) MuteKey();
    return;
  }
  if (speed_key) {
    if (!key.repeat && !replay_) StepSpeed(sc == SDL_SCANCODE_F12 ? 1 : -1);  // a replay has + and -
    return;
  }
  // A replay's keys; the game hears only the recording.
  if (replay_) {
    HandleReplayKey(key);
    return;
  }
  const KeyTranslation t = TranslateKeyDown(sc, mod);
  switch (t.route) {
    case KeyTranslation::Route::Ignore:
      break;
    case KeyTranslation::Route::Keystroke:
      Keyboard().Push(t.key);
      break;
    case KeyTranslation::Route::Text:
      // The character comes with the text event that follows.
      input_.drop_text = false;
      input_.text_scan = t.key.scan;
      break;
  }
}

void DesktopMachine::HandleText(const char* text) {
  if (input_.drop_text) return;
  for (const char32_t c : DecodeUtf8(text)) {
    if (const auto pc = UnicodeToCp437(c)) {
      Keyboard().Push({*pc, input_.text_scan});
      input_.text_scan = 0;  // a press makes one keystroke; more characters come with no scan code
    }
  }
}

// ---- The pointer -----------------------------------------------------------------------------

void DesktopMachine::HandlePointer(int window_x, int window_y) {
  if (!Mouse().installed || replay_) return;
  if (input_.warp_pending) {
    input_.warp_pending = false;
    if (window_x == input_.warp_x && window_y == input_.warp_y) return;
  }
  const GamePoint g = WindowPointToGame(window_x, window_y);
  Mouse().OnMove(g.x, g.y);
}

GamePoint DesktopMachine::WindowPointToGame(int window_x, int window_y) {
  // Window coordinates to pixels of the drawing (they differ on high-density screens).
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(video_.window, &win_w, &win_h);
  SDL_GetRendererOutputSize(video_.renderer, &out_w, &out_h);
  const int px = win_w > 0 ? static_cast<int>(static_cast<int64_t>(window_x) * out_w / win_w) : window_x;
  const int py = win_h > 0 ? static_cast<int>(static_cast<int64_t>(window_y) * out_h / win_h) : window_y;
  return WindowToGame(px, py, CurrentPictureRect());
}

void DesktopMachine::OnMouseWarped() {
  if (!Mouse().installed || !video_.window) return;
  video_.shown.Redraw();
  if (replay_) return;  // the player's own pointer stays where it is
  // The system pointer is the player's: it is moved only while it is over the window and the
  // window has the focus. Elsewhere the game's pointer waits at its new place and follows the
  // system pointer again when that comes back over the window.
  if ((SDL_GetWindowFlags(video_.window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  if (SDL_GetMouseFocus() != video_.window) return;
  const GamePoint p = GameToWindow(Mouse().X(), Mouse().Y(), CurrentPictureRect());
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(video_.window, &win_w, &win_h);
  SDL_GetRendererOutputSize(video_.renderer, &out_w, &out_h);
  const int wx = out_w > 0 ? static_cast<int>(static_cast<int64_t>(p.x) * win_w / out_w) : p.x;
  const int wy = out_h > 0 ? static_cast<int>(static_cast<int64_t>(p.y) * win_h / out_h) : p.y;
  SDL_WarpMouseInWindow(video_.window, wx, wy);
  input_.warp_pending = true;
  input_.warp_x = wx;
  input_.warp_y = wy;
}

}  // namespace korvane
