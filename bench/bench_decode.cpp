// Catalogue decode benchmark: how much decoding a whole movie catalogue into the compact
// XtCatalogue the poster grids keep costs next to simdjson merely walking the same bytes, how much
// memory it keeps per movie next to the reply's own bytes per movie, and how long the UI thread's
// event loop can stall while a worker decodes and when the list is dropped. The list of XtItem
// values (what the smaller lists' callers take) is timed beside it.
//
//   bench_decode [--body FILE] [--movies N] [--reps N] [--save FILE]
//
// Without --body it builds a get_vod_streams reply of N movies (default 100000) with the members
// real panels send. Every time figure is the best of --reps runs (default 5), and each is printed
// as a ratio against its anchor measured in the same run. The named anchor is the bare On-Demand
// walk: iterate the reply touching every element and reading every value; the DOM parse (which
// validates and tapes everything) is printed beside it for scale.
//
// Internal modes, used by the figures above: --rss-probe WHAT FILE runs one decode (or one walk)
// in a fresh process and prints its RSS high-water before and after.
#include "gap_meter.h"

#include "model/xt_decode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <simdjson.h>
#include <sys/resource.h>
#include <time.h>

namespace {

// ---- the reply --------------------------------------------------------------------------------

// Small deterministic generator, so every run decodes the same bytes.
struct Rng {
    uint64_t s;
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

const char* const kWords[] = {
    "A",       "Viagem", "Coração", "Noite",     "Verão",      "Lições",   "Irmãos",   "Último",
    "Ação",    "São",    "João",    "Estação",   "Mãe",        "Pão",      "Canção",   "Capitão",
    "Família", "Rápido", "Fúria",   "Escuridão", "Invasão",    "Regresso", "Mistério", "Guerra",
    "Amanhã",  "Além",   "Segredo", "Cidade",    "Tempestade", "Caçador",  "Órfã",     "Ilha",
    "do",      "da",     "dos",     "das",       "e",          "no",       "na",       "em"};
const char* const kExt[] = {"mp4", "mkv", "avi"};

QByteArray generateReply(int movies) {
    Rng rng{0x9e3779b97f4a7c15ull};
    QByteArray out;
    out.reserve(qsizetype(movies) * 420 + simdjson::SIMDJSON_PADDING);
    out += '[';
    char buf[256];
    for (int i = 0; i < movies; ++i) {
        if (i) out += ',';
        const int id = 100000 + i;
        QByteArray name;
        const int words = 2 + rng.below(4);
        for (int w = 0; w < words; ++w) {
            if (w) name += ' ';
            name += kWords[rng.below(int(std::size(kWords)))];
        }
        if (rng.below(4) == 0) name += " (" + QByteArray::number(1970 + rng.below(55)) + ")";
        // Upstream servers escape slashes; the panel's own tl_url does not.
        std::snprintf(
            buf, sizeof buf,
            "{\"num\":%d,\"name\":\"%s\",\"stream_type\":\"movie\",\"stream_id\":%d,"
            "\"stream_icon\":\"https:\\/\\/image.tmdb.org\\/t\\/p\\/w600_and_h900_bestv2\\/%08x.jpg\",",
            i + 1, name.constData(), id, unsigned(rng.next()));
        out += buf;
        const int rating10 = rng.below(100);
        std::snprintf(buf, sizeof buf,
                      "\"rating\":\"%d.%d\",\"rating_5based\":%d.%d,\"added\":\"%d\",\"category_id\":\"%d\","
                      "\"container_extension\":\"%s\",\"custom_sid\":\"\",\"direct_source\":\"\",",
                      rating10 / 10, rating10 % 10, rating10 / 20, (rating10 % 20) / 2,
                      1500000000 + rng.below(230000000), 1 + rng.below(60), kExt[rng.below(3)]);
        out += buf;
        std::snprintf(buf, sizeof buf,
                      "\"tl_url\":\"https://127.0.0.1:8443/api/v1/stream?type=movie&id=%d&ext=%s\"}", id,
                      kExt[id % 3]);
        out += buf;
    }
    out += ']';
    return out;
}

// ---- the anchors ------------------------------------------------------------------------------

using namespace simdjson;

// Reads every value of the reply in full, as a validating decoder must; returns a checksum so the
// work cannot be optimised away.
error_code walkValue(ondemand::value v, uint64_t& sum) {
    ondemand::json_type t;
    if (auto e = v.type().get(t)) return e;
    switch (t) {
    case ondemand::json_type::object: {
        ondemand::object o;
        if (auto e = v.get_object().get(o)) return e;
        for (auto field : o) {
            std::string_view key;
            if (auto e = field.unescaped_key().get(key)) return e;
            sum += key.size();
            ondemand::value child;
            if (auto e = field.value().get(child)) return e;
            if (auto e = walkValue(child, sum)) return e;
        }
        return SUCCESS;
    }
    case ondemand::json_type::array: {
        ondemand::array a;
        if (auto e = v.get_array().get(a)) return e;
        for (auto element : a) {
            ondemand::value child;
            if (auto e = element.get(child)) return e;
            if (auto e = walkValue(child, sum)) return e;
        }
        return SUCCESS;
    }
    case ondemand::json_type::string: {
        std::string_view s;
        if (auto e = v.get_string().get(s)) return e;
        sum += s.size();
        return SUCCESS;
    }
    case ondemand::json_type::number: {
        sum += v.raw_json_token().size();
        ondemand::number n;
        return v.get_number().get(n);
    }
    case ondemand::json_type::boolean: {
        bool b;
        if (auto e = v.get_bool().get(b)) return e;
        sum += b;
        return SUCCESS;
    }
    case ondemand::json_type::null: {
        bool n;
        return v.is_null().get(n);
    }
    }
    return INCORRECT_TYPE;
}

// simdjson's own input form over the reply's bytes: no copy, the padding room is already there.
padded_string_view paddedView(const QByteArray& body) {
    return padded_string_view(body.constData(), size_t(body.size()), size_t(body.capacity()));
}

// The named anchor.
uint64_t onDemandWalk(const QByteArray& body) {
    static ondemand::parser parser;
    const padded_string_view padded = paddedView(body);
    ondemand::document doc;
    uint64_t sum = 0;
    ondemand::array arr;
    if (parser.iterate(padded).get(doc) || doc.get_array().get(arr)) return 0;
    for (auto element : arr) {
        ondemand::value v;
        if (element.get(v) || walkValue(v, sum)) return 0;
    }
    return sum;
}

uint64_t domParse(const QByteArray& body) {
    static dom::parser parser;
    const padded_string_view padded = paddedView(body);
    dom::element root;
    if (parser.parse(padded).get(root)) return 0;
    dom::array arr;
    return root.get_array().get(arr) ? 0 : arr.size();
}

// ---- measuring --------------------------------------------------------------------------------

// One timed run: the calling thread's CPU time (user and system, so page faults count) and the
// wall time. The ratios use CPU time: on a shared machine, time spent waiting for a core says
// nothing about the code.
struct Timing {
    double cpuMs = 1e100, wallMs = 1e100;
    void keepBest(const Timing& t) {
        cpuMs = std::min(cpuMs, t.cpuMs);
        wallMs = std::min(wallMs, t.wallMs);
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Timing timeOnce(const std::function<void()>& run) {
    QElapsedTimer wall;
    const double cpu0 = threadCpuMs();
    wall.start();
    run();
    return {threadCpuMs() - cpu0, double(wall.nsecsElapsed()) / 1e6};
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Longest gap between ticks of a 1 ms timer on this (the main) thread while `work` runs on a
// worker, as Gateway::items hands a catalogue to QtConcurrent. With work == nullptr the loop just
// idles for `idleMs`: the machine's own timer jitter, for scale.
struct Stall {
    double longestGapMs = 0;
    double totalMs = 0;
    double dropMs = 0; // freeing the decoded list on the main thread, as a screen does later
};

Stall measureStall(const QString& kind, const QByteArray& body, bool decode, int idleMs) {
    QEventLoop loop;
    QFutureWatcher<Result<XtCatalogue>> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    GapMeter gaps;
    if (decode)
        watcher.setFuture(QtConcurrent::run([kind, body] { return XtCatalogue::decode(kind, body); }));
    else
        QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The hand-over itself (the finished signal, taking the result) counts too.
    Result<XtCatalogue> r = decode ? watcher.future().takeResult() : Result<XtCatalogue>{};
    Stall s;
    s.longestGapMs = gaps.longestMs();
    s.totalMs = gaps.elapsedExactMs();
    QElapsedTimer drop;
    drop.start();
    r = {};
    s.dropMs = double(drop.nsecsElapsed()) / 1e6;
    return s;
}

struct RssProbe {
    long beforeKb = -1, afterKb = -1;
    double coldCpuMs = 0;
};

// The reply as Gateway hands it to the decoder: the network layer keeps SIMDJSON_PADDING bytes of
// room behind the body, so neither the anchors nor the decoder copy it.
QByteArray loadOrGenerate(const QString& bodyFile, int movies) {
    QByteArray body;
    if (bodyFile.isEmpty()) {
        body = generateReply(movies);
    } else {
        // Read straight into the final buffer: a temporary copy would raise the high-water mark
        // that the memory figure starts from.
        QFile f(bodyFile);
        if (!f.open(QIODevice::ReadOnly)) return {};
        body.reserve(f.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        body.resize(f.size());
        if (f.read(body.data(), f.size()) != f.size()) return {};
    }
    return body;
}

// Runs one decode or one walk in a fresh copy of this program, which builds or reads the reply
// itself. Started before this process holds the reply: a child's high-water mark starts from its
// parent's at fork, and exec does not reset it.
RssProbe probeRss(const QString& what, const QString& bodyFile, int movies) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--rss-probe"), what, bodyFile.isEmpty() ? QString::number(movies) : bodyFile});
    p.waitForFinished(300000);
    RssProbe r;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() == 3) {
        r.beforeKb = parts[0].toLong();
        r.afterKb = parts[1].toLong();
        r.coldCpuMs = parts[2].toDouble();
    }
    return r;
}

int rssProbeMain(const QString& what, const QString& source) {
    bool isCount = false;
    const int movies = source.toInt(&isCount);
    const QByteArray body = loadOrGenerate(isCount ? QString() : source, movies);
    if (body.isEmpty()) return 1;
    const long before = maxRssKb();
    // Also the time of this first, cold run: the parser's buffers and the list's memory are all
    // fresh pages, as on the first catalogue a new worker thread decodes.
    if (what == QLatin1String("decode")) {
        Result<XtCatalogue> r;
        const Timing t = timeOnce([&] { r = XtCatalogue::decode(QStringLiteral("movie"), body); });
        if (!r.isOk()) return 1;
        const long after = maxRssKb(); // the list is still alive: it is what the caller keeps
        std::printf("%ld %ld %.1f\n", before, after, t.cpuMs);
    } else {
        const Timing t = timeOnce([&] { onDemandWalk(body); });
        std::printf("%ld %ld %.1f\n", before, maxRssKb(), t.cpuMs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--rss-probe")) return rssProbeMain(args[2], args[3]);

    QString bodyFile, saveFile;
    int movies = 100000, reps = 5;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--body"))
            bodyFile = args[i + 1];
        else if (args[i] == QLatin1String("--movies"))
            movies = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--reps"))
            reps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--save"))
            saveFile = args[i + 1];
        else {
            std::fprintf(stderr, "usage: bench_decode [--body FILE] [--movies N] [--reps N] [--save FILE]\n");
            return 2;
        }
    }

    if (!bodyFile.isEmpty() && !QFile::exists(bodyFile)) {
        std::fprintf(stderr, "bench_decode: cannot read %s\n", qPrintable(bodyFile));
        return 1;
    }
    // Peak memory first, each in a fresh process, while this one is still small.
    const RssProbe walkRss = probeRss(QStringLiteral("walk"), bodyFile, movies);
    const RssProbe decodeRss = probeRss(QStringLiteral("decode"), bodyFile, movies);

    const QByteArray body = loadOrGenerate(bodyFile, movies);
    if (!saveFile.isEmpty()) {
        QFile f(saveFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size()) return 1;
    }
    const QString kind = QStringLiteral("movie");

    const auto check = decodeItems(kind, body);
    if (!check.isOk()) {
        std::fprintf(stderr, "bench_decode: the reply does not decode: %s\n", qPrintable(check.error));
        return 1;
    }
    const qsizetype items = check.value->size();

    std::printf("reply: %s, %.1f MB, %lld movies\n", bodyFile.isEmpty() ? "generated" : qPrintable(bodyFile),
                double(body.size()) / 1e6, (long long)items);
    // simdjson 3.0 On-Demand runs stage 1 (the structural index) and string unescaping through the
    // kernel it picks at run time; only the rest of the walk (navigation, numbers, atoms) is the
    // kernel this program was compiled for.
#define TELUMA_STR2(x) #x
#define TELUMA_STR(x) TELUMA_STR2(x)
    std::printf("simdjson kernels: %s at run time (stage 1, strings), %s at build time (On-Demand walk)\n",
                get_active_implementation()->name().c_str(), TELUMA_STR(SIMDJSON_BUILTIN_IMPLEMENTATION));

    // Interleaved, so a noisy neighbour hurts every figure alike.
    Timing walk, dom, decode, list;
    qsizetype keptBytes = 0;
    for (int i = 0; i < reps; ++i) {
        walk.keepBest(timeOnce([&] { onDemandWalk(body); }));
        dom.keepBest(timeOnce([&] { domParse(body); }));
        // What is kept is freed outside the timed part: dropping it is the screen's cost, below.
        Result<XtCatalogue> catalogue;
        decode.keepBest(timeOnce([&] { catalogue = XtCatalogue::decode(kind, body); }));
        keptBytes = catalogue.value->bytesHeld();
        Result<QList<XtItem>> kept;
        list.keepBest(timeOnce([&] { kept = decodeItems(kind, body); }));
    }
    const double mb = double(body.size()) / 1e6;
    const double bodyMb = double(body.size()) / (1 << 20);
    auto mib = [](long kb) { return double(kb) / 1024.0; };
    std::printf("\ntime, best of %d (CPU time of the thread; wall time in brackets):\n", reps);
    std::printf("  anchor: bare On-Demand walk   %7.1f ms (%6.1f)  %5.0f MB/s  1.00x\n", walk.cpuMs,
                walk.wallMs, mb / walk.cpuMs * 1e3);
    std::printf("  DOM parse (for scale)         %7.1f ms (%6.1f)  %5.0f MB/s  %.2fx\n", dom.cpuMs,
                dom.wallMs, mb / dom.cpuMs * 1e3, dom.cpuMs / walk.cpuMs);
    std::printf("  XtCatalogue::decode           %7.1f ms (%6.1f)  %5.0f MB/s  %.2fx the anchor (goal <= "
                "2x), %.2fx DOM\n",
                decode.cpuMs, decode.wallMs, mb / decode.cpuMs * 1e3, decode.cpuMs / walk.cpuMs,
                decode.cpuMs / dom.cpuMs);
    std::printf("  decodeItems -> XtItem list    %7.1f ms (%6.1f)  %5.0f MB/s  %.2fx the anchor\n",
                list.cpuMs, list.wallMs, mb / list.cpuMs * 1e3, list.cpuMs / walk.cpuMs);
    std::printf("  cold, first run in a fresh process: walk %.1f ms, decode %.1f ms (%.2fx the cold walk)\n",
                walkRss.coldCpuMs, decodeRss.coldCpuMs,
                decodeRss.coldCpuMs / std::max(0.001, walkRss.coldCpuMs));
    std::printf("  per movie: decode %.0f ns, of which the bare walk %.0f ns\n",
                decode.cpuMs * 1e6 / double(items), walk.cpuMs * 1e6 / double(items));

    std::printf("\nmemory kept per movie (the catalogue's text block and records):\n");
    std::printf("  anchor: reply bytes per movie  %7.1f B\n", double(body.size()) / double(items));
    std::printf("  XtCatalogue held per movie     %7.1f B = %.2fx the reply's (goal <= 1x)\n",
                double(keptBytes) / double(items), double(keptBytes) / double(body.size()));

    std::printf("\npeak RSS (getrusage high-water of a fresh process holding the %.1f MiB reply):\n", bodyMb);
    std::printf("  anchor: bare On-Demand walk   %7.1f MiB peak, +%.1f MiB over the reply held\n",
                mib(walkRss.afterKb), mib(walkRss.afterKb - walkRss.beforeKb));
    std::printf("  XtCatalogue::decode (kept)    %7.1f MiB peak, +%.1f MiB = %.2fx the anchor's increase, "
                "%.1f B/movie\n",
                mib(decodeRss.afterKb), mib(decodeRss.afterKb - decodeRss.beforeKb),
                double(decodeRss.afterKb - decodeRss.beforeKb) /
                    double(std::max(1L, walkRss.afterKb - walkRss.beforeKb)),
                double(decodeRss.afterKb - decodeRss.beforeKb) * 1024.0 / double(items));

    // UI thread while a worker decodes (as Gateway::items does).
    Stall idle{}, busy{};
    for (int i = 0; i < std::min(reps, 3); ++i) {
        Stall s = measureStall(kind, body, true, 0);
        if (i == 0 || s.longestGapMs > busy.longestGapMs) busy = s; // the worst run counts here
        Stall q = measureStall(kind, body, false, int(s.totalMs) + 1);
        if (i == 0 || q.longestGapMs > idle.longestGapMs) idle = q;
    }
    std::printf("\nmain-thread event loop, 1 ms timer, worst of %d:\n", std::min(reps, 3));
    std::printf("  anchor: idle loop             longest gap %6.2f ms over %.0f ms\n", idle.longestGapMs,
                idle.totalMs);
    std::printf("  decode on a worker            longest gap %6.2f ms over %.0f ms (%.1fx idle); "
                "dropping the catalogue afterwards takes %.1f ms on the main thread (%.1fx the idle gap)\n",
                busy.longestGapMs, busy.totalMs, busy.longestGapMs / std::max(0.001, idle.longestGapMs),
                busy.dropMs, busy.dropMs / std::max(0.001, idle.longestGapMs));
    return 0;
}
