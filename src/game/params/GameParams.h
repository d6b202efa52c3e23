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

    // The class-level values, one set per application context.
    struct ClassState {
        IGameModel* model = nullptr;
        std::shared_ptr<LoaderContext> context;

        // iOS settings until GameModel::init puts the Android values in.
        std::string APP_ID = "000000001";
        std::string APP_DEMO_ID = "000000002";
        std::string STORE_URL_PREFIX = "itms-apps://itunes.apple.com/app/id";
        std::string REVIEW_URL_PREFIX =
            "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
            "viewContentsUserReviews?type=Purple+Software&id=";
        std::string APP_ID_GRIBBLE = "000000003";
        std::string APP_ID_LARKWOOD = "000000004";
    };
    static ClassState& classState();
};

}  // namespace tovina
