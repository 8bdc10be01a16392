// The host's Win32 window under Wine (on an X server): DPI awareness from the manifest, the
// window's class, title, place and size, hidden until shown, the hosted child following the
// client area, a failed creation, the class and the message loop at the end, and the title
// writer finding only this process's window. Run by scripts/wine-test with the stand-in's path.
#include "check.h"
#include "host_window.h"
#include "platform.h"

#include <chrono>
#include <cstdio>
#include <shellapi.h>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {
std::wstring g_standin;

std::wstring className(HWND w) {
    wchar_t buf[256] = {};
    ::GetClassNameW(w, buf, 256);
    return buf;
}

std::wstring title(HWND w) {
    wchar_t buf[512] = {};
    ::GetWindowTextW(w, buf, 512);
    return buf;
}

std::wstring wide(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

bool classRegistered() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), host::kWindowClass, &wc) != FALSE;
}

void pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam)); // leave it for the caller to see
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

SIZE clientSize(HWND w) {
    RECT r{};
    ::GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

void dpiAwareness() {
    // The manifest asks for per-monitor awareness; without it Windows would stretch the window.
    const DPI_AWARENESS a = ::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext());
    CHECK(a == DPI_AWARENESS_PER_MONITOR_AWARE);
}

void mainWindow() {
    SIZE createdWith{};
    int fontChanges = 0;
    bool released = false;
    host::HostWindow window;
    host::HostWindow::Content content;
    content.created = [&](HWND, SIZE client) {
        createdWith = client;
        return true;
    };
    content.fontsChanged = [&] { ++fontChanges; };
    content.destroyed = [&] { released = true; };
    content.filter = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 7) return 42; // the UI answers what it knows
        return std::nullopt;
    };
    CHECK(window.create(host::kInitialTitle, host::kOrigin, host::kSize, content));
    HWND w = window.handle();
    CHECK(w != nullptr);
    if (!w) return;

    CHECK(className(w) == L"RUNNER_WIN32_WINDOW");
    CHECK(title(w) == L"teluma_pc");
    CHECK(!::IsWindowVisible(w)); // nothing shows before the first frame
    CHECK((::GetWindowLongPtrW(w, GWL_STYLE) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW);

    // Place and size in logical pixels, scaled by the monitor's DPI.
    const UINT dpi = ::GetDpiForWindow(w);
    auto px = [dpi](int v) { return static_cast<LONG>(v * (dpi / 96.0)); };
    RECT r{};
    ::GetWindowRect(w, &r);
    CHECK(r.left == px(10) && r.top == px(10));
    CHECK(r.right - r.left == px(1280) && r.bottom - r.top == px(720));
    const SIZE client = clientSize(w);
    CHECK(createdWith.cx == client.cx && createdWith.cy == client.cy);

    // The hosted view: made a child, filling the client area, and following it.
    HWND view = ::CreateWindowExW(0, L"STATIC", L"view", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    window.setChild(view);
    CHECK(::GetParent(view) == w);
    CHECK((::GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD) != 0);
    SIZE v = clientSize(view);
    CHECK(v.cx == client.cx && v.cy == client.cy);
    ::SetWindowPos(w, nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    v = clientSize(view);
    const SIZE resized = clientSize(w);
    CHECK(v.cx == resized.cx && v.cy == resized.cy && resized.cx < client.cx);

    // A change of DPI moves the window to the rectangle Windows proposes.
    RECT proposed{100, 120, 100 + 1600, 120 + 900};
    ::SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&proposed));
    ::GetWindowRect(w, &r);
    CHECK(r.left == 100 && r.top == 120 && r.right - r.left == 1600 && r.bottom - r.top == 900);

    CHECK(::SendMessageW(w, WM_APP + 7, 0, 0) == 42);
    ::SendMessageW(w, WM_FONTCHANGE, 0, 0);
    CHECK(fontChanges == 1);
    ::SendMessageW(w, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0); // themes again without harm

    window.show();
    CHECK(::IsWindowVisible(w));

    // Closing it releases the UI, ends the message loop with 0 and unregisters the class.
    window.setQuitOnDestroy(true);
    ::PostMessageW(w, WM_CLOSE, 0, 0);
    CHECK(host::runMessageLoop() == 0);
    CHECK(released);
    CHECK(!::IsWindow(w) && window.handle() == nullptr);
    CHECK(host::HostWindow::liveWindows() == 0 && !classRegistered());
}

void failedCreation() {
    // The UI could not start: no window is left and the class goes with it.
    host::HostWindow window;
    host::HostWindow::Content content;
    content.created = [](HWND, SIZE) { return false; };
    CHECK(!window.create(host::kInitialTitle, host::kOrigin, host::kSize, content));
    CHECK(window.handle() == nullptr);
    CHECK(host::HostWindow::liveWindows() == 0 && !classRegistered());

    // With two windows the class stays until the last one is gone.
    host::HostWindow a, b;
    CHECK(a.create(L"a", host::kOrigin, host::kSize) && b.create(L"b", host::kOrigin, host::kSize));
    a.destroy();
    CHECK(host::HostWindow::liveWindows() == 1 && classRegistered());
    b.destroy();
    CHECK(host::HostWindow::liveWindows() == 0 && !classRegistered());
    pump();
}

void titleBarTheme() {
    // The title bar follows the app mode; without one it keeps its look and nothing is applied.
    // (Whether the frame turns dark is for Windows to draw: Wine draws no such frame.)
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    host::HostWindow window;
    CHECK(window.create(host::kInitialTitle, host::kOrigin, host::kSize));
    for (const DWORD light : {0ul, 1ul}) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
        CHECK(platform::applyTitleBarTheme(window.handle()));
    }
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
    CHECK(!platform::applyTitleBarTheme(window.handle()));
    CHECK(!platform::applyTitleBarTheme(nullptr));
    window.destroy();
    pump();
}

// Finds the window of class RUNNER_WIN32_WINDOW that belongs to process `pid`.
HWND windowOf(DWORD pid) {
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, host::kWindowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == pid) return w;
    }
    return nullptr;
}

void titleWriter() {
    const std::string cls = "RUNNER_WIN32_WINDOW";
    // A second copy of the client, with its own window of the same class.
    std::wstring line = L"\"" + g_standin + L"\" window \"Outra c\u00F3pia\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    CHECK(::CreateProcessW(g_standin.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi));
    HWND other = nullptr;
    for (int i = 0; i < 200 && !(other = windowOf(pi.dwProcessId)); ++i)
        std::this_thread::sleep_for(50ms);
    CHECK(other != nullptr);

    // Before this process has its window every attempt fails, and the other copy is left alone.
    CHECK(!platform::setOwnWindowTitle(cls, "Operador"));
    CHECK(title(other) == L"Outra c\u00F3pia");

    // The window appears between two attempts: the next attempt finds it.
    host::HostWindow window;
    CHECK(window.create(host::kInitialTitle, host::kOrigin, host::kSize));
    const std::string titles[] = {"Operador TV", "Ação 日本 🎬", "\"quoted\" $(x) `y`", "  spaced  "};
    for (const std::string& t : titles) {
        check::scope = t;
        CHECK(platform::setOwnWindowTitle(cls, t));
        CHECK(title(window.handle()) == wide(t));
        CHECK(title(other) == L"Outra c\u00F3pia");
    }
    check::scope.clear();
    CHECK(!platform::setOwnWindowTitle("NO_SUCH_CLASS", "x"));

    window.destroy();
    pump();
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 2) {
        std::fprintf(stderr, "usage: test_win_host <stand-in program>\n");
        return 2;
    }
    g_standin = argv[1];
    ::LocalFree(argv);

    dpiAwareness();
    mainWindow();
    failedCreation();
    titleBarTheme();
    titleWriter();
    return check::finish("test_win_host");
}
