// Stand-in program for the Windows tests. With TELUMA_STANDIN_OUT set it first writes its
// arguments there (UTF-8, each ended by a zero byte; the file appears whole). Then, by its first argument:
//   wait            stays alive for a minute (a tunnel program to be found and ended);
//   window <title>  opens a host-class window with that title for a minute (a second copy
//                   of the client);
//   anything else   ends at once with code 0 (PowerShell, an installer).
#include "host_window.h"

#include <cstdio>
#include <shellapi.h>
#include <string>

namespace {
std::string utf8(const wchar_t* s) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    return out;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) return 2;
    wchar_t out[MAX_PATH * 2];
    if (::GetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", out, MAX_PATH * 2) > 0) {
        // Written beside it and renamed into place: whoever waits for the record never reads one
        // still being written.
        const std::wstring part = std::wstring(out) + L".part";
        if (FILE* f = ::_wfopen(part.c_str(), L"wb")) {
            for (int i = 1; i < argc; ++i) {
                const std::string a = utf8(argv[i]);
                std::fwrite(a.data(), 1, a.size() + 1, f);
            }
            std::fclose(f);
            ::MoveFileExW(part.c_str(), out, MOVEFILE_REPLACE_EXISTING);
        }
    }
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"wait") {
        ::Sleep(60000);
    } else if (mode == L"window" && argc > 2) {
        host::HostWindow window;
        if (!window.create(argv[2], host::kOrigin, host::kSize)) return 3;
        window.setQuitOnDestroy(true);
        ::SetTimer(window.handle(), 1, 60000, [](HWND w, UINT, UINT_PTR, DWORD) { ::DestroyWindow(w); });
        host::runMessageLoop();
    }
    ::LocalFree(argv);
    return 0;
}
