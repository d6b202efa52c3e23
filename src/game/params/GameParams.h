#pragma once
// Store settings, the model and the shared loader context (class-level).
#include <memory>
#include <string>

namespace tovina {

class IGameModel;
struct LoaderContext;

class GameParams {
  public:
    GameParams() = delete;

    static inline IGameModel* model = nullptr;
    static inline std::shared_ptr<LoaderContext> context;

    // iOS settings until GameModel::init puts the Android values in.
    static inline std::string APP_ID = "000000001";
    static inline std::string APP_DEMO_ID = "000000002";
    static inline std::string STORE_URL_PREFIX = "itms-apps://itunes.apple.com/app/id";
    static inline std::string REVIEW_URL_PREFIX =
        "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?type=Purple+Software&id=";
    static inline std::string APP_ID_GRIBBLE = "000000003";
    static inline std::string APP_ID_LARKWOOD = "000000004";

    static void resetClassState();
};

}  // namespace tovina
