#include "platform/kms/kms_host.h"

#include <fcntl.h>              // open
#include <libevdev/libevdev.h>  // the keyboards' events and key state
#include <libudev.h>            // the devices, and their coming and going
#include <linux/kd.h>           // KDSETMODE, KDSKBMODE
#include <linux/vt.h>           // VT_SETMODE, VT_RELDISP, VT_ACTIVATE
#include <poll.h>               // the wait
#include <sys/ioctl.h>          // ioctl
#include <sys/mman.h>           // the buffers' memory
#include <sys/signalfd.h>       // the terminal's switch signals, read in the wait
#include <unistd.h>             // close
#include <xf86drm.h>            // drmSetMaster, drmGetCap
#include <xf86drmMode.h>        // connectors, modes, framebuffers, page flips

#include <algorithm>  // std::sort, std::min
#include <cerrno>     // errno
#include <csignal>    // the signal masks, the crash handlers
#include <cstdlib>    // atexit
#include <cstring>    // strerror
#include <memory>     // the keyboards
#include <string>     // device paths

#include "platform/graph/graph_host.h"  // ScreenPixels, TakeDamage
#include "platform/host/host.h"         // Backend, Display, PushKeystroke, SetCtrlHeld
#include "platform/host/picture.h"      // painting into the buffers
#include "platform/host/rules.h"        // the placement, the wait, the stop signals' lifecycle
#include "platform/kms/kms_rules.h"     // connector, mode, buffers, keys, terminals
#include "platform/os/stop_signals.h"   // the pipe a stop signal wakes

namespace {

using kms::BufferTurns;
using kms::Staleness;
using kms::Terminal;
using kms::TerminalSignal;

constexpr ChannelMasks Xrgb8888{0xFF0000, 0x00FF00, 0x0000FF};
// A page flip the driver refused as busy (the last one not yet done) is
// tried again this soon.
constexpr int FlipRetryMs = 8;

// --- Finding the monitors ---------------------------------------------------------

// A connected monitor, or a connector that has none, as ConnectorForDisplay
// counts them.
struct Connector {
  std::string card;  // /dev/dri/cardN
  std::string name;  // cardN-Virtual-1
  uint32_t id = 0;
  bool connected = false;
  std::vector<drmModeModeInfo> modes;
};

std::string tried;  // what the last failure tried (KmsNoDisplayTried)

std::vector<std::string> Cards(udev* u) {
  std::vector<std::string> cards;
  udev_enumerate* e = udev_enumerate_new(u);
  if (e == nullptr) return cards;
  udev_enumerate_add_match_subsystem(e, "drm");
  udev_enumerate_add_match_sysname(e, "card[0-9]*");
  udev_enumerate_scan_devices(e);
  for (udev_list_entry* i = udev_enumerate_get_list_entry(e); i != nullptr; i = udev_list_entry_get_next(i)) {
    udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(i));
    if (d == nullptr) continue;
    if (const char* node = udev_device_get_devnode(d)) cards.emplace_back(node);
    udev_device_unref(d);
  }
  udev_enumerate_unref(e);
  // card10 after card9: by number, as the kernel counts them.
  std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return cards;
}

int OpenCard(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (tried.empty())
      tried = "the console's display " + path + " could not be opened: " + std::strerror(errno);
    return -1;
  }
  uint64_t dumb = 0;
  if (drmGetCap(fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || dumb == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void ReadConnectors(int fd, const std::string& card, std::vector<Connector>& out) {
  drmModeRes* res = drmModeGetResources(fd);
  if (res == nullptr) return;
  const std::string cardName = card.substr(card.rfind('/') + 1);
  for (int i = 0; i < res->count_connectors; ++i) {
    drmModeConnector* c = drmModeGetConnector(fd, res->connectors[i]);
    if (c == nullptr) continue;
    Connector found;
    found.card = card;
    const char* type = drmModeGetConnectorTypeName(c->connector_type);
    found.name =
        cardName + "-" + (type != nullptr ? type : "Unknown") + "-" + std::to_string(c->connector_type_id);
    found.id = c->connector_id;
    found.connected = c->connection == DRM_MODE_CONNECTED;
    found.modes.assign(c->modes, c->modes + std::max(c->count_modes, 0));
    out.push_back(std::move(found));
    drmModeFreeConnector(c);
  }
  drmModeFreeResources(res);
}

// Every connector of every card that offers dumb buffers.
std::vector<Connector> AllConnectors(udev* u, bool& anyCard) {
  std::vector<Connector> all;
  anyCard = false;
  for (const std::string& card : Cards(u)) {
    const int fd = OpenCard(card);
    if (fd < 0) continue;
    anyCard = true;
    ReadConnectors(fd, card, all);
    close(fd);
  }
  return all;
}

std::vector<kms::ConnectorSummary> Summaries(const std::vector<Connector>& all) {
  std::vector<kms::ConnectorSummary> s;
  s.reserve(all.size());
  for (const Connector& c : all) s.push_back({c.connected, static_cast<int>(c.modes.size())});
  return s;
}

int ModeOf(const Connector& c) {
  std::vector<kms::ModeSummary> s;
  for (const drmModeModeInfo& m : c.modes)
    s.push_back({m.hdisplay, m.vdisplay, static_cast<int>(m.vrefresh),
                 (m.type & DRM_MODE_TYPE_PREFERRED) != 0, (m.flags & DRM_MODE_FLAG_INTERLACE) != 0});
  return kms::ChooseMode(s);
}

// The connector --display counts to, -1 when none; says why in `tried`.
int FindDisplay(const std::vector<Connector>& all, bool anyCard, int display) {
  const int index = kms::ConnectorForDisplay(Summaries(all), display);
  if (index >= 0 || !tried.empty()) return index;
  if (!anyCard)
    tried = "the console has no display device with dumb buffers (/dev/dri/card*)";
  else if (kms::DisplayCount(Summaries(all)) == 0)
    tried = "no monitor is connected to the console's display";
  return index;
}

// --- The run's state ------------------------------------------------------------------

struct Buffer {
  uint32_t handle = 0, fb = 0, pitch = 0;
  uint64_t size = 0;
  uint8_t* pixels = nullptr;
};

struct Keyboard {
  std::string node;
  int fd = -1;
  libevdev* dev = nullptr;
  kms::CtrlKeys ctrl;
};

struct Console {
  host::DisplayOptions options;
  long long clockOffsetSeconds = 0;
  bool open = false;
  int pictureWidth = 0, pictureHeight = 0;

  udev* u = nullptr;
  udev_monitor* monitor = nullptr;

  // The display: the card, the monitor, its mode and the buffers shown on it.
  int fd = -1;
  std::string card;
  uint32_t connector = 0, crtc = 0;
  drmModeModeInfo mode{};
  drmModeCrtc* saved = nullptr;  // what the CRTC showed before, put back at the end
  bool showing = false;          // a mode is set on a monitor
  bool dirtyInPlace = false;     // one buffer, its damage told (drmModeDirtyFB)
  Buffer buffers[2];
  BufferTurns turns;
  Placement at{};
  PendingPicture pending;
  bool flipBusy = false;  // a showing waits for the driver
  bool rescan = false;    // a monitor came or went while away

  // The terminal.
  int tty = -1;
  int oldKeyboardMode = K_XLATE;
  bool vtProcess = false;
  int switchFd = -1;  // signalfd of the release and acquire signals
  sigset_t oldMask{};
  Terminal terminal = Terminal::Shown;

  std::vector<std::unique_ptr<Keyboard>> keyboards;
  kms::CtrlReading ctrlReading;
  bool ctrlHeld = false;
  bool inputArrived = false;
};

Console con;

// --- The terminal ---------------------------------------------------------------------

// What the handlers of a crash and exit() put back: plain ioctls on
// descriptors kept here, safe in a signal handler.
volatile sig_atomic_t ttyToRestore = -1;
volatile sig_atomic_t keyboardModeToRestore = K_XLATE;

void RestoreTerminal() {
  const int tty = ttyToRestore;
  if (tty < 0) return;
  ttyToRestore = -1;
  vt_mode automatic{};
  automatic.mode = VT_AUTO;
  ioctl(tty, VT_SETMODE, &automatic);
  ioctl(tty, KDSKBMODE, static_cast<long>(keyboardModeToRestore));
  ioctl(tty, KDSETMODE, KD_TEXT);
}

void OnCrash(int signal) {
  RestoreTerminal();
  raise(signal);  // SA_RESETHAND: the default action now
}

void WatchForCrashes() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreTerminal);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &crash, nullptr);
}

// The virtual terminal the clock runs on: standard input, else the
// controlling terminal, if either is one. -1 when neither is (started over
// ssh): the clock then draws without owning a terminal.
int FindTerminal() {
  int mode = 0;
  if (ioctl(STDIN_FILENO, KDGETMODE, &mode) == 0) return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0 && ioctl(fd, KDGETMODE, &mode) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Graphics mode, the keyboard off and the switches asked: all or nothing.
bool TakeTerminal() {
  con.tty = FindTerminal();
  if (con.tty < 0) return true;
  int keyboardMode = K_XLATE;
  if (ioctl(con.tty, KDGKBMODE, &keyboardMode) != 0) keyboardMode = K_XLATE;
  // Found off, the keyboard was left so by a clock that was killed: this
  // one gives it back on as it ends.
  if (keyboardMode == K_OFF) keyboardMode = K_UNICODE;
  con.oldKeyboardMode = keyboardMode;
  keyboardModeToRestore = keyboardMode;
  // The switch signals are read from a descriptor in the wait, never handled.
  sigset_t switches;
  sigemptyset(&switches);
  sigaddset(&switches, SIGUSR1);
  sigaddset(&switches, SIGUSR2);
  sigprocmask(SIG_BLOCK, &switches, &con.oldMask);
  con.switchFd = signalfd(-1, &switches, SFD_NONBLOCK | SFD_CLOEXEC);
  if (ioctl(con.tty, KDSETMODE, KD_GRAPHICS) != 0) {
    // Not this process's terminal to set: draw without it.
    close(con.switchFd);
    con.switchFd = -1;
    sigprocmask(SIG_SETMASK, &con.oldMask, nullptr);
    close(con.tty);
    con.tty = -1;
    return true;
  }
  ttyToRestore = con.tty;
  WatchForCrashes();
  ioctl(con.tty, KDSKBMODE, K_OFF);
  vt_mode process{};
  process.mode = VT_PROCESS;
  process.relsig = SIGUSR1;
  process.acqsig = SIGUSR2;
  con.vtProcess = con.switchFd >= 0 && ioctl(con.tty, VT_SETMODE, &process) == 0;
  con.terminal = Terminal::Shown;
  return true;
}

void GiveTerminalBack() {
  if (con.tty < 0) return;
  RestoreTerminal();
  if (con.switchFd >= 0) {
    signalfd_siginfo info;
    while (read(con.switchFd, &info, sizeof info) == sizeof info) {
    }  // a switch asked at the very end is the kernel's again now
    close(con.switchFd);
    con.switchFd = -1;
    sigprocmask(SIG_SETMASK, &con.oldMask, nullptr);
  }
  close(con.tty);
  con.tty = -1;
  con.vtProcess = false;
}

// --- The buffers ----------------------------------------------------------------------

void FreeBuffer(Buffer& b) {
  if (b.pixels != nullptr) munmap(b.pixels, b.size);
  if (b.fb != 0) drmModeRmFB(con.fd, b.fb);
  if (b.handle != 0) drmModeDestroyDumbBuffer(con.fd, b.handle);
  b = Buffer{};
}

bool MakeBuffer(Buffer& b, int width, int height) {
  if (drmModeCreateDumbBuffer(con.fd, width, height, 32, 0, &b.handle, &b.pitch, &b.size) != 0) return false;
  uint64_t offset = 0;
  if (drmModeAddFB(con.fd, width, height, 24, 32, b.pitch, b.handle, &b.fb) != 0 ||
      drmModeMapDumbBuffer(con.fd, b.handle, &offset) != 0) {
    FreeBuffer(b);
    return false;
  }
  void* p = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, con.fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    FreeBuffer(b);
    return false;
  }
  b.pixels = static_cast<uint8_t*>(p);
  return true;
}

PixelTarget TargetOf(const Buffer& b) {
  return {b.pixels, con.mode.hdisplay, con.mode.vdisplay, static_cast<int>(b.pitch),
          4,        Xrgb8888.red,      Xrgb8888.green,    Xrgb8888.blue};
}

// Everything, on black, where the options place it: the console is full
// screen whatever --window says.
void PaintAll(const Buffer& b, const uint32_t values[16]) {
  const PixelTarget target = TargetOf(b);
  host::DisplayOptions fullScreen = con.options;
  fullScreen.windowed = false;
  fullScreen.givenWindow = false;
  con.at = host::PlaceForOptions(target.width, target.height, ScreenWidth(), ScreenHeight(), fullScreen);
  FillTarget(target, 0);
  PaintPicture(target, con.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
               {0, 0, ScreenWidth(), ScreenHeight()}, values);
}

// --- The display ------------------------------------------------------------------------

// A CRTC that can drive the connector: the one it is on, else the first
// free one any of its encoders can reach.
uint32_t CrtcFor(drmModeRes* res, drmModeConnector* c) {
  if (drmModeEncoder* e = drmModeGetEncoder(con.fd, c->encoder_id)) {
    const uint32_t crtc = e->crtc_id;
    drmModeFreeEncoder(e);
    if (crtc != 0) return crtc;
  }
  for (int i = 0; i < c->count_encoders; ++i) {
    drmModeEncoder* e = drmModeGetEncoder(con.fd, c->encoders[i]);
    if (e == nullptr) continue;
    const uint32_t possible = e->possible_crtcs;
    drmModeFreeEncoder(e);
    for (int k = 0; k < res->count_crtcs && k < 32; ++k)
      if ((possible & (1u << k)) != 0) return res->crtcs[k];
  }
  return 0;
}

void DropOutput() {
  for (Buffer& b : con.buffers) FreeBuffer(b);
  con.showing = false;
}

// Puts back what the CRTC showed before the clock (the text console's
// framebuffer), then lets go of the card.
void CloseCard() {
  if (con.fd < 0) return;
  if (con.saved != nullptr) {
    if (con.saved->mode_valid && con.terminal == Terminal::Shown)
      drmModeSetCrtc(con.fd, con.saved->crtc_id, con.saved->buffer_id, con.saved->x, con.saved->y,
                     &con.connector, 1, &con.saved->mode);
    drmModeFreeCrtc(con.saved);
    con.saved = nullptr;
  }
  DropOutput();
  close(con.fd);
  con.fd = -1;
}

// Sets the monitor's mode showing the whole picture, in two buffers that
// take turns by page flip, or one where the driver takes drmModeDirtyFB.
bool SetUpOutput(const Connector& c) {
  DropOutput();
  const int modeIndex = ModeOf(c);
  if (modeIndex < 0) return false;
  drmModeRes* res = drmModeGetResources(con.fd);
  drmModeConnector* conn = res != nullptr ? drmModeGetConnector(con.fd, c.id) : nullptr;
  const uint32_t crtc = conn != nullptr ? CrtcFor(res, conn) : 0;
  if (conn != nullptr) drmModeFreeConnector(conn);
  if (res != nullptr) drmModeFreeResources(res);
  if (crtc == 0) return false;
  con.connector = c.id;
  con.crtc = crtc;
  con.mode = c.modes[modeIndex];
  if (con.saved == nullptr) con.saved = drmModeGetCrtc(con.fd, crtc);
  if (!MakeBuffer(con.buffers[0], con.mode.hdisplay, con.mode.vdisplay)) return false;
  // Black until the picture is drawn: InitGraph opens the display before
  // the screen has memory; the first showing paints it all.
  FillTarget(TargetOf(con.buffers[0]), 0);
  con.pending.whole = true;
  if (drmModeSetCrtc(con.fd, con.crtc, con.buffers[0].fb, 0, 0, &con.connector, 1, &con.mode) != 0) {
    tried = "the console's display " + con.card + " is held by another program";
    DropOutput();
    return false;
  }
  // A driver without a dirty hook answers ENOSYS, and shows what is in the
  // buffer it scans out as it is: that one flips.
  con.dirtyInPlace = drmModeDirtyFB(con.fd, con.buffers[0].fb, nullptr, 0) != -ENOSYS;
  if (!con.dirtyInPlace) {
    if (!MakeBuffer(con.buffers[1], con.mode.hdisplay, con.mode.vdisplay)) {
      con.dirtyInPlace = true;  // one buffer then, painted in place
    } else {
      con.turns = BufferTurns{};  // both lack the picture
      con.turns.back = 1;
    }
  }
  con.showing = true;
  con.flipBusy = false;
  return true;
}

// The monitor to show on now: the one shown on while it stays connected,
// else the one --display counts to, else the first.
bool FindAndSetUpOutput() {
  bool anyCard = false;
  std::vector<Connector> all;
  ReadConnectors(con.fd, con.card, all);
  anyCard = true;
  for (const Connector& c : all)
    if (c.id == con.connector && c.connected && !c.modes.empty()) return SetUpOutput(c);
  int index = FindDisplay(all, anyCard, con.options.display);
  if (index < 0) index = FindDisplay(all, anyCard, 0);
  return index >= 0 && SetUpOutput(all[index]);
}

// Paints what changed into the buffer to show, and shows it.
void Show() {
  if (!con.showing || con.terminal != Terminal::Shown || !GraphIsOpen()) return;
  uint32_t values[16];
  const PixelRect area = AreaToPaint(con.pending, Xrgb8888, values);
  if (!con.pending.whole && area.width <= 0) return;
  if (con.dirtyInPlace) {
    Buffer& b = con.buffers[0];
    drmModeClip clip{};
    if (con.pending.whole) {
      PaintAll(b, values);
      clip = {0, 0, con.mode.hdisplay, con.mode.vdisplay};
    } else {
      const PixelRect r =
          PaintPicture(TargetOf(b), con.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
      if (r.width <= 0 || r.height <= 0) {
        MarkShown(con.pending, values);
        return;
      }
      clip = {static_cast<uint16_t>(r.x), static_cast<uint16_t>(r.y), static_cast<uint16_t>(r.x + r.width),
              static_cast<uint16_t>(r.y + r.height)};
    }
    drmModeDirtyFB(con.fd, b.fb, &clip, 1);
    MarkShown(con.pending, values);
    return;
  }
  const Staleness paint = kms::PaintBack(con.turns, Staleness{con.pending.whole, area});
  Buffer& back = con.buffers[con.turns.back];
  if (paint.whole)
    PaintAll(back, values);
  else
    PaintPicture(TargetOf(back), con.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), paint.area, values);
  // No flip event is asked for: it would wake the clock a second time each
  // second. The flip is done long before the next showing, a second later;
  // one still busy (Ctrl held) is tried again shortly.
  if (drmModePageFlip(con.fd, con.crtc, back.fb, 0, nullptr) != 0) {
    con.flipBusy = errno == EBUSY;
    return;
  }
  con.flipBusy = false;
  kms::Flipped(con.turns);
  MarkShown(con.pending, values);
}

// --- The keyboards ------------------------------------------------------------------------

bool IsKeyboard(libevdev* dev) {
  return libevdev_has_event_code(dev, EV_KEY, KEY_A) || libevdev_has_event_code(dev, EV_KEY, KEY_ENTER) ||
         libevdev_has_event_code(dev, EV_KEY, KEY_SPACE);
}

void AddKeyboard(const char* node) {
  if (node == nullptr) return;
  for (const auto& k : con.keyboards)
    if (k->node == node) return;
  const int fd = open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  libevdev* dev = nullptr;
  if (libevdev_new_from_fd(fd, &dev) != 0 || !IsKeyboard(dev)) {
    if (dev != nullptr) libevdev_free(dev);
    close(fd);
    return;
  }
  auto k = std::make_unique<Keyboard>();
  k->node = node;
  k->fd = fd;
  k->dev = dev;
  k->ctrl = {libevdev_get_event_value(dev, EV_KEY, KEY_LEFTCTRL) != 0,
             libevdev_get_event_value(dev, EV_KEY, KEY_RIGHTCTRL) != 0};
  con.keyboards.push_back(std::move(k));
}

void FreeKeyboard(Keyboard& k) {
  libevdev_free(k.dev);
  close(k.fd);
}

void FindKeyboards() {
  udev_enumerate* e = udev_enumerate_new(con.u);
  if (e == nullptr) return;
  udev_enumerate_add_match_subsystem(e, "input");
  udev_enumerate_add_match_sysname(e, "event[0-9]*");
  udev_enumerate_scan_devices(e);
  for (udev_list_entry* i = udev_enumerate_get_list_entry(e); i != nullptr; i = udev_list_entry_get_next(i)) {
    udev_device* d = udev_device_new_from_syspath(con.u, udev_list_entry_get_name(i));
    if (d == nullptr) continue;
    AddKeyboard(udev_device_get_devnode(d));
    udev_device_unref(d);
  }
  udev_enumerate_unref(e);
}

void SyncCtrl(bool justReturned = false) {
  std::vector<kms::CtrlKeys> keys;
  for (const auto& k : con.keyboards) keys.push_back(k->ctrl);
  const bool held =
      con.terminal == Terminal::Shown && kms::ReadCtrl(con.ctrlReading, kms::CtrlHeld(keys), justReturned);
  if (held == con.ctrlHeld) return;
  con.ctrlHeld = held;
  SetCtrlHeld(held);
  con.inputArrived = true;
}

// Whether either of two keys is down on any keyboard.
bool Down(uint32_t left, uint32_t right) {
  for (const auto& k : con.keyboards)
    if (libevdev_get_event_value(k->dev, EV_KEY, left) != 0 ||
        libevdev_get_event_value(k->dev, EV_KEY, right) != 0)
      return true;
  return false;
}

void OnKey(const input_event& ev) {
  if (ev.code == KEY_LEFTCTRL || ev.code == KEY_RIGHTCTRL) return;  // the state says it
  if (con.terminal != Terminal::Shown) return;                      // typed on another terminal
  // The keys as they are down, not Ctrl as the themes read it (the Ctrl
  // of a switch back is held, if not read).
  const kms::KeyAction action =
      kms::ActOnKey(ev.code, ev.value, Down(KEY_LEFTCTRL, KEY_RIGHTCTRL), Down(KEY_LEFTALT, KEY_RIGHTALT));
  if (action.kind == kms::KeyAction::SwitchTerminal) {
    if (con.tty >= 0) ioctl(con.tty, VT_ACTIVATE, action.terminal);
  } else if (action.kind == kms::KeyAction::Keystroke) {
    PushKeystroke(action.byte);
    con.inputArrived = true;
  }
}

// Reads what a keyboard has; false when it went away.
bool ReadKeyboard(Keyboard& k) {
  int flag = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    input_event ev{};
    const int rc = libevdev_next_event(k.dev, flag, &ev);
    if (rc == -EAGAIN) {
      if (flag == LIBEVDEV_READ_FLAG_NORMAL) break;
      flag = LIBEVDEV_READ_FLAG_NORMAL;  // caught up after dropped events
      continue;
    }
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      flag = LIBEVDEV_READ_FLAG_SYNC;  // the state is brought up to date; nothing typed
      continue;
    }
    if (rc != LIBEVDEV_READ_STATUS_SUCCESS) return rc != -ENODEV && rc != -EBADF;
    if (ev.type == EV_KEY && flag == LIBEVDEV_READ_FLAG_NORMAL) OnKey(ev);
  }
  k.ctrl = {libevdev_get_event_value(k.dev, EV_KEY, KEY_LEFTCTRL) != 0,
            libevdev_get_event_value(k.dev, EV_KEY, KEY_RIGHTCTRL) != 0};
  return true;
}

// --- Devices coming and going --------------------------------------------------------------

void StartMonitor() {
  // Without udev's daemon (an initramfs, a container) the kernel's own
  // announcements are what there is.
  const bool daemon = access("/run/udev/control", F_OK) == 0;
  con.monitor = udev_monitor_new_from_netlink(con.u, daemon ? "udev" : "kernel");
  if (con.monitor == nullptr) return;
  udev_monitor_filter_add_match_subsystem_devtype(con.monitor, "drm", nullptr);
  udev_monitor_filter_add_match_subsystem_devtype(con.monitor, "input", nullptr);
  if (udev_monitor_enable_receiving(con.monitor) != 0) {
    udev_monitor_unref(con.monitor);
    con.monitor = nullptr;
  }
}

void OnDevice() {
  udev_device* d = udev_monitor_receive_device(con.monitor);
  if (d == nullptr) return;
  const char* subsystem = udev_device_get_subsystem(d);
  const char* action = udev_device_get_action(d);
  const char* node = udev_device_get_devnode(d);
  const std::string what = subsystem != nullptr ? subsystem : "";
  const std::string act = action != nullptr ? action : "";
  if (what == "input" && act == "add") {
    AddKeyboard(node);
  } else if (what == "input" && act == "remove" && node != nullptr) {
    std::erase_if(con.keyboards, [&](const std::unique_ptr<Keyboard>& k) {
      if (k->node != node) return false;
      FreeKeyboard(*k);
      return true;
    });
    SyncCtrl();
  } else if (what == "drm" && node != nullptr && con.card == node) {
    // A monitor plugged or unplugged (a "change" with HOTPLUG=1).
    if (con.terminal == Terminal::Shown)
      FindAndSetUpOutput();
    else
      con.rescan = true;
  }
  udev_device_unref(d);
}

// --- Switching terminals ---------------------------------------------------------------------

void OnSwitch() {
  signalfd_siginfo info{};
  while (read(con.switchFd, &info, sizeof info) == sizeof info) {
    const TerminalSignal signal =
        info.ssi_signo == SIGUSR1 ? TerminalSignal::Release : TerminalSignal::Acquire;
    const kms::TerminalStep step = kms::OnTerminalSignal(con.terminal, signal);
    // What was typed until now was typed elsewhere, the Ctrl+Alt+Fn that
    // switched back among it: read as the key state, never as keystrokes.
    if (step.next == Terminal::Shown && con.terminal == Terminal::Away)
      for (const auto& k : con.keyboards) ReadKeyboard(*k);
    con.terminal = step.next;
    if (step.dropMaster) drmDropMaster(con.fd);
    if (step.acknowledgeRelease) ioctl(con.tty, VT_RELDISP, 1);
    if (step.acknowledgeAcquire) ioctl(con.tty, VT_RELDISP, VT_ACKACQ);
    if (step.takeMaster) drmSetMaster(con.fd);
    if (step.repaintWhole) {
      // The other terminal's program may have set a mode of its own, or a
      // monitor came or went meanwhile.
      if (con.rescan || !con.showing) {
        con.rescan = false;
        FindAndSetUpOutput();
      } else if (drmModeSetCrtc(con.fd, con.crtc, con.buffers[con.dirtyInPlace ? 0 : 1 - con.turns.back].fb,
                                0, 0, &con.connector, 1, &con.mode) != 0) {
        FindAndSetUpOutput();
      }
      // Both buffers again: the picture on black, whatever was drawn meanwhile.
      con.pending.whole = true;
      con.turns.buffer[0].whole = con.turns.buffer[1].whole = true;
    }
    // Ctrl let go while away, or held on coming back: the state says which.
    for (const auto& k : con.keyboards) ReadKeyboard(*k);
    SyncCtrl(step.repaintWhole);
  }
}

// --- The wait ---------------------------------------------------------------------------------

// Waits up to `ms` (0: not at all) for a key, a switch, a device or a stop
// signal, and handles what came.
void Dispatch(int ms) {
  std::vector<pollfd> fds;
  fds.push_back({static_cast<int>(StopSignalHandle()), POLLIN, 0});
  fds.push_back({con.switchFd, POLLIN, 0});
  fds.push_back({con.monitor != nullptr ? udev_monitor_get_fd(con.monitor) : -1, POLLIN, 0});
  for (const auto& k : con.keyboards) fds.push_back({k->fd, POLLIN, 0});
  if (poll(fds.data(), fds.size(), ms) <= 0) return;
  if ((fds[1].revents & POLLIN) != 0) OnSwitch();
  if ((fds[2].revents & POLLIN) != 0) OnDevice();
  // The keyboards as they were when poll looked: OnDevice may have added
  // one since.
  std::vector<Keyboard*> gone;
  for (size_t i = 3; i < fds.size() && i - 3 < con.keyboards.size(); ++i) {
    Keyboard& k = *con.keyboards[i - 3];
    if (fds[i].revents == 0 || k.fd != fds[i].fd) continue;
    if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || !ReadKeyboard(k)) gone.push_back(&k);
  }
  if (!gone.empty()) {
    std::erase_if(con.keyboards, [&](const std::unique_ptr<Keyboard>& k) {
      if (std::find(gone.begin(), gone.end(), k.get()) == gone.end()) return false;
      FreeKeyboard(*k);
      return true;
    });
  }
  SyncCtrl();
}

// The console's side of the shared wait.
class KmsConnection final : public host::Connection {
 public:
  // Back from another terminal, a monitor changed, a flip retried.
  void Present() override { Show(); }
  bool HandlePending() override {
    con.inputArrived = false;
    Dispatch(0);
    return con.inputArrived;
  }
  bool WaitUpTo(int ms) override {
    con.inputArrived = false;
    if (con.flipBusy && con.terminal == Terminal::Shown) ms = std::min(ms, FlipRetryMs);
    Dispatch(ms);
    return con.inputArrived;
  }
};

KmsConnection connection;

class KmsBackend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(con.clockOffsetSeconds); }

  void Poll() override {
    host::EndIfSignalled();
    if (con.open) Dispatch(0);
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    if (!con.open) {
      host::EndIfSignalled();
      return;
    }
    host::PresentAndWaitOn(connection, last, maxMs, con.clockOffsetSeconds);
  }
};

KmsBackend backend;

// --- Opening and closing -------------------------------------------------------------------------

void CloseAll() {
  for (const auto& k : con.keyboards) FreeKeyboard(*k);
  con.keyboards.clear();
  CloseCard();
  GiveTerminalBack();
  if (con.monitor != nullptr) udev_monitor_unref(con.monitor);
  con.monitor = nullptr;
  if (con.u != nullptr) udev_unref(con.u);
  con.u = nullptr;
  if (con.ctrlHeld) SetCtrlHeld(false);
  con.ctrlHeld = false;
  con.open = false;
}

bool OpenConsole(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  con.u = udev_new();
  if (con.u == nullptr) return false;
  bool anyCard = false;
  const std::vector<Connector> all = AllConnectors(con.u, anyCard);
  const int index = FindDisplay(all, anyCard, con.options.display);
  if (index < 0) return false;
  const Connector& chosen = all[index];
  const int modeIndex = ModeOf(chosen);
  if (modeIndex < 0) return false;
  const drmModeModeInfo& m = chosen.modes[modeIndex];
  if (con.options.scale > FitScale(m.hdisplay, m.vdisplay, width, height)) return false;
  con.card = chosen.card;
  con.fd = OpenCard(con.card);
  if (con.fd < 0) return false;
  con.pictureWidth = width;
  con.pictureHeight = height;
  con.pending = PendingPicture{};
  // The terminal in graphics mode before the mode is set: the text
  // console would draw over the picture otherwise.
  TakeTerminal();
  if (!SetUpOutput(chosen)) return false;
  FindKeyboards();
  SyncCtrl();
  StartMonitor();
  return true;
}

bool Open(int width, int height) {
  tried.clear();
  // A signal is noted from here on and wakes the wait: the clock gives the
  // terminal back before it dies of it.
  host::DeferStopSignals();
  if (!OpenConsole(width, height)) {
    CloseAll();
    host::DieOfDeferredSignal();
    return false;
  }
  con.open = true;
  return true;
}

void Close() {
  CloseAll();
  // A signal noted after the run loop's last look is not lost.
  host::DieOfDeferredSignal();
}

class KmsDisplay final : public host::Display {
 public:
  bool Open(int width, int height) const override { return ::Open(width, height); }
  void Close() const override { ::Close(); }
};

const KmsDisplay kmsDisplay;

// Every connector, read once for a question asked before the run.
std::vector<Connector> Survey(bool& anyCard) {
  tried.clear();
  udev* u = udev_new();
  anyCard = false;
  if (u == nullptr) return {};
  std::vector<Connector> all = AllConnectors(u, anyCard);
  udev_unref(u);
  return all;
}

}  // namespace

void InstallKmsHost(const host::DisplayOptions& options, long long clockOffsetSeconds) {
  con.options = options;
  con.clockOffsetSeconds = clockOffsetSeconds;
  SetDisplay(&kmsDisplay);
  SetBackend(&backend);
}

int KmsMaxScale(int display) {
  bool anyCard = false;
  const std::vector<Connector> all = Survey(anyCard);
  const int index = FindDisplay(all, anyCard, display);
  if (index < 0) return -1;
  const int mode = ModeOf(all[index]);
  if (mode < 0) return -1;
  return FitScale(all[index].modes[mode].hdisplay, all[index].modes[mode].vdisplay, PictureWidth,
                  PictureHeight);
}

bool KmsMonitors(std::vector<host::DisplayInfo>& monitors) {
  monitors.clear();
  bool anyCard = false;
  const std::vector<Connector> all = Survey(anyCard);
  if (!anyCard) {
    FindDisplay(all, anyCard, 0);
    return false;
  }
  for (const Connector& c : all) {
    if (!c.connected || c.modes.empty()) continue;
    const int mode = ModeOf(c);
    if (mode < 0) continue;
    monitors.push_back({c.name, 0, 0, c.modes[mode].hdisplay, c.modes[mode].vdisplay});
  }
  return true;
}

bool KmsAvailable() {
  bool anyCard = false;
  const std::vector<Connector> all = Survey(anyCard);
  return kms::DisplayCount(Summaries(all)) > 0;
}

std::string KmsNoDisplayTried() { return tried; }
