// The X server calls behind XDisplay, looked up once in libX11 (and libXtst) at run time.
#include "support/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace korvane::test {

// Drives one X connection through function pointers that are looked up once per process. The
// constructor takes the table first and opens the display only when the table is there, so a
// non-null display_ also means a usable calls_. The methods that talk to the server test display_
// first, and without a connection they do nothing or give an empty or default result. Methods that
// change something end with a sync or a flush, as Xlib otherwise keeps requests in its own buffer.
// Running commands and finding the window go through the shell and need no connection.
struct XDisplay::Calls {
  Display* (*open)(const char*) = nullptr;
  int (*close)(Display*) = nullptr;
  XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
  Atom (*atom)(Display*, const char*, Bool) = nullptr;
  Status (*send)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*resize)(Display*, Window, unsigned, unsigned) = nullptr;
  int (*move)(Display*, Window, int, int) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*warp)(Display*, Window, Window, int, int, unsigned, unsigned, int, int) = nullptr;
  Bool (*query_pointer)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*) = nullptr;
  Window (*root)(Display*) = nullptr;
  int (*focus)(Display*, Window, int, Time) = nullptr;
  KeyCode (*keysym_to_keycode)(Display*, KeySym) = nullptr;
  // A pointer to a function that takes an error handler and returns the previous one.
  int (*(*set_error_handler)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*) = nullptr;
  // XTEST, for keys: may be missing.
  int (*fake_key)(Display*, unsigned, Bool, unsigned long) = nullptr;

  template <typename F>
  static void Find(void* library, F& call, const char* name) {
    // The cast takes its type from the member, and nothing compares it with the library: each
    // declaration above must match the real prototype. An unknown name leaves the member null.
    call = reinterpret_cast<F>(dlsym(library, name));
  }

  // Loaded once and kept: the libraries are not made to be unloaded and loaded again.
  static const Calls* Load() {
    // The static's initialiser runs once, even with several threads, and a failure is kept too:
    // after a null result later calls give null without trying again.
    static const Calls* const calls = [] () -> const Calls* {
      void* x11 = dlopen("libX11.so.6", RTLD_NOW);
      if (!x11) return nullptr;
      static Calls c;
      Find(x11, c.open, "XOpenDisplay");
      Find(x11, c.close, "XCloseDisplay");
      Find(x11, c.get_image, "XGetImage");
      Find(x11, c.attributes, "XGetWindowAttributes");
      Find(x11, c.atom, "XInternAtom");
      Find(x11, c.send, "XSendEvent");
      Find(x11, c.flush, "XFlush");
      Find(x11, c.resize, "XResizeWindow");
      Find(x11, c.move, "XMoveWindow");
      Find(x11, c.sync, "XSync");
      Find(x11, c.warp, "XWarpPointer");
      Find(x11, c.query_pointer, "XQueryPointer");
      Find(x11, c.root, "XDefaultRootWindow");
      Find(x11, c.focus, "XSetInputFocus");
      Find(x11, c.keysym_to_keycode, "XKeysymToKeycode");
      Find(x11, c.set_error_handler, "XSetErrorHandler");
      // Without libXtst fake_key stays null. It is left out of the check below, so only key
      // presses are lost.
      if (void* xtst = dlopen("libXtst.so.6", RTLD_NOW)) Find(xtst, c.fake_key, "XTestFakeKeyEvent");
      // One missing name refuses the whole table, which lets the methods call every pointer except
      // fake_key without testing it.
      const bool all = c.open && c.close && c.get_image && c.attributes && c.atom && c.send && c.flush && c.resize &&
                       c.move && c.sync && c.warp && c.query_pointer && c.root && c.focus && c.keysym_to_keycode &&
                       c.set_error_handler;
      return all ? &c : nullptr;
    }();
    return calls;
  }
};

namespace {
Display* Dpy(void* display) { return static_cast<Display*>(display); }
}  // namespace

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The output has been read to its end by now, so the command cannot be stuck on a full pipe
  // while pclose waits for it.
  const int rc = pclose(p);
  // An exit with 3 gives 3; an end by a signal gives -1, as a failed popen does.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::optional<XWindowId> FindGameWindow(pid_t pid) {
  // --all: this program's window (without it xdotool takes any window of either kind).
  const std::string out = RunCommand("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                     " --name '^KORVANE$' 2>/dev/null | head -n 1");
  // The pipeline's exit code is that of head, so a search without a match shows only as empty
  // output.
  if (out.empty()) return std::nullopt;
  // stoul stops at the line's end: "4194305\n" gives 4194305.
  return static_cast<XWindowId>(std::stoul(out));
}

XDisplay::XDisplay(Errors errors) : calls_(Calls::Load()) {
  if (!calls_) return;
  // Xlib keeps one handler for the whole process, so this covers other connections too and stays
  // after this object is gone.
  if (errors == Errors::Ignored) calls_->set_error_handler([](Display*, XErrorEvent*) { return 0; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The clock is read only after a failed try, so the server is asked at least once.
  while (!(display_ = calls_->open(nullptr)) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

XDisplay::~XDisplay() {
  if (display_) calls_->close(Dpy(display_));
}

std::optional<std::pair<int, int>> XDisplay::Size(XWindowId w) {
  if (const auto g = Geometry(w)) return std::make_pair((*g)[2], (*g)[3]);
  return std::nullopt;
}

std::optional<std::array<int, 4>> XDisplay::Geometry(XWindowId w) {
  XWindowAttributes a{};
  // XGetWindowAttributes returns zero on failure.
  if (!display_ || !calls_->attributes(Dpy(display_), w, &a)) return std::nullopt;
  return std::array<int, 4>{a.x, a.y, a.width, a.height};
}

std::vector<uint32_t> XDisplay::Capture(XWindowId w, int x, int y, int width, int height) {
  std::vector<uint32_t> out;
  if (!display_ || width <= 0 || height <= 0) return out;
  // The part asked for must lie inside a viewable window, or the server answers with an error:
  // fatal by default, a null image when errors are ignored.
  XImage* image = calls_->get_image(Dpy(display_), w, x, y, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // The mask drops what lies above the 24 colour bits: 0xFF102030 becomes 0x102030. With a
      // width of 4, row 1, column 2 lands at index 6.
      out.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return out;
}

uint32_t XDisplay::Pixel(XWindowId w, int x, int y) {
  const std::vector<uint32_t> one = Capture(w, x, y, 1, 1);
  // A black pixel is 0 as well; Capture tells the two apart by its empty result.
  return one.empty() ? 0 : one[0];
}

void XDisplay::Move(XWindowId w, int x, int y) {
  if (!display_) return;
  calls_->move(Dpy(display_), w, x, y);
  // Waits until the server has handled the move, not until the game has reacted to it; False keeps
  // the queued events.
  calls_->sync(Dpy(display_), False);
}

void XDisplay::Resize(XWindowId w, int width, int height) {
  if (!display_) return;
  calls_->resize(Dpy(display_), w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  calls_->sync(Dpy(display_), False);
}

void XDisplay::MovePointer(int x, int y) {
  if (!display_) return;
  // No source window makes the move unconditional, and the root as destination makes x and y
  // screen coordinates.
  calls_->warp(Dpy(display_), 0, calls_->root(Dpy(display_)), 0, 0, 0, 0, x, y);
  calls_->sync(Dpy(display_), False);
}

std::pair<int, int> XDisplay::Pointer() {
  Window root = 0, child = 0;
  // Without a connection the answer stays (-1, -1).
  int rx = -1, ry = -1, wx = 0, wy = 0;
  unsigned mask = 0;
  if (display_) {
    calls_->query_pointer(Dpy(display_), calls_->root(Dpy(display_)), &root, &child, &rx, &ry, &wx, &wy, &mask);
  }
  return {rx, ry};
}

void XDisplay::Focus(XWindowId w) {
  if (!display_) return;
  calls_->focus(Dpy(display_), w, RevertToParent, CurrentTime);
  calls_->sync(Dpy(display_), False);
}

bool XDisplay::PressKey(unsigned long keysym) {
  if (!display_ || !calls_->fake_key) return false;
  const unsigned code = calls_->keysym_to_keycode(Dpy(display_), keysym);
  // The last argument is a delay in milliseconds here, not a time stamp; CurrentTime is 0, so both
  // events go at once.
  calls_->fake_key(Dpy(display_), code, True, CurrentTime);
  calls_->fake_key(Dpy(display_), code, False, CurrentTime);
  calls_->flush(Dpy(display_));
  return true;
}

bool XDisplay::CanPressKeys() const { return display_ && calls_->fake_key; }

void XDisplay::Close(XWindowId w) {
  if (!display_) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = calls_->atom(Dpy(display_), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  // Asks the window's program to close by itself; the window is not destroyed from here. Format 32
  // above makes the data be read as longs.
  e.xclient.data.l[0] = static_cast<long>(calls_->atom(Dpy(display_), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  calls_->send(Dpy(display_), w, False, NoEventMask, &e);
  calls_->flush(Dpy(display_));
}

}  // namespace korvane::test
