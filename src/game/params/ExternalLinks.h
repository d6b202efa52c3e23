#pragma once
// The root of the local shared objects and the maker's social pages (settings).
#include <string>

namespace tovina {

class ExternalLinks final {
  public:
    ExternalLinks() = delete;

    // Set by the shell at start-up ("com.zubri.tovina.demo").
    static inline std::string SO_URI;
    static constexpr const char* FACEBOOK_URL = "https://www.facebook.com/example";
    static constexpr const char* TWITTER_URL = "https://twitter.com/example";

    static void resetClassState() { SO_URI.clear(); }
};

}  // namespace tovina
