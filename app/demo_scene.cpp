/*
 * Shows a small interactive scene with timelines, a button, a stored tap count and a sound. boot()
 * sets up the stage, the stored count and the clip kit, then queues two movies; when the queue
 * completes, show() puts the loaded movie or the tree from buildInCode() on the stage. show()
 * finds the caption, ball and button by name, so both sources have to use the same names. A tap
 * runs through onTap(), which updates the count, the caption, the sound and the ball. shutdown()
 * releases everything and also runs from the destructor.
 */
#include "demo_scene.h"

#include "kit_demo.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/loading.h"
#include "runtime/movie/movie_format.h"
#include "runtime/services/platform.h"

namespace app {

namespace {

// The stage's design size. Positions in buildInCode() are in these units, so the button's x is
// 1024 / 2 = 512 on any screen.
constexpr int kDesignW = 1024, kDesignH = 768;

// Shapes for the timelines of the scene built in code.
class DemoFactory : public rt::SymbolFactory {
  public:
    // The shapes are centred on (0, 0), so that the scale and rotation of a key act about their
    // middle. An unknown symbol gives null, not an empty shape.
    std::shared_ptr<rt::DisplayObject> instantiate(const std::string& symbol,
                                                   const std::string& name) override {
        auto s = rt::makeNamed<rt::Shape>(name);
        auto& g = s->graphics();
        if (symbol == "disc") {
            g.beginFill(0xF2A03D);
            g.drawCircle(0, 0, 60);
        } else if (symbol == "square") {
            g.beginFill(0x3D7DF2);
            g.drawRect(-30, -30, 60, 60);
        } else if (symbol == "dot") {
            g.beginFill(0xD0402A);
            g.drawCircle(0, 0, 30);
        } else if (symbol == "lamp_on") {
            g.beginFill(0xF7E04A);
            g.drawCircle(0, 0, 40);
        } else if (symbol == "lamp_off") {
            g.beginFill(0x6B6B6B);
            g.drawCircle(0, 0, 40);
        } else {
            return nullptr;
        }
        g.endFill();
        return s;
    }
};

// Both first and last belong to the span: the lamp's 1 to 15 and 16 to 30 share a depth without a
// gap or an overlap.
rt::Placement placement(int depth, int first, int last, std::string symbol, std::string name,
                        std::vector<rt::PlacementKey> keys) {
    rt::Placement p;
    p.depth = depth;
    p.firstFrame = first;
    p.lastFrame = last;
    p.symbol = std::move(symbol);
    p.name = std::move(name);
    p.keys = std::move(keys);
    return p;
}

// One scale serves both axes. Rotation is in degrees: the walker's 0, 180 and 360 make one full
// turn.
rt::PlacementKey key(int frame, double x, double y, double scale = 1, double rotation = 0) {
    rt::PlacementKey k;
    k.frame = frame;
    k.x = x;
    k.y = y;
    k.scaleX = k.scaleY = scale;
    k.rotation = rotation;
    return k;
}

// A clip of `tl` named `name`; `scripts` adds its frame scripts before frame 1's runs.
std::shared_ptr<rt::MovieClip> makeClip(const std::string& name, std::shared_ptr<rt::Timeline> tl,
                                        rt::SymbolFactory* factory,
                                        const std::function<void(rt::MovieClip&)>& scripts = {}) {
    // MovieClip is constructed without arguments, so its name, timeline and factory travel in this
    // pending context, which must be set before make_shared().
    rt::ConstructionContext cc;
    cc.name = name;
    cc.hasName = true;
    cc.timeline = std::move(tl);
    // A plain pointer that passes no ownership: the scene's factory_ has to outlast the clips
    // built with it.
    cc.factory = factory;
    rt::setPendingConstruction(std::move(cc));
    auto clip = std::make_shared<rt::MovieClip>();
    if (scripts) scripts(*clip);
    rt::finishConstruction(clip);
    return clip;
}

std::shared_ptr<rt::TextField> makeText(const std::string& name, const std::string& text, double size,
                                        double w, double h, rt::TextAlign align = rt::TextAlign::Left) {
    auto t = rt::makeNamed<rt::TextField>(name);
    t->setText(text);
    t->setFontSize(size);
    t->setBox(w, h);
    t->setAlign(align);
    // Only a default; the button's label is set to white afterwards.
    t->setTextColor(0x2B2B2B);
    return t;
}

// The first object named `name` in the tree under `root`, depth first.
std::shared_ptr<rt::DisplayObject> findNamed(const std::shared_ptr<rt::DisplayObject>& root,
                                             const std::string& name) {
    // The root itself can be the match. Where a name occurs twice, the earlier branch wins, and a
    // null root gives null.
    if (!root) return nullptr;
    if (root->name() == name) return root;
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(root.get()))
        for (auto& ch : c->children())
            if (auto f = findNamed(ch, name)) return f;
    return nullptr;
}

}  // namespace

// The generated demo movie and its loading.
struct DemoScene::Movie {
    // Declared before the queue, which is given its address; members are destroyed in reverse
    // order, so the queue goes first.
    rt::ClassSpace space;
    rt::LoadQueue queue{&space};
};

DemoScene::DemoScene() : factory_(std::make_unique<DemoFactory>()) {}
// After an earlier shutdown() the pointers are null and this call has nothing left to release.
DemoScene::~DemoScene() { shutdown(); }

// Gives the parts the names that show() looks up. The background is added first, so that
// everything else lies on top of it.
std::shared_ptr<rt::DisplayObject> DemoScene::buildInCode() {
    auto root = rt::makeNamed<rt::Sprite>("demo");
    {
        auto bg = rt::makeNamed<rt::Shape>("background");
        bg->graphics().beginFill(0xF3EBDD);
        bg->graphics().drawRect(0, 0, kDesignW, kDesignH);
        bg->graphics().endFill();
        root->addChild(bg);
    }
    auto title = makeText("title", "tovina demo", 36, 600, 50);
    title->setX(40);
    title->setY(30);
    title->setMouseEnabled(false);
    root->addChild(title);

    // A disc that grows on "rise" and then pulses on "shine" for ever.
    auto sunTl = std::make_shared<rt::Timeline>();
    // Frames 1 to 30 grow the disc from half to full size, 31 to 60 shrink it to 0.7. At the 30
    // frames a second set in boot(), each part takes about a second.
    sunTl->totalFrames = 60;
    sunTl->labels = {{"rise", 1}, {"shine", 31}};
    sunTl->placements = {
        placement(1, 1, 60, "disc", "disc", {key(1, 0, 0, 0.5), key(30, 0, 0, 1), key(60, 0, 0, 0.7)})};
    // Frame 60 jumps back to 31, so the growing part plays only once. The script captures a plain
    // reference, as a shared_ptr stored in the clip's own script would keep the clip alive for
    // ever.
    auto sun = makeClip("sun", sunTl, factory_.get(),
                        [](rt::MovieClip& c) { c.addFrameScript(60, [&c] { c.gotoAndPlay("shine"); }); });
    sun->setX(180);
    sun->setY(260);
    root->addChild(sun);

    // A square that walks out and back, turning.
    auto walkTl = std::make_shared<rt::Timeline>();
    // Frame 45 is the far point, 300 units to the right and turned by 180. Frame 90 is back at the
    // start with 360, which looks like 0, so the loop shows no jump.
    walkTl->totalFrames = 90;
    walkTl->labels = {{"out", 1}, {"back", 46}};
    walkTl->placements = {placement(1, 1, 90, "square", "square",
                                    {key(1, 0, 0, 1, 0), key(45, 300, 0, 1, 180), key(90, 0, 0, 1, 360)})};
    auto walker = makeClip("walker", walkTl, factory_.get());
    walker->setX(380);
    walker->setY(260);
    root->addChild(walker);

    // A lamp whose two states are frame-only children, made afresh each time.
    auto lampTl = std::make_shared<rt::Timeline>();
    // Lit for frames 1 to 15 and dark for 16 to 30, half a second each at 30 frames a second.
    lampTl->totalFrames = 30;
    lampTl->labels = {{"on", 1}, {"off", 16}};
    lampTl->placements = {placement(1, 1, 15, "lamp_on", "on", {key(1, 0, 0)}),
                          placement(1, 16, 30, "lamp_off", "off", {key(16, 0, 0)})};
    auto lamp = makeClip("lamp", lampTl, factory_.get());
    lamp->setX(880);
    lamp->setY(260);
    root->addChild(lamp);

    // A ball that rests until a tap makes it bounce once.
    auto ballTl = std::make_shared<rt::Timeline>();
    ballTl->totalFrames = 20;
    ballTl->labels = {{"rest", 1}, {"bounce", 2}, {"bounceEnd", 20}};
    // Playback halts on frames 1 and 20, where the ball lies at the same spot. A tap starts at
    // frame 2, the top comes at frame 11, 100 units higher since y grows downwards, and after
    // frame 20 the next tap can start at 2 again.
    ballTl->frameActions = {{1, {rt::FrameAction::Stop}}, {20, {rt::FrameAction::Stop}}};
    ballTl->placements = {
        placement(1, 1, 20, "dot", "body", {key(1, 0, 0), key(11, 0, -100), key(20, 0, 0)})};
    auto ball = makeClip("ball", ballTl, factory_.get());
    ball->setX(180);
    ball->setY(560);
    root->addChild(ball);

    // The button: a rounded plate, an invisible hit area and a label.
    auto button = rt::makeNamed<rt::Sprite>("button");
    button->graphics().beginFill(0x4CAF6A);
    button->graphics().drawRoundRect(-130, -55, 260, 110, 30);
    button->graphics().endFill();
    // The area is a full rectangle of the plate's size, 260 by 110, so that taps on the
    // rounded-off corners count too.
    auto area = rt::makeNamed<rt::Shape>("area");
    area->graphics().beginFill(0x000000);
    area->graphics().drawRect(-130, -55, 260, 110);
    area->graphics().endFill();
    area->setVisible(false);
    button->addChild(area);
    button->setHitArea(area);
    // The box runs from -130 to 130 and from -22 to 22, centred on the plate. The label ignores
    // the mouse, so it does not take presses meant for the button.
    auto label = makeText("label", "tap me", 32, 260, 44, rt::TextAlign::Center);
    label->setX(-130);
    label->setY(-22);
    label->setTextColor(0xFFFFFF);
    label->setMouseEnabled(false);
    button->addChild(label);
    button->setButtonMode(true);
    button->setX(kDesignW / 2.0);
    button->setY(520);
    root->addChild(button);

    // Starts empty and is filled by showCount(). A box 500 wide at x = 512 - 250 = 262 is centred
    // on the screen.
    auto caption = makeText("caption", "", 28, 500, 44, rt::TextAlign::Center);
    caption->setX(kDesignW / 2.0 - 250);
    caption->setY(640);
    caption->setMouseEnabled(false);
    root->addChild(caption);
    return root;
}

void DemoScene::boot(AppContext& ctx) {
    // Kept by address for show(), which runs later from the queue, so the context must live until
    // shutdown().
    ctx_ = &ctx;
    auto& stage = ctx.runtime.stage();
    stage.setDesignSize(kDesignW, kDesignH);
    stage.setScaleMode(rt::ScaleMode::ShowAll);
    stage.setColor(0xF3EBDD);
    stage.setFrameRate(30);

    // Storage and audio may both be absent; taps are then counted in memory only, or make no
    // sound.
    if (ctx.platform.storage) store_ = ctx.platform.storage->getLocal(kStoreName);
    // A missing count reads as 0, and a negative stored one is raised to 0.
    if (store_) taps_ = std::max<std::int64_t>(0, store_->getInt(kTapsKey).value_or(0));
    if (ctx.platform.audio) tapSound_ = ctx.platform.audio->load(kTapSound);

    // The clip kit's game context comes first: its clips read it when the movie makes them.
    kit_ = std::make_unique<KitDemo>();
    kit_->boot(stage);

    // The pack's demo movie when it loads; the scene built in code otherwise.
    movie_ = std::make_unique<Movie>();
    movie_->queue.addMovie("demo", std::string(kDemoMovie) + "." + rt::kMovieExtension);
    movie_->queue.addMovie("kit", std::string(KitDemo::kMovie) + "." + rt::kMovieExtension);
    // An error is only traced here. What appears is decided in onComplete, by whether "demo" has
    // content.
    movie_->queue.onError = [](const std::string& name, const std::string& error) {
        if (name == "demo")
            rt::trace("demo: " + error + "; building the scene in code");
        else
            rt::trace("kit demo: " + error);
    };
    // Both handlers are in place before start(), so that neither an early error nor an early
    // completion is missed.
    movie_->queue.onComplete = [this] {
        auto content = movie_->queue.content("demo");
        show(content ? content : buildInCode());
        // The kit is added inside the demo's root, so it leaves the stage together with it.
        if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(root_.get()))
            kit_->show(*box, movie_->queue.content("kit"), movie_->space);
    };
    movie_->queue.start();
}

void DemoScene::show(std::shared_ptr<rt::DisplayObject> root) {
    auto& stage = ctx_->runtime.stage();
    if (root_) stage.removeChild(root_);
    root_ = std::move(root);
    stage.addChild(root_);
    // If the object is missing or is no text field, caption_ stays null and showCount() only
    // traces.
    caption_ = std::dynamic_pointer_cast<rt::TextField>(findNamed(root_, "caption"));
    ball_ = findNamed(root_, "ball");
    if (auto button = findNamed(root_, "button")) {
        button_ = button;
        auto tap = [this](rt::Event&) { onTap(); };
        // Makes a handler that shows one state of the button. It acts only on a movie clip that
        // has the label; the button from buildInCode() is a plain Sprite, so there it does
        // nothing.
        auto look = [this](const char* label) {
            return [this, label](rt::Event&) {
                if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(button_.lock()))
                    if (clip->frameOfLabel(label)) clip->gotoAndStop(label);
            };
        };
        // Drops the subscriptions to an earlier root's button before new ones are added.
        buttonSubs_.clear();
        // Mouse and touch have event types of their own, so the button listens for both and works
        // in either input mode.
        for (const char* type : {rt::MouseEvent::CLICK, rt::MouseEvent::TOUCH_TAP})
            buttonSubs_.add(button->listen(type, tap));
        for (const char* type : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::TOUCH_BEGIN})
            buttonSubs_.add(button->listen(type, look("down")));
        for (const char* type : {rt::MouseEvent::MOUSE_UP, rt::MouseEvent::TOUCH_END,
                                 rt::MouseEvent::ROLL_OUT, rt::MouseEvent::TOUCH_ROLL_OUT})
            buttonSubs_.add(button->listen(type, look("up")));
    } else {
        rt::trace("demo: no button in the scene");
    }
    showCount();
}

void DemoScene::showCount() {
    std::string msg = "taps so far: " + std::to_string(taps_);
    if (caption_) caption_->setText(msg);
    rt::trace(msg);
}

void DemoScene::onTap() {
    ++taps_;
    if (store_) {
        // Stored and flushed at each tap, so that the count does not depend on an orderly
        // shutdown.
        store_->set(kTapsKey, taps_);
        store_->flush();
    }
    showCount();
    // channel_ holds just the latest sound, which is the one shutdown() stops.
    if (tapSound_ && tapSound_->loaded()) channel_ = tapSound_->play();
    // A ball that has gone, is no clip or lacks the label is skipped. A tap in mid-bounce starts
    // the bounce over.
    if (auto ball = std::dynamic_pointer_cast<rt::MovieClip>(ball_.lock()))
        if (ball->frameOfLabel("bounce")) ball->gotoAndPlay("bounce");
}

// Each step tests its pointer, so this also works before boot() or when called a second time.
void DemoScene::shutdown() {
    if (channel_) channel_->stop();
    channel_.reset();
    tapSound_.reset();
    store_.reset();
    caption_.reset();
    // The queue's handlers use this scene, so it is disposed while the kit and the root still
    // exist.
    if (movie_) movie_->queue.dispose();
    // The root has no parent if it was already taken off the stage.
    if (root_ && root_->parent()) root_->parent()->removeChild(root_);
    root_.reset();
    // The kit's clips have left the display; its game context goes before their class space.
    if (kit_) kit_->shutdown();
    kit_.reset();
    movie_.reset();
    ctx_ = nullptr;
}

}  // namespace app
