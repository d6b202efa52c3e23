#pragma once
// The tovina application: sets up the runtime, the platform and the renderer, boots the scene and
// runs the loop, in a window (wall clock) or headless (virtual clock, no display).
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "options.h"
#include "runtime/render/renderer.h"
#include "runtime/services/platform.h"
#include "scene.h"
#include "script_runner.h"
#include "trace_writer.h"

union SDL_Event;

namespace rt {
class Runtime;
class BitmapData;
class WindowPresenter;
class Renderer;
class SheetDialogs;
}  // namespace rt

namespace app {

class App : public ScriptHost {
  public:
    explicit App(Options options);
    ~App() override;

    // Runs the whole life of the app; returns the process exit code.
    int run();

    // ScriptHost
    rt::Runtime& runtime() override { return *runtime_; }
    void pointer(PointerOp op, rt::Point stagePoint, int id) override;
    void key(int code, bool down) override;
    void lifeCycle(LifeCycle what) override;
    void resize(int width, int height) override;
    bool dialog(int index, bool cancel, std::string& error) override;
    int dialogActions() const override;
    bool screenshot(const std::string& file, std::string& error) override;
    bool stopping() const override { return exitRequested_ || quit_; }

  private:
    bool setUp(std::string& error);
    void tearDown();
    int runHeadless();
    int runWindow();
    int afterScript(ScriptRunner::State s);
    void renderFrame();
    // Draws and shows the whole frame (the window was uncovered or resized).
    void redrawWindow();
    void resizeScreen(int w, int h);
    // Pointer input in screen pixels: to the open sheet, else to the stage.
    void screenPointer(PointerOp op, rt::Point screenPoint, int id);
    // A window point in screen pixels, through the letterbox.
    rt::Point toScreen(double windowX, double windowY) const;
    std::string resolveAssets() const;
    std::string resolveDataDir() const;
    bool checkAssets(const std::string& root, std::string& error) const;
    bool checkDisplay(std::string& error) const;
    // Non-zero when the run must end now: a stop signal came (128 + its number) or the trace
    // cannot be written (2); says why on stderr (and in the trace, for a signal).
    int stopCode();
    void handleEvent(const SDL_Event& e);

    Options opt_;
    TraceWriter trace_;
    std::unique_ptr<rt::Runtime> runtime_;
    rt::Platform platform_;
    std::mt19937_64 random_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<AppContext> ctx_;
    std::shared_ptr<rt::BitmapData> frame_;
    std::unique_ptr<rt::WindowPresenter> presenter_;
    std::unique_ptr<rt::Renderer> renderer_;
    std::shared_ptr<rt::SheetDialogs> sheets_;
    bool exitRequested_ = false;
    bool quit_ = false;
    bool active_ = true;
    bool sdlInited_ = false;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> stage touch id
};

}  // namespace app
