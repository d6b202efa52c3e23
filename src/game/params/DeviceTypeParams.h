/*
 * Gives each device command one shared spelling, as a compile-time text constant.
 */
#pragma once
// Names of the device commands (IDeviceTypeController::execute).

namespace tovina {

class DeviceTypeParams {
  public:
    DeviceTypeParams() = delete;

    // These are plain character pointers, so == between two of them compares addresses; compare
    // the text, for example through std::string.
    static constexpr const char* RESET_STARS = "resetStars";
    static constexpr const char* CLOSE_ALERT = "closeAlert";
    static constexpr const char* STORE_ALERT = "storeAlert";
    static constexpr const char* STORE_REDIRECT = "storeRedirect";
    static constexpr const char* RATE_ALERT = "rateAlert";
    static constexpr const char* RATE_REDIRECT = "rateRedirect";
    static constexpr const char* SHOWCASE_REDIRECT = "showcaseRedirect";
    static constexpr const char* TWITTER_REDIRECT = "twitterRedirect";
    static constexpr const char* FB_REDIRECT = "fbRedirect";
};

}  // namespace tovina
