#include "game/params/GameParams.h"

namespace tovina {

void GameParams::resetClassState() {
    model = nullptr;
    context.reset();
    APP_ID = "000000001";
    APP_DEMO_ID = "000000002";
    STORE_URL_PREFIX = "itms-apps://itunes.apple.com/app/id";
    REVIEW_URL_PREFIX =
        "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?type=Purple+Software&id=";
    APP_ID_GRIBBLE = "000000003";
    APP_ID_LARKWOOD = "000000004";
}

}  // namespace tovina
