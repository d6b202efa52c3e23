/*
 * Sets the book up in a fixed order (class space, application context, random seed, root view,
 * optional route) and takes it down in reverse, so each object goes while those made before it
 * still exist.
 */
#include "game_scene.h"

#include "dev_route.h"

#include "game/TovinaAndroidCore.h"
#include "game/model/AppContext.h"
#include "game/utils/RandomSource.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/movie/class_space.h"

namespace app {

GameScene::GameScene() = default;

GameScene::~GameScene() { shutdown(); }

void GameScene::boot(AppContext& ctx) {
    space_ = std::make_unique<rt::ClassSpace>();
    context_ = std::make_unique<tovina::AppContext>();
    tovina::RandomSource::seed(ctx.random());
    root_ = tovina::CoreView::create<tovina::TovinaAndroidCore>();
    // The default "game" parses to nullopt and makes no route.
    if (auto target = parseRoute(ctx.options.scene))
        route_ = std::make_unique<DevelopmentRoute>(*target, root_);
}

void GameScene::shutdown() {
    // Safe to repeat: a second call, from the destructor, finds null pointers.
    route_.reset();
    if (root_) {
        if (root_->parent()) root_->parent()->removeChild(root_.get());
        root_.reset();
    }
    context_.reset();
    space_.reset();
}

}  // namespace app
