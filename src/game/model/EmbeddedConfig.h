#pragma once
// The configuration document of this edition (assets/config.xml), embedded at build time.
#include <string_view>

namespace tovina {

class EmbeddedConfig {
  public:
    EmbeddedConfig() = delete;
    static std::string_view text();
};

}  // namespace tovina
