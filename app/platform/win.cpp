#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the headers below rely on its types.
#include <dwmapi.h>
#include <shellapi.h>
#include <softpub.h>
#include <tlhelp32.h>
#include <wintrust.h>

#include <fstream>
#include <memory>

namespace platform {

namespace {

std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& s) {
    if (s.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool sameName(const std::wstring& a, const std::wstring& b) {
    // File names on Windows ignore case: "WireProxy.EXE" is the same program.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A registry path "HKCU\\…" or "HKLM\\…" split into its root and the rest.
bool splitKey(const std::string& key, HKEY& root, std::wstring& rest) {
    const auto slash = key.find('\\');
    if (slash == std::string::npos) return false;
    const std::string hive = key.substr(0, slash);
    if (hive == "HKCU" || hive == "HKEY_CURRENT_USER") {
        root = HKEY_CURRENT_USER;
    } else if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") {
        root = HKEY_LOCAL_MACHINE;
    } else {
        return false;
    }
    rest = wide(key.substr(slash + 1));
    return true;
}

// The user a process runs as, copied out of its token; empty when it cannot be read.
std::unique_ptr<char[]> tokenUser(HANDLE process) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return nullptr;
    Handle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(raw, TokenUser, nullptr, 0, &size);
    if (size == 0) return nullptr;
    auto buffer = std::make_unique<char[]>(size);
    if (!::GetTokenInformation(raw, TokenUser, buffer.get(), size, &size)) return nullptr;
    return buffer;
}

bool ownedByUs(HANDLE process) {
    static const std::unique_ptr<char[]> self = tokenUser(::GetCurrentProcess());
    const auto other = tokenUser(process);
    if (!self || !other) return false;
    return ::EqualSid(reinterpret_cast<TOKEN_USER*>(self.get())->User.Sid,
                      reinterpret_cast<TOKEN_USER*>(other.get())->User.Sid) != FALSE;
}

std::wstring imageFileName(HANDLE process) {
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
    path.resize(size);
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool stillRunning(HANDLE process) {
    return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Opens `pid` and confirms through the handle that it is ours, named `name` and running. The
// handle pins the process: its id cannot pass to another process while it is held.
Handle openNamed(long long pid, const std::wstring& name, DWORD access) {
    if (pid <= 0 || pid > 0xFFFFFFFFll || pid == ::GetCurrentProcessId()) return nullptr;
    Handle h(::OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                           static_cast<DWORD>(pid)));
    if (!h) return nullptr;
    if (!stillRunning(h.get()) || !sameName(imageFileName(h.get()), name) || !ownedByUs(h.get()))
        return nullptr;
    return h;
}

std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line = quoteArgument(program);
    for (const std::string& a : args)
        line += ' ' + quoteArgument(a);
    return line;
}

} // namespace

std::string machineId(const std::string& overridePath) {
    if (!overridePath.empty()) {
        std::ifstream in(overridePath);
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        return line;
    }
    // The 64-bit view: a 32-bit build would otherwise read a redirected key without the value.
    wchar_t buf[128];
    DWORD size = sizeof buf;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    std::string id = narrow(buf);
    for (char& c : id)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return id;
}

std::string dataRoot() {
    // Read as UTF-16: a user folder with letters outside the ANSI code page would come back
    // mangled through the narrow environment.
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (n > 1) {
        std::wstring v(n, L'\0');
        const DWORD got = ::GetEnvironmentVariableW(L"LOCALAPPDATA", v.data(), n);
        if (got > 0 && got < n) {
            v.resize(got);
            return narrow(v);
        }
    }
    return "C:\\Temp";
}

char pathSeparator() {
    return '\\';
}

std::vector<long long> processesNamed(const std::string& name) {
    std::vector<long long> out;
    if (name.empty()) return out;
    const std::wstring wanted = wide(name);
    Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (!sameName(entry.szExeFile, wanted)) continue;
        if (openNamed(entry.th32ProcessID, wanted, 0)) out.push_back(entry.th32ProcessID);
    }
    return out;
}

bool endProcess(long long pid, const std::string& name) {
    Handle h = openNamed(pid, wide(name), PROCESS_TERMINATE);
    return h && ::TerminateProcess(h.get(), 1);
}

std::vector<long long> endProcessesNamed(const std::string& name) {
    std::vector<long long> ended;
    for (long long pid : processesNamed(name))
        if (endProcess(pid, name)) ended.push_back(pid);
    return ended;
}

void allowOthersToTakeForeground() {
    ::AllowSetForegroundWindow(ASFW_ANY);
}

bool processRunning(long long pid) {
    if (pid <= 0 || pid > 0xFFFFFFFFll) return false;
    Handle h(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    return h && stillRunning(h.get());
}

void keepDisplayAwake(bool on) {
    ::SetThreadExecutionState(on ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

std::optional<std::uint32_t> registryDword(const std::string& key, const std::string& value) {
    HKEY root{};
    std::wstring path;
    if (!splitKey(key, root, path)) return std::nullopt;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (::RegGetValueW(root, path.c_str(), wide(value).c_str(), RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY,
                       nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

std::optional<bool> darkTitleBarWanted() {
    const auto light = registryDword(
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", "AppsUseLightTheme");
    if (!light) return std::nullopt;
    return *light == 0;
}

bool applyTitleBarTheme(void* window) {
    const auto dark = darkTitleBarWanted();
    if (!dark || !window) return false;
    // 20: DWMWA_USE_IMMERSIVE_DARK_MODE, named in newer SDK headers only.
    const BOOL on = *dark ? TRUE : FALSE;
    return SUCCEEDED(::DwmSetWindowAttribute(static_cast<HWND>(window), 20, &on, sizeof on));
}

bool setOwnWindowTitle(const std::string& windowClass, const std::string& title) {
    const DWORD self = ::GetCurrentProcessId();
    const std::wstring cls = wide(windowClass);
    const std::wstring text = wide(title);
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, cls.c_str(), nullptr)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == self) return ::SetWindowTextW(w, text.c_str()) != FALSE;
    }
    return false;
}

bool showToast(const std::string& title, const std::string& body, const std::string& program) {
    std::wstring line = wide(commandLine(
        program, {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", toastScript(title, body)}));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // No shell in between: the script reaches the program as one argument, exactly.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &si, &pi))
        return false;
    Handle process(pi.hProcess);
    Handle thread(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    return code == 0;
}

bool openAddress(const std::string& address, const std::vector<std::string>& allowedPrefixes) {
    if (!addressAllowed(address, allowedPrefixes)) return false;
    // The shell's open verb hands the address to the default browser; no command processor
    // ever sees it.
    const auto r = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
}

namespace {
// The signer's certificate chain as the verification built it. Windows already refuses a chain
// that ends in an untrusted root, but not every implementation of the call does (Wine accepts
// one), so the chain is read here as well.
bool chainsToTrustedRoot(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || !signer->pChainContext) return false;
    const DWORD broken = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN |
                         CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED;
    return (signer->pChainContext->TrustStatus.dwErrorStatus & broken) == 0;
}

bool signatureTrusted(const std::wstring& path, HANDLE file) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS && !chainsToTrustedRoot(data.hWVTStateData)) status = CERT_E_UNTRUSTEDROOT;
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

// The installer opened for reading while nobody may write, rename or delete it.
Handle openPinned(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}
} // namespace

bool installerTrusted(const std::string& path) {
    const std::wstring p = wide(path);
    Handle file = openPinned(p);
    if (!file || file.get() == INVALID_HANDLE_VALUE) return false;
    return signatureTrusted(p, file.get());
}

InstallerStart startInstaller(const std::string& path, bool silent) {
    const std::wstring p = wide(path);
    Handle file = openPinned(p);
    if (!file || file.get() == INVALID_HANDLE_VALUE) return InstallerStart::Failed;
    if (!signatureTrusted(p, file.get())) return InstallerStart::Untrusted;
    // Through the shell rather than CreateProcess: an installer that asks for administrator
    // rights can only be started this way (Windows then shows its consent prompt).
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = p.c_str();
    info.lpParameters = silent ? L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /NOCANCEL" : nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return InstallerStart::Failed;
    // Not waited for: the installer replaces this program and starts the new version itself.
    if (info.hProcess) ::CloseHandle(info.hProcess);
    return InstallerStart::Started;
}

} // namespace platform
