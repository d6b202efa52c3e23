#pragma once
// The root of the local shared objects and the maker's social pages (settings).
#include <string>

namespace tovina {

class ExternalLinks final {
  public:
    ExternalLinks() = delete;

    // The class-level values, one set per application context.
    struct ClassState {
        // Set by the shell at start-up ("com.zubri.tovina.demo").
        std::string SO_URI;
    };
    static ClassState& classState();

    static constexpr const char* FACEBOOK_URL = "https://www.facebook.com/example";
    static constexpr const char* TWITTER_URL = "https://twitter.com/example";
};

}  // namespace tovina
