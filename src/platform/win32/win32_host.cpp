// The Win32 host, from the template host (platform/host/template_host.cpp):
// the same functions, with Windows' calls where the memory was.
#include "platform/win32/win32_host.h"

#include <windows.h>  // windows, GDI, messages

#include <algorithm>  // min, max
#include <vector>     // the windows, the monitors

#include "platform/host/keys.h"        // which keys end the clock
#include "platform/host/rules.h"       // placement, sizes, one close, the wait, the stop signals
#include "platform/os/stop_signals.h"  // StopSignalHandle
#include "platform/os/text_win32.h"    // ToUtf8

namespace {

using host::DisplayInfo;
using host::DisplayOptions;

constexpr wchar_t ClassName[] = L"deskclock";
constexpr uint32_t Black = 0;
constexpr ChannelMasks Masks{0xFF0000, 0x00FF00, 0x0000FF};
// A saver ends on a mouse move of more than this many pixels from where the
// pointer was first seen: a table knocked is no move.
constexpr int MouseSlack = 4;

// One window the picture is shown in, with its DIB section: the program's
// one window, or one a monitor for the screen saver.
struct Surface {
  HWND window = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  Placement at{0, 0, 0};
  bool whole = true;  // paint it all next time: new, resized, or exposed
};

struct Win32State {
  DisplayOptions options;
  long long clockOffsetSeconds = 0;
  SaverMode saver = SaverMode::None;
  HWND previewParent = nullptr;
  std::vector<Surface> surfaces;
  PendingPicture pending;
  bool open = false;
  bool fullScreen = false;  // a window of its own over a whole monitor
  RECT windowedFrame{};     // where the window was before F11
  bool inputCame = false;   // a key or a change the wait returns for
  host::CloseOnce close;    // the one Esc a close request gives
  bool mouseSeen = false;
  POINT mouseFirst{};
  int refusedScale = -1;  // ScaleRefusedInFrame
};

Win32State state;

// --- Monitors --------------------------------------------------------------

struct Monitor {
  HMONITOR handle;
  RECT area, work;
  std::string name;
};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(list);
  const Monitor m{handle, info.rcMonitor, info.rcWork, ToUtf8(info.szDevice)};
  // The primary first, then Windows' order: the order --display counts.
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0)
    monitors.insert(monitors.begin(), m);
  else
    monitors.push_back(m);
  return TRUE;
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

constexpr DWORD WindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD FullScreenStyle = WS_POPUP;

// What a window's frame adds to its inside, at the monitor's DPI.
SIZE FrameOf(HMONITOR monitor) {
  UINT dpi = 96;
  HDC screen = GetDC(nullptr);
  if (screen != nullptr) {
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  (void)monitor;
  RECT r{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&r, WindowedStyle, FALSE, 0, dpi);
  return {Width(r), Height(r)};
}

// --- Showing -----------------------------------------------------------------

void FreeBitmap(Surface& s) {
  if (s.memory != nullptr) {
    SelectObject(s.memory, s.previous);
    DeleteDC(s.memory);
  }
  if (s.bitmap != nullptr) DeleteObject(s.bitmap);
  s.memory = nullptr;
  s.bitmap = nullptr;
  s.bits = nullptr;
  s.width = s.height = 0;
}

// The DIB section the picture is painted in: 32 bits a pixel, top row
// first, the size of the window's inside.
bool MakeBitmap(Surface& s, int width, int height) {
  FreeBitmap(s);
  if (width <= 0 || height <= 0) return true;  // minimised: nothing to paint in
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  s.memory = CreateCompatibleDC(nullptr);
  if (s.bitmap == nullptr || s.memory == nullptr || bits == nullptr) {
    FreeBitmap(s);
    return false;
  }
  s.previous = SelectObject(s.memory, s.bitmap);
  s.bits = static_cast<uint32_t*>(bits);
  s.width = width;
  s.height = height;
  s.whole = true;
  return true;
}

// Where the picture goes in a surface, as the options ask (a screen
// saver's windows as full screen and a given window do).
Placement PlaceIn(const Surface& s) {
  DisplayOptions asked = state.options;
  if (state.saver != SaverMode::None) asked = {};
  if (state.saver == SaverMode::Preview) asked.givenWindow = true;
  return host::PlaceForOptions(s.width, s.height, ScreenWidth(), ScreenHeight(), asked);
}

void Send(const Surface& s, const PixelRect& r) {
  if (r.width <= 0 || r.height <= 0) return;
  HDC dc = GetDC(s.window);
  if (dc == nullptr) return;
  BitBlt(dc, r.x, r.y, r.width, r.height, s.memory, r.x, r.y, SRCCOPY);
  ReleaseDC(s.window, dc);
}

// Paints what changed into each surface and sends that part of it.
void Show() {
  if (!state.open || !GraphIsOpen()) return;
  uint32_t values[16];
  const PixelRect area = AreaToPaint(state.pending, Masks, values);
  const PixelRect all{0, 0, ScreenWidth(), ScreenHeight()};
  GdiFlush();
  for (Surface& s : state.surfaces) {
    if (s.bits == nullptr) continue;
    const PixelTarget target{reinterpret_cast<uint8_t*>(s.bits),
                             s.width,
                             s.height,
                             s.width * 4,
                             4,
                             Masks.red,
                             Masks.green,
                             Masks.blue};
    const bool whole = s.whole || state.pending.whole;
    if (whole) {
      s.at = PlaceIn(s);
      FillTarget(target, Black);
      PaintPicture(target, s.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), all, values);
      Send(s, {0, 0, s.width, s.height});
      s.whole = false;
    } else if (area.width > 0) {
      Send(s, PaintPicture(target, s.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values));
    }
  }
  MarkShown(state.pending, values);
}

Surface* SurfaceOf(HWND window) {
  for (Surface& s : state.surfaces)
    if (s.window == window) return &s;
  return nullptr;
}

// --- Input -------------------------------------------------------------------

// Ctrl's state, handed on; a change wakes the wait, since holding it
// steps the themes at once.
void SetCtrl(bool held) {
  static bool last = false;
  if (held != last) state.inputCame = true;
  last = held;
  SetCtrlHeld(held);
}

void PushClose() {
  state.inputCame = true;
  state.close.Request();
}

void ToggleFullScreen(HWND window) {
  Surface* s = SurfaceOf(window);
  if (s == nullptr) return;
  if (!state.fullScreen) {
    GetWindowRect(window, &state.windowedFrame);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    SetWindowLongPtrW(window, GWL_STYLE, FullScreenStyle | WS_VISIBLE);
    SetWindowPos(window, HWND_TOP, info.rcMonitor.left, info.rcMonitor.top, Width(info.rcMonitor),
                 Height(info.rcMonitor), SWP_FRAMECHANGED);
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, WindowedStyle | WS_VISIBLE);
    const RECT& r = state.windowedFrame;
    SetWindowPos(window, nullptr, r.left, r.top, Width(r), Height(r), SWP_FRAMECHANGED | SWP_NOZORDER);
    SetThreadExecutionState(ES_CONTINUOUS);
  }
  state.fullScreen = !state.fullScreen;
}

// A key pressed: Ctrl's state, the full-screen toggle in a window of the
// clock's own, and the shared rule for the rest.
void OnKey(HWND window, WPARAM virtualKey, LPARAM flags) {
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool alt = (flags & (1 << 29)) != 0;
  SetCtrl(ctrl);
  if (state.saver == SaverMode::Preview) return;  // the settings dialog's keys
  const auto character =
      static_cast<char32_t>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR) & 0x7FFFFFFF);
  const PressedKey press = KeyFromVirtualKey(static_cast<uint32_t>(virtualKey), character, ctrl, alt);
  if (state.options.windowed && state.saver == SaverMode::None && IsFullScreenToggle(press)) {
    ToggleFullScreen(window);
    return;
  }
  if (!EndsClock(press)) return;
  state.inputCame = true;
  PushKeystroke(KeystrokeByte(press));
}

// The screen saver ends on a move of the mouse from where it was as the
// saver started: more than a few pixels, not the shake of a desk.
void OnMouseMove(LPARAM where) {
  if (state.saver != SaverMode::EveryMonitor) return;
  POINT p{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  GetCursorPos(&p);
  if (!state.mouseSeen) {  // the pointer was nowhere Windows could tell at the start
    state.mouseSeen = true;
    state.mouseFirst = p;
    return;
  }
  if (std::abs(p.x - state.mouseFirst.x) > MouseSlack || std::abs(p.y - state.mouseFirst.y) > MouseSlack)
    PushClose();
}

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      const Surface* s = SurfaceOf(window);
      if (s != nullptr && s->memory != nullptr && !s->whole) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, Width(r), Height(r), s->memory, r.left, r.top, SRCCOPY);
      } else {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        state.inputCame = true;  // painted whole at the next showing
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT: {
      // Another program asks for the picture (a preview's owner, through
      // PrintWindow): the memory as it was last shown.
      const Surface* s = SurfaceOf(window);
      if (s != nullptr && s->memory != nullptr)
        BitBlt(reinterpret_cast<HDC>(w), 0, 0, s->width, s->height, s->memory, 0, 0, SRCCOPY);
      return 0;
    }
    case WM_SIZE: {
      Surface* s = SurfaceOf(window);
      if (s == nullptr) return 0;
      const int width = LOWORD(l), height = HIWORD(l);
      if (w != SIZE_MINIMIZED && (width != s->width || height != s->height)) {
        MakeBitmap(*s, width, height);
        state.inputCame = true;
      }
      if (w == SIZE_RESTORED || w == SIZE_MAXIMIZED) state.inputCame = true;
      return 0;
    }
    case WM_DPICHANGED: {
      // A window moved to a monitor of another DPI takes the size Windows
      // suggests there; full screen keeps its monitor's size.
      if (!state.fullScreen && state.saver == SaverMode::None) {
        const RECT* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window, nullptr, r->left, r->top, Width(*r), Height(*r), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: OnKey(window, w, l); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: SetCtrl((GetKeyState(VK_CONTROL) & 0x8000) != 0); return 0;
    case WM_KILLFOCUS: SetCtrl(false); return 0;
    case WM_SYSCOMMAND:
      // Alt alone opens no menu; the screen saver and the monitor's
      // power-off wait while the clock is full screen.
      if ((w & 0xFFF0) == SC_KEYMENU) return 0;
      if (((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_MONITORPOWER) &&
          (state.fullScreen || state.saver != SaverMode::None))
        return 0;
      break;
    case WM_MOUSEMOVE: OnMouseMove(l); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      if (state.saver == SaverMode::EveryMonitor) PushClose();
      return 0;
    case WM_SETCURSOR:
      if (state.fullScreen || state.saver == SaverMode::EveryMonitor) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_CLOSE: PushClose(); return 0;
    case WM_DESTROY: {
      // The preview window went, taking its child with it.
      Surface* s = SurfaceOf(window);
      if (s != nullptr) {
        FreeBitmap(*s);
        s->window = nullptr;
        if (state.open) PushClose();
      }
      return 0;
    }
    case WM_TIMECHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
      // The clock set, the zone or the monitors changed: the time is read
      // again now, not at the next second.
      state.inputCame = true;
      if (message == WM_DISPLAYCHANGE && state.fullScreen && state.saver == SaverMode::None) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
        SetWindowPos(window, HWND_TOP, info.rcMonitor.left, info.rcMonitor.top, Width(info.rcMonitor),
                     Height(info.rcMonitor), SWP_NOACTIVATE);
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

// Hands on every message waiting; true when one was input the wait returns for.
bool PumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The preview's parent can go without a message reaching this thread.
  if (state.saver == SaverMode::Preview && state.previewParent != nullptr && !IsWindow(state.previewParent))
    PushClose();
  const bool came = state.inputCame;
  state.inputCame = false;
  return came;
}

bool AllMinimised() {
  for (const Surface& s : state.surfaces)
    if (s.window != nullptr && IsWindowVisible(s.window) && !IsIconic(s.window)) return false;
  return true;
}

// --- The display ------------------------------------------------------------

bool RegisterClassOnce() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.style = CS_HREDRAW | CS_VREDRAW;
  c.lpfnWndProc = OnMessage;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));
  c.hIconSm = c.hIcon;
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.lpszClassName = ClassName;
  registered = RegisterClassExW(&c) != 0;
  return registered;
}

HWND MakeWindow(DWORD style, DWORD extended, int x, int y, int width, int height, HWND parent) {
  return CreateWindowExW(extended, ClassName, L"deskclock", style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

bool AddSurface(HWND window) {
  if (window == nullptr) return false;
  state.surfaces.push_back({});
  Surface& s = state.surfaces.back();
  s.window = window;
  RECT inside{};
  GetClientRect(window, &inside);
  return MakeBitmap(s, Width(inside), Height(inside));
}

// The window of a windowed run: the scale asked for, the --geometry size,
// or the largest whole scale (--fill: size) that fits the work area with
// the frame; centred, or placed as --geometry says.
bool OpenWindowed(const Monitor& m, int width, int height) {
  const SIZE frame = FrameOf(m.handle);
  const host::WindowSize inside =
      host::SizeWindow(Width(m.work) - frame.cx, Height(m.work) - frame.cy, 1, width, height, state.options);
  if (inside.refusedScale >= 0) {
    state.refusedScale = inside.refusedScale;
    return false;
  }
  const int outerW = inside.width + frame.cx, outerH = inside.height + frame.cy;
  const host::FramePosition at = host::PlaceFrame({m.work.left, m.work.top, Width(m.work), Height(m.work)},
                                                  outerW, outerH, state.options);
  const HWND window = MakeWindow(WindowedStyle, 0, at.x, at.y, outerW, outerH, nullptr);
  if (!AddSurface(window)) return false;
  ShowWindow(window, SW_SHOWNORMAL);
  return true;
}

bool OpenFullScreen(const Monitor& m, DWORD extended) {
  const HWND window =
      MakeWindow(FullScreenStyle, extended, m.area.left, m.area.top, Width(m.area), Height(m.area), nullptr);
  if (!AddSurface(window)) return false;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  return true;
}

bool OpenPreview() {
  RECT inside{};
  if (!IsWindow(state.previewParent) || !GetClientRect(state.previewParent, &inside)) return false;
  const HWND window =
      MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 0, Width(inside), Height(inside), state.previewParent);
  return AddSurface(window);
}

void CloseAll() {
  for (Surface& s : state.surfaces) {
    FreeBitmap(s);
    if (s.window != nullptr) {
      const HWND window = s.window;
      s.window = nullptr;
      DestroyWindow(window);
    }
  }
  state.surfaces.clear();
  SetThreadExecutionState(ES_CONTINUOUS);
}

class Win32Display final : public host::Display {
 public:
  bool Open(int width, int height) const override {
    state.refusedScale = -1;
    if (width <= 0 || height <= 0 || !RegisterClassOnce()) return false;
    state.pending = PendingPicture{};
    state.inputCame = state.mouseSeen = false;
    state.close.Reset();
    // Opened for good only once every window is there: Show paints nothing before.
    state.open = false;
    const std::vector<Monitor> monitors = Monitors();
    bool ok = !monitors.empty();
    if (ok && state.saver == SaverMode::Preview) {
      ok = OpenPreview();
    } else if (ok && state.saver == SaverMode::EveryMonitor) {
      for (const Monitor& m : monitors) ok = ok && OpenFullScreen(m, WS_EX_TOPMOST);
      state.fullScreen = true;
    } else if (ok) {
      const size_t n = static_cast<size_t>(std::max(state.options.display, 0));
      ok = n < monitors.size();
      if (ok && state.options.windowed) {
        ok = OpenWindowed(monitors[n], width, height);
        state.fullScreen = false;
      } else if (ok) {
        ok = OpenFullScreen(monitors[n], 0);
        state.fullScreen = true;
      }
    }
    if (!ok) {
      CloseAll();
      return false;
    }
    if (state.fullScreen) SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    if (state.saver == SaverMode::EveryMonitor) {
      ShowCursor(FALSE);
      state.mouseSeen = GetCursorPos(&state.mouseFirst) != 0;  // where a move is measured from
    }
    state.open = true;
    host::DeferStopSignals();
    PumpMessages();
    return true;
  }
  void Close() const override {
    state.open = false;
    CloseAll();
    SetCtrl(false);
    host::DieOfDeferredSignal();
  }
};

const Win32Display display;

// --- The backend ---------------------------------------------------------------

// The wait between seconds, on the window's messages and the stop event.
class Win32Connection final : public host::Connection {
 public:
  void Present() override { Show(); }
  bool HandlePending() override { return PumpMessages(); }
  // Minimised or hidden, the clock sleeps until a message comes: there is
  // nothing to show.
  bool WaitUpTo(int ms) override {
    const WaitHandle stop = StopSignalHandle();
    const auto event = reinterpret_cast<HANDLE>(stop);
    const DWORD timeout = AllMinimised() ? INFINITE : static_cast<DWORD>(ms);
    MsgWaitForMultipleObjectsEx(stop != NoWaitHandle ? 1 : 0, &event, timeout, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    return PumpMessages();
  }
};

Win32Connection connection;

class Win32Backend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(state.clockOffsetSeconds); }

  void Poll() override {
    PumpMessages();
    host::EndIfSignalled();
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    host::PresentAndWaitOn(connection, last, maxMs, state.clockOffsetSeconds);
  }
};

Win32Backend backend;

// --- The live host ---------------------------------------------------------------

class Win32Live final : public host::LiveHost {
 public:
  void Install(const DisplayOptions& options, long long clockOffsetSeconds) const override {
    state.options = options;
    state.clockOffsetSeconds = clockOffsetSeconds;
    SetDisplay(&display);
    SetBackend(&backend);
  }
  int LargestScale(bool windowed, int n) const override {
    const std::vector<Monitor> monitors = Monitors();
    if (n < 0 || static_cast<size_t>(n) >= monitors.size()) return -1;
    const Monitor& m = monitors[static_cast<size_t>(n)];
    if (!windowed) return FitScale(Width(m.area), Height(m.area), PictureWidth, PictureHeight);
    const SIZE frame = FrameOf(m.handle);
    return FitScale(Width(m.work) - frame.cx, Height(m.work) - frame.cy, PictureWidth, PictureHeight);
  }
  bool Displays(std::vector<DisplayInfo>& displays) const override {
    displays.clear();
    for (const Monitor& m : Monitors())
      displays.push_back({m.name, m.area.left, m.area.top, Width(m.area), Height(m.area)});
    return !displays.empty();
  }
  int ScaleRefusedInFrame() const override { return state.refusedScale; }
  std::string NoDisplayTried() const override {
    return Monitors().empty() ? "Windows reports no monitor on this desktop" : "";
  }
};

const Win32Live live;

}  // namespace

const host::LiveHost& Win32Host() { return live; }

void SetSaverMode(SaverMode mode, uintptr_t parent) {
  state.saver = mode;
  state.previewParent = reinterpret_cast<HWND>(parent);
}

void BecomeDpiAware() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }
