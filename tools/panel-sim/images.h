// Pictures for the demo catalogue (channel logos, posters, covers, backdrops, episode
// stills, team crests, the operator logo), drawn on demand as real files and kept in memory:
// the photographs (posters, covers, backdrops, stills) as JPEG, as panels serve them, the
// pictures with transparency (logos, crests, the operator logo) as PNG. Needs a QGuiApplication (the
// offscreen platform is enough) for fonts.
#pragma once

#include "catalogue.h"

#include <map>
#include <memory>
#include <mutex>

namespace sim {

class Images {
  public:
    explicit Images(const Catalogue& cat) : cat_(cat) {}

    // kind: logo, poster, cover, backdrop, still, crest, brand. Null for an unknown picture.
    std::shared_ptr<const std::string> file(const std::string& kind, int64_t id);
    // "jpg" for the photographs, "png" for the rest.
    static const char* extension(const std::string& kind);

  private:
    std::shared_ptr<const std::string> draw(const std::string& kind, int64_t id);

    const Catalogue& cat_;
    std::mutex mutex_;
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<const std::string>> cache_;
};

} // namespace sim
