#pragma once
// The model (singleton of the current AppContext): the configuration, the long-lived
// controllers, the display layers, the screen class list and the external screen classes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IDeviceTypeController.h"
#include "game/interfaces/IGameModel.h"
#include "game/model/AppContext.h"
#include "game/model/LoaderContext.h"
#include "game/vobjects/ConfigVO.h"

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class Stage;
}  // namespace rt

namespace tovina {

class AccController;
class FrameController;
class LectorController;
class SoundController;

// A class reference: makes an instance (nullptr when it cannot). An empty one is an empty slot.
using ClassRef = std::function<std::shared_ptr<rt::DisplayObject>()>;

class GameModel : public IGameModel {
  public:
    static constexpr const char* APP_ID = "com.example.tovina.full";
    static constexpr const char* APP_DEMO_ID = "com.example.tovina.demo";
    static constexpr const char* STORE_URL_PREFIX = "market://details?id=";
    static constexpr const char* REVIEW_URL_PREFIX = "market://details?id=";
    static constexpr const char* SHOWCASE_APP_ID = "com.example.showcase";
    static constexpr int BONUS_SCREEN_INDEX = 20;
    static constexpr bool IS_DEMO = true;
    static constexpr int DEMO_SCREEN_ID = 7;
    static constexpr int MAX_SCREEN_INDEX = 7;
    static constexpr int SCREEN_SLOTS = 21;

    GameModel();  // the singleton guard: throws SingletonError when one exists
    ~GameModel() override;

    static GameModel& getInstance();

    bool simulateAccelerometer = false;
    std::shared_ptr<AccController> accController;
    FrameController* frameController = nullptr;
    std::shared_ptr<SoundController> soundController;
    std::shared_ptr<LectorController> lectorController;
    std::shared_ptr<LoaderContext> loaderContext;
    bool neverRateAgain = false;
    bool showShowcaseButton = false;
    std::function<void(int id, int index)> dialogClosedHandler;
    std::function<void(int id)> dialogCancelledHandler;
    ClassRef game_1;
    ClassRef game_2;
    std::shared_ptr<rt::DisplayObjectContainer> containers;
    std::shared_ptr<ConfigVO> config = std::make_shared<ConfigVO>();
    ClassRef credits;
    ClassRef showcase;

    std::shared_ptr<IDeviceTypeController> deviceTypeController() const override {
        return deviceTypeController_;
    }
    void setDeviceTypeController(std::shared_ptr<IDeviceTypeController> c) {
        deviceTypeController_ = std::move(c);
    }
    const std::vector<ClassRef>& screensList() const { return screensList_; }
    // Also sets screenCount of the configuration.
    void setScreensList(std::vector<ClassRef> list);
    rt::Stage* stage() const;

    // Reads the configuration and sets up the frame and parallax services. With `disposeXML` the
    // document is released at once.
    void init(rt::xml::Document& xml, rt::Stage& stage, bool disposeXML = true);

    // A reference to a class of the running class space by its name.
    static ClassRef classByName(const std::string& name);

  private:
    SingletonGuard<GameModel> guard_;
    std::shared_ptr<IDeviceTypeController> deviceTypeController_;
    std::vector<ClassRef> screensList_ = std::vector<ClassRef>(SCREEN_SLOTS);
    std::weak_ptr<rt::Stage> stage_;
};

}  // namespace tovina
