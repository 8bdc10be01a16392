// The host's main window: a plain Win32 window of class RUNNER_WIN32_WINDOW that carries the
// UI as its child, themes its title bar after the Windows app mode and follows DPI changes.
// Qt-free, so it builds and is tested on its own.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace host {

inline constexpr wchar_t kWindowClass[] = L"RUNNER_WIN32_WINDOW";
inline constexpr wchar_t kInitialTitle[] = L"teluma_pc";
inline constexpr POINT kOrigin{10, 10};   // logical pixels
inline constexpr SIZE kSize{1280, 720};   // logical pixels
inline constexpr int kIconResource = 101; // the executable's group icon

class HostWindow {
  public:
    // What the window asks of the UI it hosts; every member may be left empty.
    struct Content {
        // Called while the window is being created, with its client size in pixels. The UI's
        // own window is attached later with setChild. False makes the creation fail.
        std::function<bool(HWND window, SIZE client)> created;
        // Sees every message first; a value means it was handled and is the result.
        std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> filter;
        std::function<void()> fontsChanged;
        // The window is gone; the UI's window must be released.
        std::function<void()> destroyed;
    };

    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Creates the window hidden, at `origin` with `size` (logical pixels, scaled by the DPI of
    // the monitor nearest to the origin). False when it could not be created.
    bool create(const std::wstring& title, POINT origin, SIZE size, Content content = {});
    // Makes `child` the hosted view: a child of this window filling its client area, focused.
    void setChild(HWND child);
    // Shows the window; the host calls it once the UI has drawn its first frame.
    void show();
    // Restored if minimised and brought to the front (a second start asked for it).
    void bringToFront();
    // Destroying the window ends the thread's message loop (WM_QUIT with code 0).
    void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }
    void destroy();

    HWND handle() const { return m_window; }
    HWND child() const { return m_child; }

    // Live windows of this class in this process; the class is unregistered at zero.
    static int liveWindows();

    // The window procedure of the class: hands each message to its window's object.
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);

  private:
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void fitChild();

    HWND m_window = nullptr;
    HWND m_child = nullptr;
    Content m_content;
    bool m_quitOnDestroy = false;
};

// Program start's console: attach to the parent's console when started from one; started
// from a debugger without one, open a new console. Standard output and error are redirected
// to whichever console was found. True when a console is in use.
bool useConsole();

// Runs the thread's message loop until WM_QUIT; returns its code.
int runMessageLoop();

} // namespace host
