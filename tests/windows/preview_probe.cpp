// preview_probe SAVER.scr - plays Screen Saver Settings' part for the
// preview: makes a window the size of the dialog's preview pane, starts
// SAVER /p HWND, and checks that the saver makes a visible child of that
// window at its size and paints the clock into it, and that it ends, with
// 0, once the window is destroyed. Wine shows no pixels of another
// process's child window, on the screen or through PrintWindow (the
// child's answer to WM_PRINTCLIENT draws into a DC of the probe's, which
// its process cannot reach), so what PrintWindow gives is printed and not
// held to: the picture at a preview's size is the scaled-down painting the
// unit tests and the two-monitor test check. Prints what it found; exit 0
// when the rest held.
#include <windows.h>

#include <cstdio>  // printf
#include <string>  // the command line
#include <vector>  // the pixels

namespace {

constexpr int PaneWidth = 152, PaneHeight = 112;  // Screen Saver Settings' preview

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

void Pump(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

int Fail(const char* why) {
  std::printf("FAIL: %s\n", why);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return Fail("usage: preview_probe SAVER.scr");
  WNDCLASSW c{};
  c.lpfnWndProc = OnMessage;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"preview_probe";
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&c);
  RECT outer{0, 0, PaneWidth, PaneHeight};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND pane = CreateWindowW(L"preview_probe", L"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, c.hInstance,
                            nullptr);
  if (pane == nullptr) return Fail("no window for the preview");
  Pump(200);

  std::wstring command =
      L"\"" + std::wstring(argv[1]) + L"\" /p " + std::to_wstring(reinterpret_cast<uintptr_t>(pane));
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION saver{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &saver))
    return Fail("the saver did not start");

  // Its child: visible, and the pane's size, once the saver has made and
  // shown it (found while it is being made, it is neither yet).
  HWND child = nullptr;
  RECT inside{};
  for (int i = 0; i < 500; ++i) {
    Pump(20);
    child = FindWindowExW(pane, nullptr, L"deskclock", nullptr);
    if (child == nullptr) continue;
    GetClientRect(child, &inside);
    if (IsWindowVisible(child) && inside.right == PaneWidth && inside.bottom == PaneHeight) break;
  }
  if (child == nullptr) return Fail("no child window of the preview pane within 10 s");
  std::printf("child %dx%d, visible %d\n", static_cast<int>(inside.right), static_cast<int>(inside.bottom),
              IsWindowVisible(child) ? 1 : 0);
  if (inside.right != PaneWidth || inside.bottom != PaneHeight)
    return Fail("the child is not the pane's size");
  if (!IsWindowVisible(child)) return Fail("the child is not visible");

  // Its picture, painted by itself into a memory DC: the clock scaled down,
  // so many colours and not all black.
  Pump(1500);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, PaneWidth, -PaneHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(memory, bitmap);
  std::vector<uint32_t> seen;
  int lit = 0;
  if (PrintWindow(child, memory, PW_CLIENTONLY)) {
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < PaneWidth * PaneHeight; ++i) {
      const uint32_t v = p[i] & 0xFFFFFF;
      if (v != 0) ++lit;
      bool known = false;
      for (const uint32_t s : seen) known = known || s == v;
      if (!known && seen.size() < 1000) seen.push_back(v);
    }
  }
  std::printf(
      "PrintWindow of the child (another process's, which Wine does not read): %d of %d pixels lit, "
      "%zu colours\n",
      lit, PaneWidth * PaneHeight, seen.size());

  // The pane goes: the saver ends, with 0.
  DestroyWindow(pane);
  const ULONGLONG gone = GetTickCount64();
  DWORD code = STILL_ACTIVE;
  while (GetTickCount64() - gone < 10000) {
    Pump(50);
    if (WaitForSingleObject(saver.hProcess, 0) == WAIT_OBJECT_0) break;
  }
  GetExitCodeProcess(saver.hProcess, &code);
  if (code == STILL_ACTIVE) {
    TerminateProcess(saver.hProcess, 1);
    return Fail("the saver went on after its window was destroyed");
  }
  std::printf("ended with %lu, %llu ms after the pane went\n", code,
              static_cast<unsigned long long>(GetTickCount64() - gone));
  return code == 0 ? 0 : Fail("the saver did not end with 0");
}
