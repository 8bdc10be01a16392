// The Windows platform layer under Wine: registry reads, the data directory, processes by
// exact name, keep-awake, the toast's script and command line, the address allow rules and
// the installer's signature check. Run by scripts/wine-test with the stand-in program's path
// and the signed fixtures' folder as arguments.
#include "check.h"
#include "platform.h"

#include <windows.h>
// windows.h first: the headers below rely on its types.
#include <shellapi.h>
#include <wincrypt.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
fs::path g_standin;  // the stand-in program
fs::path g_fixtures; // signed.exe, tampered.exe, root.der (absent without the signing tools)
fs::path g_work;     // a scratch folder, removed at the end

std::wstring wide(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& s) {
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A path as the platform layer takes it, UTF-8.
std::string u8(const fs::path& p) {
    return utf8(p.wstring());
}

// A registry value set for one case and put back as it was afterwards.
class RegistryValue {
  public:
    RegistryValue(HKEY root, const wchar_t* key, const wchar_t* name)
        : m_root(root), m_key(key), m_name(name) {
        DWORD size = 0;
        if (::RegGetValueW(root, key, name, RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY, &m_type, nullptr, &size) ==
            ERROR_SUCCESS) {
            m_saved.resize(size);
            ::RegGetValueW(root, key, name, RRF_RT_ANY | RRF_SUBKEY_WOW6464KEY, &m_type, m_saved.data(),
                           &size);
            m_existed = true;
        }
    }
    ~RegistryValue() {
        if (m_existed)
            write(m_type, m_saved.data(), static_cast<DWORD>(m_saved.size()));
        else
            remove();
    }
    void setDword(DWORD v) { write(REG_DWORD, &v, sizeof v); }
    void setText(const std::wstring& v) {
        write(REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
    }
    void remove() { ::RegDeleteKeyValueW(m_root, m_key, m_name); }

  private:
    void write(DWORD type, const void* data, DWORD size) {
        HKEY k{};
        if (::RegCreateKeyExW(m_root, m_key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &k,
                              nullptr) != ERROR_SUCCESS)
            return;
        ::RegSetValueExW(k, m_name, 0, type, static_cast<const BYTE*>(data), size);
        ::RegCloseKey(k);
    }
    HKEY m_root;
    const wchar_t* m_key;
    const wchar_t* m_name;
    DWORD m_type = 0;
    std::vector<BYTE> m_saved;
    bool m_existed = false;
};

struct Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
};

Child start(const fs::path& program, const std::wstring& args) {
    std::wstring line = L"\"" + program.wstring() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi))
        return {};
    ::CloseHandle(pi.hThread);
    return {pi.hProcess, pi.dwProcessId};
}

bool contains(const std::vector<long long>& v, long long x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

template <class F> bool waitFor(F done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The arguments the stand-in recorded, or nothing when it never ran.
std::optional<std::vector<std::string>> recordedArgs(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t from = 0;
    for (std::size_t zero; (zero = all.find('\0', from)) != std::string::npos; from = zero + 1)
        args.push_back(all.substr(from, zero - from));
    return args;
}

// ---------------------------------------------------------------------------------------

void machineGuid() {
    RegistryValue guid(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");
    struct Case {
        const char* name;
        const wchar_t* stored; // null: no value
        std::string expected;
    } cases[] = {
        {"upper case is lowered, dashes kept", L"6F9619FF-8B86-D011-B42D-00C04FC964FF",
         "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
        {"lower case as it is", L"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
         "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"},
        {"no value", nullptr, ""},
    };
    for (const Case& c : cases) {
        check::scope = c.name;
        if (c.stored)
            guid.setText(c.stored);
        else
            guid.remove();
        CHECK(platform::machineId() == c.expected);
    }
    check::scope.clear();
    // The file given instead of the registry (tests of the client, machines without one).
    const fs::path file = g_work / "machine-id";
    std::ofstream(file) << "abcdef01-2345\r\n";
    CHECK(platform::machineId(u8(file)) == "abcdef01-2345");
}

void dataDirectory() {
    struct Case {
        const char* name;
        const wchar_t* value; // null: unset
        std::string expected;
    } cases[] = {
        {"set", L"C:\\users\\ana\\AppData\\Local", "C:\\users\\ana\\AppData\\Local"},
        {"letters outside the code page", L"C:\\Users\\Zo\u00EB \u65E5\u672C\\AppData\\Local",
         "C:\\Users\\Zoë 日本\\AppData\\Local"},
        {"unset", nullptr, "C:\\Temp"},
        {"empty", L"", "C:\\Temp"},
    };
    wchar_t saved[32768];
    const DWORD had = ::GetEnvironmentVariableW(L"LOCALAPPDATA", saved, 32768);
    for (const Case& c : cases) {
        check::scope = c.name;
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", c.value);
        CHECK(platform::dataRoot() == c.expected);
    }
    check::scope.clear();
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", had ? saved : nullptr);
    CHECK(platform::pathSeparator() == '\\');
}

void processesByExactName() {
    const fs::path tunnel = g_work / "wireproxy.exe";
    const fs::path similar = g_work / "wireproxyd.exe";
    fs::copy_file(g_standin, tunnel);
    fs::copy_file(g_standin, similar);
    Child a = start(tunnel, L"wait");
    Child b = start(similar, L"wait");
    CHECK(a.process && b.process);
    if (!a.process || !b.process) return;

    CHECK(waitFor([&] { return contains(platform::processesNamed("wireproxy.exe"), a.pid); }));
    const auto listed = platform::processesNamed("wireproxy.exe");
    CHECK(!contains(listed, b.pid));                                   // a longer name is another program
    CHECK(contains(platform::processesNamed("WireProxy.EXE"), a.pid)); // file names ignore case
    CHECK(platform::processesNamed("wireproxy").empty());              // the name is the whole file name
    CHECK(platform::processesNamed("").empty());
    CHECK(platform::processRunning(a.pid) && platform::processRunning(b.pid));

    // This very program is never listed nor ended.
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string selfName = fs::path(self).filename().string();
    CHECK(!contains(platform::processesNamed(selfName), ::GetCurrentProcessId()));
    CHECK(!platform::endProcess(::GetCurrentProcessId(), selfName));

    // An id under the wrong name is left alone; under its own it is ended.
    CHECK(!platform::endProcess(b.pid, "wireproxy.exe"));
    CHECK(platform::endProcess(a.pid, "wireproxy.exe"));
    CHECK(::WaitForSingleObject(a.process, 10000) == WAIT_OBJECT_0);
    CHECK(!platform::processRunning(a.pid));
    CHECK(!platform::endProcess(a.pid, "wireproxy.exe")); // nothing left to end
    CHECK(platform::processRunning(b.pid));

    // Every process of a name: a second one started meanwhile goes too, the other name stays.
    Child c = start(tunnel, L"wait");
    Child d = start(tunnel, L"wait");
    CHECK(waitFor([&] { return platform::processesNamed("wireproxy.exe").size() == 2; }));
    const auto ended = platform::endProcessesNamed("wireproxy.exe");
    CHECK(ended.size() == 2 && contains(ended, c.pid) && contains(ended, d.pid));
    CHECK(::WaitForSingleObject(c.process, 10000) == WAIT_OBJECT_0);
    CHECK(::WaitForSingleObject(d.process, 10000) == WAIT_OBJECT_0);
    CHECK(platform::processRunning(b.pid));
    CHECK(platform::endProcessesNamed("wireproxyd.exe") == std::vector<long long>{b.pid});
    CHECK(::WaitForSingleObject(b.process, 10000) == WAIT_OBJECT_0);
    for (HANDLE h : {a.process, b.process, c.process, d.process})
        ::CloseHandle(h);
}

void keepAwake() {
    // SetThreadExecutionState answers the state it replaces, which shows what was asked.
    const EXECUTION_STATE awake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;
    platform::keepDisplayAwake(true);
    CHECK((::SetThreadExecutionState(awake) & awake) == awake);
    platform::keepDisplayAwake(false);
    CHECK(::SetThreadExecutionState(ES_CONTINUOUS) == ES_CONTINUOUS);
}

void registryValues() {
    const wchar_t* personalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    RegistryValue mode(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
    struct Case {
        const char* name;
        int dword; // -1: no value, -2: a text value
        std::optional<bool> dark;
    } cases[] = {
        {"dark app mode", 0, true},
        {"light app mode", 1, false},
        {"no value", -1, std::nullopt},
        {"a text value", -2, std::nullopt},
    };
    for (const Case& c : cases) {
        check::scope = c.name;
        if (c.dword >= 0)
            mode.setDword(static_cast<DWORD>(c.dword));
        else if (c.dword == -1)
            mode.remove();
        else
            mode.setText(L"0");
        CHECK(platform::darkTitleBarWanted() == c.dark);
    }
    check::scope.clear();

    // The accent's two places, read as numbers; byte order is the theme's business.
    RegistryValue menu(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
                       L"AccentColorMenu");
    menu.setDword(0xFF0000FF);
    CHECK(platform::registryDword("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
                                  "AccentColorMenu") == 0xFF0000FFu);
    menu.remove();
    CHECK(!platform::registryDword("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent",
                                   "AccentColorMenu"));
    CHECK(!platform::registryDword("HKXX\\SOFTWARE", "AccentColorMenu"));
    CHECK(!platform::registryDword("no root", "x"));
}

void toastScript() {
    struct Case {
        const char* name;
        std::string title;
        std::string safe; // what reaches the string of the script
    } cases[] = {
        {"plain", "Chegaram 3 novidades", "Chegaram 3 novidades"},
        {"double quote ends the string", "A \"B\"); Remove-Item C:\\ -Recurse #",
         "A 'B'); Remove-Item C:  -Recurse #"},
        {"typographic quotes", "\u201CA\u201D \u201Ex", "'A' 'x"},
        {"subexpression", "$(Start-Process calc)", " (Start-Process calc)"},
        {"variable", "$env:USERNAME $x", " env:USERNAME  x"},
        {"backtick escapes", "a`\"b`$c`n", "a 'b  c n"},
        {"new lines", "one\ntwo\nStart-Process calc", "one two Start-Process calc"},
        {"single quotes stay", "Let's 'go'", "Let's 'go'"},
        {"non-Latin text", "Ação · 日本語 · Ελληνικά · 🎬", "Ação · 日本語 · Ελληνικά · 🎬"},
    };
    for (const Case& c : cases) {
        check::scope = c.name;
        CHECK(platform::toastSafe(c.title) == c.safe);
        const std::string script = platform::toastScript(c.title, c.title);
        CHECK(std::count(script.begin(), script.end(), '\n') == 8);
        CHECK(script.find("$n.Item(0).AppendChild($t.CreateTextNode(\"" + c.safe + "\")) > $null\n") !=
              std::string::npos);
        CHECK(script.find("$n.Item(1).AppendChild($t.CreateTextNode(\"" + c.safe + "\")) > $null\n") !=
              std::string::npos);
    }
    check::scope.clear();
    // Whatever the title, the only "$" and double quotes of the script are its own.
    const std::string own = platform::toastScript("", "");
    const std::string hostile = platform::toastScript("\"$`\\\n\u201C\u201D\u201E", "$(x)");
    CHECK(std::count(hostile.begin(), hostile.end(), '$') == std::count(own.begin(), own.end(), '$'));
    CHECK(std::count(hostile.begin(), hostile.end(), '"') == std::count(own.begin(), own.end(), '"'));
    CHECK(hostile.find('`') == std::string::npos && hostile.find('\\') == std::string::npos);
}

void commandLineQuoting() {
    // Windows's own splitting must give every argument back as it was.
    const std::string args[] = {
        "plain",       "",       "two words",           "tab\there",      "quote\"inside", "\"quoted\"",
        "back\\slash", "ends\\", "\\\\server\\share\\", "slash\\\"quote", "line\nfeed",    "Ação 日本",
    };
    for (const std::string& a : args) {
        check::scope = a;
        const std::wstring line = L"program.exe " + wide(platform::quoteArgument(a));
        int argc = 0;
        wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &argc);
        CHECK(argv && argc == 2 && utf8(argv[1]) == a);
        ::LocalFree(argv);
    }
    check::scope.clear();
}

void toastReachesProgram() {
    // The stand-in plays PowerShell: it must receive the five arguments, the script intact.
    const fs::path out = g_work / "toast-args";
    ::SetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", out.c_str());
    const std::string titles[] = {"A \"B\" $(calc) `x` \\ C:\\", "Chegou 1 novidade\nNovo · Ação 🎬"};
    for (const std::string& title : titles) {
        check::scope = title;
        fs::remove(out);
        CHECK(platform::showToast(title, "corpo \"x\"", u8(g_standin)));
        const auto got = recordedArgs(out);
        const std::vector<std::string> expected = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                                                   platform::toastScript(title, "corpo \"x\"")};
        CHECK(got && *got == expected);
    }
    check::scope.clear();
    ::SetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", nullptr);
    CHECK(!platform::showToast("t", "b", u8(g_work / "no-such-program.exe")));
}

void addressRules() {
    const std::vector<std::string> allowed = {"https://www.youtube.com/watch?v=",
                                              "https://www.themoviedb.org/movie/"};
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
        {"https://www.themoviedb.org/movie/603", true},
        {"https://www.youtube.com/watch?v=a_b-C9", true},
        {"https://www.youtube.com/watch?v=", false},           // no id
        {"http://www.youtube.com/watch?v=abc", false},         // not TLS
        {"HTTPS://www.youtube.com/watch?v=abc", false},        // not the prefix as written
        {"https://www.youtube.com/watch?v=abc&list=x", false}, // more than an id
        {"https://www.youtube.com/watch?v=abc?x", false},
        {"https://www.youtube.com/watch?v=abc def", false},
        {"https://www.youtube.com/watch?v=abc\n", false},
        {"https://www.youtube.com/watch?v=../../x", false},
        {"https://www.youtube.com/watch?v=ab\u00E7", false},               // a letter outside A-Z
        {"https://www.youtube.com/watch?v=https://evil.example/x", false}, // a whole address as the id
        {"https://www.youtube.com.evil.example/watch?v=abc", false},       // another host
        {"https://www.themoviedb.org/tv/603", false},                      // another path
        {"file:///C:/Windows/System32/calc.exe", false},
        {"calc.exe", false},
        {"", false},
    };
    for (const Case& c : cases) {
        check::scope = c.address;
        CHECK(platform::addressAllowed(c.address, allowed) == c.ok);
        if (!c.ok) CHECK(!platform::openAddress(c.address, allowed));
    }
    check::scope.clear();
    // A prefix that is not https never lets anything through.
    CHECK(!platform::addressAllowed("http://x/abc", {"http://x/"}));
    CHECK(!platform::addressAllowed("https://www.youtube.com/watch?v=abc", {}));
}

// The test root in the user's trusted roots for the life of the object, and gone before and
// after, so a second run starts from the same state.
class TrustedRoot {
  public:
    explicit TrustedRoot(const fs::path& der) {
        std::ifstream in(der, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~TrustedRoot() { remove(); }
    bool add() {
        HCERTSTORE store = open();
        if (!store) return false;
        const BOOL ok = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, data(), size(),
                                                           CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        ::CertCloseStore(store, 0);
        return ok;
    }
    void remove() {
        // Straight from the registry where the user's root store keeps it, under its SHA-1
        // thumbprint: Wine does not carry a deletion through the store functions to the registry.
        PCCERT_CONTEXT mine = ::CertCreateCertificateContext(X509_ASN_ENCODING, data(), size());
        if (!mine) return;
        BYTE hash[20];
        DWORD n = sizeof hash;
        if (::CertGetCertificateContextProperty(mine, CERT_SHA1_HASH_PROP_ID, hash, &n)) {
            std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
            for (DWORD i = 0; i < n; ++i) {
                wchar_t hex[3];
                std::swprintf(hex, 3, L"%02X", hash[i]);
                key += hex;
            }
            ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        }
        ::CertFreeCertificateContext(mine);
    }

  private:
    static HCERTSTORE open() {
        return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    }
    const BYTE* data() const { return reinterpret_cast<const BYTE*>(m_bytes.data()); }
    DWORD size() const { return static_cast<DWORD>(m_bytes.size()); }
    std::vector<char> m_bytes;
};

// Runs the installer start in a fresh copy of this program: the signature check keeps the
// trusted roots it first saw for the life of a process, and the cases change them.
platform::InstallerStart startInFreshProcess(const fs::path& file) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --start \"" + file.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return platform::InstallerStart::Failed;
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return static_cast<platform::InstallerStart>(code);
}

void installerSignature() {
    const fs::path marker = g_work / "installer-ran";
    ::SetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", marker.c_str());
    auto startedWith = [&](const fs::path& file) {
        fs::remove(marker);
        const platform::InstallerStart r = startInFreshProcess(file);
        // A start is detached: give a started program the time to write its record (it appears
        // whole). Generous: Wine on a busy machine can take many seconds to start a program.
        if (r == platform::InstallerStart::Started)
            waitFor([&] { return fs::exists(marker); }, 90s);
        else
            std::this_thread::sleep_for(500ms);
        return std::make_pair(r, recordedArgs(marker));
    };

    const fs::path unsigned_ = g_work / "Teluma-Setup-9.9.9.exe";
    fs::copy_file(g_standin, unsigned_);
    auto [r1, ran1] = startedWith(unsigned_);
    CHECK(r1 == platform::InstallerStart::Untrusted && !ran1);
    auto [r2, ran2] = startedWith(g_work / "missing.exe");
    CHECK(r2 == platform::InstallerStart::Failed && !ran2);

    const fs::path signed_ = g_fixtures / "signed.exe";
    const fs::path tampered = g_fixtures / "tampered.exe";
    if (!fs::exists(signed_) || !fs::exists(tampered)) {
        std::printf(
            "installer: no signed fixtures (openssl and osslsigncode are needed); signed cases skipped\n");
        ::SetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", nullptr);
        return;
    }
    CHECK(fs::file_size(signed_) == fs::file_size(tampered));
    TrustedRoot root(g_fixtures / "root.der");
    root.remove();

    // Signed, but by a root this machine does not trust.
    auto [r3, ran3] = startedWith(signed_);
    CHECK(r3 == platform::InstallerStart::Untrusted && !ran3);

    CHECK(root.add());
    auto [r4, ran4] = startedWith(signed_);
    CHECK(r4 == platform::InstallerStart::Started);
    CHECK(ran4 &&
          *ran4 == std::vector<std::string>({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/NOCANCEL"}));

    // One byte changed after signing, with the root trusted: refused, nothing started.
    auto [r5, ran5] = startedWith(tampered);
    CHECK(r5 == platform::InstallerStart::Untrusted && !ran5);

    // A file someone is still writing cannot be pinned, so it is not started.
    const fs::path copy = g_work / "Teluma-Setup-writing.exe";
    fs::copy_file(signed_, copy);
    HANDLE writer = ::CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    CHECK(writer != INVALID_HANDLE_VALUE);
    auto [r6, ran6] = startedWith(copy);
    CHECK(r6 == platform::InstallerStart::Failed && !ran6);
    ::CloseHandle(writer);
    ::SetEnvironmentVariableW(L"TELUMA_STANDIN_OUT", nullptr);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--start")
        return static_cast<int>(platform::startInstaller(u8(argv[2])));
    if (argc < 3) {
        std::fprintf(stderr, "usage: test_win_platform <stand-in program> <fixtures folder>\n");
        return 2;
    }
    g_standin = argv[1];
    g_fixtures = argv[2];
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    g_work = fs::path(temp) / ("teluma-platform-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(g_work);
    fs::create_directories(g_work);

    machineGuid();
    dataDirectory();
    processesByExactName();
    keepAwake();
    registryValues();
    toastScript();
    commandLineQuoting();
    toastReachesProgram();
    addressRules();
    installerSignature();

    std::error_code ignored;
    fs::remove_all(g_work, ignored);
    return check::finish("test_win_platform");
}
