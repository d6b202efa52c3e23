#pragma once
// The root class of the Android build. It waits for the first activation and the stage's size
// (at most 1 s), shows the splash while it loads the movie of screen classes and takes the screen
// classes by name into the model's 21-slot list (one every 35 ms), covers the screen in black while
// the shell builds itself, sizes the stage to show-all with a black frame, gives the hardware keys
// their meaning and mutes and unmutes sound groups on deactivation and activation.
#include <memory>
#include <string>
#include <vector>

#include "game/Tovina.h"
#include "game/model/GameModel.h"
#include "runtime/core/runtime.h"

namespace rt {
class ClassSpace;
class KeyboardEvent;
class Loader;
class MovieClip;
class Shape;
}  // namespace rt

namespace tovina {

class TovinaAndroidCore : public Tovina {
  public:
    static constexpr int MAX_WAIT_TIME = 1;  // s
    static constexpr int FRAME = 35;         // ms between two class look-ups
    static constexpr int CLASSES_AMOUNT = 21;
    static constexpr int SPLASH_WIDTH = 200;
    static constexpr int SPLASH_HEIGHT = 220;
    static constexpr const char* CLASS_FILE = "all_demo";
    static constexpr const char* FROGS_CLASS = "GameScreen_02a_i2";

    TovinaAndroidCore();
    ~TovinaAndroidCore() override;

    // Class names of the screen slots ("" for the slots this edition leaves empty).
    static const std::vector<std::string>& screenClassNames();

    const std::shared_ptr<rt::MovieClip>& splash() const { return _preloaderSWF; }
    const std::shared_ptr<rt::Shape>& introCover() const { return _introCover; }
    const std::shared_ptr<rt::Shape>& blackFrame() const { return _frame; }
    const std::shared_ptr<rt::MovieClip>& fpsEqualizer() const { return _fpsEqualizer; }
    bool wasFirstActivated() const { return _wasFirstActivated; }

  protected:
    void constructSteps() override;
    void init() override;
    void setInitConditions() override;
    void showIntro() override;
    void configSize() override;
    void onIntroComplete() override;
    void activateHandler() override;
    void deactivateHandler() override;
    void stopAppOnDeactivate() override;

    void keyDownHandler(rt::KeyboardEvent& e);
    void stopWaiting();
    void initResize();
    void onInitActivate();
    void showSplash();
    void splashTweenInComplete();
    void hideSplash();
    void splashTweenOutComplete();
    void loadClasses();
    void loadNextClassFile();
    void classFileLoaded();
    void classesLoadedHandler();
    void classesLoadError(const std::string& error);
    void retriveNextClass();
    ClassRef getClass(const std::string& name) const;
    void removeLoaders();
    void showIntroCover();
    void introCoverTweenOutComplete();
    void drawBlackFrame2();

    std::string classFileURL(int n) const;
    void sendSoundRequest(const char* type, const char* group);
    // The splash movie of the pack ("preloader_android"), loaded at construction.
    void loadSplash();
    void splashSettled(bool loaded);

    bool _wasFirstActivated = false;
    bool _startUpRunning = false;  // the second setInitConditions ran
    rt::Timeout _waiting;
    rt::Timeout _step;  // the 35 ms steps and the delay before preinit
    std::shared_ptr<rt::MovieClip> _preloaderSWF;
    std::unique_ptr<rt::Loader> _splashLoader;
    enum class SplashState { Loading, Loaded, Failed };
    SplashState _splashState = SplashState::Loading;
    bool _splashWanted = false;  // asked for while still loading
    std::string _classURL;
    int _classFilesAmount = 1;
    std::vector<std::unique_ptr<rt::Loader>> _loaders;
    int _currentLoaderIndex = 0;
    rt::ClassSpace* _classDomain = nullptr;
    std::unique_ptr<rt::ClassSpace> _ownSpace;  // only when the app set none up
    std::vector<std::string> _screensListNames;
    int _currentClassIndex = 0;
    std::shared_ptr<rt::Shape> _introCover;
    std::shared_ptr<rt::Shape> _frame;
    std::shared_ptr<rt::MovieClip> _fpsEqualizer;
    bool _screenFrozenAtDeactivation = false;
    rt::Subscription _onInitActivate, _onInitResize, _onKeyDown;
};

}  // namespace tovina
