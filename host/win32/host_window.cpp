/*
 * Creates a top-level Win32 window, ties it to a HostWindow object and turns its messages into
 * callbacks and child layout. create hands the object to CreateWindowExW; windowProc stores it in
 * the window at WM_NCCREATE and from then on passes messages to handle, which offers them to the
 * content's filter before its own cases. A window count and a class flag, shared by all HostWindow
 * objects, decide when the window class is registered and released.
 */
#include "host_window.h"

#include "platform.h"

#include <cstdio>
#include <io.h>
#include <shellscalingapi.h>

namespace host {

namespace {
// Raised at WM_NCCREATE and lowered at WM_NCDESTROY, so a window whose creation fails in between
// is still counted correctly. No lock guards it.
int g_liveWindows = 0;
bool g_classRegistered = false;

void registerClass() {
    if (g_classRegistered) return;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &HostWindow::windowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
    wc.lpszClassName = kWindowClass;
    // GetLastError is read only when registration returned 0; a class that already exists counts
    // as registered.
    g_classRegistered = ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Unregisters the class once no window of it is left. Windows refuses while the last window is
// still being torn down, so this is tried again after DestroyWindow and the message loop.
void releaseClass() {
    // The flag is cleared only when Windows agrees, so a refused attempt can be repeated and a
    // later create registers the class again.
    if (g_liveWindows == 0 && g_classRegistered &&
        ::UnregisterClassW(kWindowClass, ::GetModuleHandleW(nullptr)))
        g_classRegistered = false;
}

UINT monitorDpi(POINT at) {
    HMONITOR monitor = ::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
    UINT x = 96, y = 96;
    // 96 DPI means a scale of 1, so a failed query leaves sizes unscaled.
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return 96;
    return x;
}

void enableNonClientScaling(HWND window) {
    // Only Windows 10 1607 and later have it; elsewhere the frame keeps its system scaling.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    using Fn = BOOL(WINAPI*)(HWND);
    auto fn =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (fn) fn(window);
}
} // namespace

HostWindow::~HostWindow() {
    destroy();
}

int HostWindow::liveWindows() {
    return g_liveWindows;
}

bool HostWindow::create(const std::wstring& title, POINT origin, SIZE size, Content content) {
    if (m_window) return false;
    // Stored before CreateWindowExW, because WM_CREATE runs the created callback inside that call.
    m_content = std::move(content);
    registerClass();
    if (!g_classRegistered) return false;
    const double scale = monitorDpi(origin) / 96.0;
    // Fractions are cut off: at 120 DPI the scale is 1.25 and 10 becomes 12; at 144 DPI 1280 x 720
    // becomes 1920 x 1080.
    auto scaled = [scale](LONG v) { return static_cast<int>(v * scale); };
    HWND w = ::CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x),
                               scaled(origin.y), scaled(size.cx), scaled(size.cy), nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), this);
    if (!w) {
        m_window = nullptr;
        releaseClass();
        return false;
    }
    platform::applyTitleBarTheme(w);
    return true;
}

void HostWindow::setChild(HWND child) {
    if (!m_window || !child) return;
    m_child = child;
    // A child window cannot also be a popup, and its own caption and borders would take space
    // inside the host, so those styles go before SetParent.
    const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
    ::SetWindowLongPtrW(child, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD);
    ::SetParent(child, m_window);
    fitChild();
    ::ShowWindow(child, SW_SHOW);
    ::SetFocus(child);
}

void HostWindow::show() {
    if (m_window) ::ShowWindow(m_window, SW_SHOWNORMAL);
}

void HostWindow::bringToFront() {
    if (!m_window) return;
    // A minimised window is restored first; the second start allowed us the foreground.
    if (::IsIconic(m_window)) ::ShowWindow(m_window, SW_RESTORE);
    ::SetForegroundWindow(m_window);
}

void HostWindow::destroy() {
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, and they clear m_window.
    // A second call, such as the destructor's, therefore skips it.
    if (m_window) ::DestroyWindow(m_window);
    releaseClass();
}

void HostWindow::fitChild() {
    if (!m_child) return;
    RECT r{};
    ::GetClientRect(m_window, &r);
    ::MoveWindow(m_child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

LRESULT CALLBACK HostWindow::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<HostWindow*>(cs->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientScaling(window);
        // Set here rather than from CreateWindowExW's result, so handle() already works inside the
        // created callback.
        self->m_window = window;
        ++g_liveWindows;
    } else if (auto* self = reinterpret_cast<HostWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->handle(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT HostWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (m_content.filter) {
        // A filter result skips everything below, including the count kept at WM_NCDESTROY.
        if (auto handled = m_content.filter(window, message, wparam, lparam)) return *handled;
    }
    switch (message) {
    case WM_CREATE: {
        RECT r{};
        ::GetClientRect(window, &r);
        if (m_content.created && !m_content.created(window, SIZE{r.right - r.left, r.bottom - r.top}))
            return -1;
        return 0;
    }
    case WM_FONTCHANGE:
        if (m_content.fontsChanged) m_content.fontsChanged();
        break; // and on to the default handling
    case WM_DESTROY:
        m_window = nullptr;
        // Forgotten before the callback releases the UI's window, so fitChild and WM_ACTIVATE no
        // longer touch it.
        m_child = nullptr;
        if (m_content.destroyed) m_content.destroyed();
        return 0;
    case WM_NCDESTROY:
        // The last message: the window's slot is released here, after its children are gone.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        m_window = nullptr;
        m_child = nullptr;
        --g_liveWindows;
        releaseClass();
        if (m_quitOnDestroy) ::PostQuitMessage(0);
        return ::DefWindowProcW(window, message, wparam, lparam);
    case WM_DPICHANGED: {
        // Windows suggests this rectangle for the new DPI; the resize brings WM_SIZE, which refits
        // the child.
        const RECT* r = reinterpret_cast<RECT*>(lparam);
        ::SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        fitChild();
        return 0;
    case WM_ACTIVATE:
        if (m_child) ::SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        platform::applyTitleBarTheme(window);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

bool useConsole() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Without a parent console, a new one is opened only under a debugger.
        if (!::IsDebuggerPresent() || !::AllocConsole()) return false;
    }
    FILE* unused = nullptr;
    ::freopen_s(&unused, "CONOUT$", "w", stdout);
    ::freopen_s(&unused, "CONOUT$", "w", stderr);
    // Unbuffered, so error text appears even if the process ends abruptly.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

int runMessageLoop() {
    MSG msg{};
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    releaseClass();
    return static_cast<int>(msg.wParam);
}

} // namespace host
