// The detail decoders: a movie's or a series' information, and a series' seasons with episodes.
//
// Input: the reply body. Properties, besides "no crash, no leak, no UB": the information of a
// body that is not JSON is absent; the seasons fail exactly when the body is not a JSON object,
// and otherwise come out with no number twice, none empty, the numbered seasons ascending with
// the specials (0) after them, and each season's episodes in ascending episode number.
#include "fuzz_check.h"
#include "model/vod_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = fuzzBytes(data, size);
    const std::optional<JNode> tree = parseJson(body);

    for (bool series : {false, true}) {
        const auto info = details::decodeInfo(body, series);
        if (!tree) FUZZ_CHECK(!info);
    }

    const auto seasons = details::decodeSeasons(body);
    FUZZ_CHECK(seasons.isOk() == (tree && tree->isObject()));
    if (!seasons.isOk()) return 0;
    const QList<XtTemporada>& list = *seasons.value;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const XtTemporada& s = list[i];
        FUZZ_CHECK(!s.episodios.isEmpty());
        if (i > 0) {
            const qint64 before = list[i - 1].numero;
            // Ascending among the numbered ones; the specials only at the end.
            FUZZ_CHECK(before != 0 && (s.numero == 0 || s.numero > before));
        }
        for (qsizetype e = 1; e < s.episodios.size(); ++e)
            FUZZ_CHECK(s.episodios[e - 1].number <= s.episodios[e].number);
    }
    return 0;
}
