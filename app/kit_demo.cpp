/*
 * Runs the game's clip kit outside the book: buttons that trace what they do, a stars bar and a
 * lector clip, served by the game's own model and sound controllers. boot() makes the game
 * context, registers the classes and fills the model; show() then puts a loaded movie's content on
 * the display and connects bar and lector; shutdown() undoes both. The parts meet in the game's
 * singletons, so context_ is made before they are touched and dropped after they are emptied. A
 * selected star comes back through the game's dispatcher and updates sound and bar.
 */
#include "kit_demo.h"

#include <vector>

#include "game/control/sound/LectorController.h"
#include "game/control/sound/SoundController.h"
#include "game/events/GameDispatcher.h"
#include "game/events/StarEvent.h"
#include "game/model/AppContext.h"
#include "game/model/EmbeddedConfig.h"
#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/model/StarsParam.h"
#include "game/params/FPSParams.h"
#include "game/params/InteractiveParams.h"
#include "game/utils/DeviceDetectUtils.h"
#include "game/view/ProgramClasses.h"
#include "game/view/buttons/ClickAndHold.h"
#include "game/view/buttons/MultiFrameButton.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/LectorClipCore.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheStarButton.h"
#include "game/vobjects/ConfigVO.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"
#include "runtime/movie/class_space.h"
#include "runtime/services/platform.h"

namespace app {

namespace {

// A kit clip of the demo's artwork: traces the labelled frames it enters while on the display and
// the ends of its segments (the runs between label frames), and ends each segment with
// `onSegmentEnd`.
template <class Kit>
class Traced : public Kit {
  protected:
    // Adds the end script of every segment; call from the constructor.
    void addSegmentEnds() {
        // Several labels may share a frame, one for each language or frame rate, so a start is
        // kept once: labels on 1, 1 and 10 give 1 and 10. Comparing with the last entry only
        // relies on the labels coming in frame order.
        std::vector<int> starts;
        for (const rt::FrameLabel& l : this->currentLabels())
            if (starts.empty() || starts.back() != l.frame) starts.push_back(l.frame);
        // Starts 1, 10 and 25 in a timeline of 40 frames give the ends 9, 24 and 40.
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const bool last = k + 1 == starts.size();
            const int end = last ? this->totalFrames() : starts[k + 1] - 1;
            if (end < starts[k]) continue;
            // The script runs during playback, long after the constructor, so the virtual call
            // reaches a subclass's onSegmentEnd(). Without an override the segment repeats.
            this->addFrameScript(end, [this, end, last] {
                rt::trace("kit " + this->name() + " ends " + labelAt(end, false));
                onSegmentEnd(last);
            });
        }
    }

    // The end of a segment; `last`: the timeline's last one.
    virtual void onSegmentEnd(bool /*last*/) { this->repeat(); }

    void onFrameEntered(int entered) override {
        Kit::onFrameEntered(entered);
        // The kit's own handling runs first and may destroy the clip or take it off the display,
        // so both are checked before anything is traced.
        if (this->destroyed() || !this->stage()) return;
        std::string label = labelAt(entered, true);
        if (!label.empty()) rt::trace("kit " + this->name() + " enters " + label);
    }

  private:
    // The label of the segment holding `frameNumber` (exact: only one starting there), the one of the
    // running language and frame rate where several share its frame.
    std::string labelAt(int frameNumber, bool exact) const {
        // Finds the last label frame at or before the given one: with labels on 1 and 10, frame 12
        // gives 10. Timeline frames count from 1, so 0 is free to mean that no label comes before
        // it.
        const auto& all = this->currentLabels();
        int at = 0;
        for (const rt::FrameLabel& l : all)
            if (l.frame <= frameNumber) at = l.frame;
        if (at == 0 || (exact && at != frameNumber)) return "";
        // At 24 frames a second the wanted name is the language prefix followed by "fps24". The
        // underscore in the test accepts "fps24_2" but not "fps240". If none fits, the first label
        // on the frame is used.
        const std::string want =
            this->getFramePrefix() + "fps" + std::to_string(tovina::FPSParams::classState().max);
        std::string first;
        for (const rt::FrameLabel& l : all) {
            if (l.frame != at) continue;
            if (l.name == want || l.name.rfind(want + "_", 0) == 0) return l.name;
            if (first.empty()) first = l.name;
        }
        return first;
    }
};

// Talks on a press: the segment of the variant the sound controller started, then back to rest.
class KitDemoTalk : public Traced<tovina::PlayStopButton> {
  public:
    KitDemoTalk() {
        sound("demo", "gadka");
        addSegmentEnds();
    }
};

// Off on frame 1, on on frame 2, with a sound for each way.
class KitDemoToggle : public Traced<tovina::TwoFrameButton> {
  public:
    // Its two frames are resting states, not segments, so no end scripts are added; only entered
    // labels are traced.
    KitDemoToggle() {
        sound("kit", "wylacz");
        sound("kit", "wlacz");
    }
};

// Three steps with a sound each; the last step returns to rest.
class KitDemoSteps : public Traced<tovina::MultiFrameButton> {
  public:
    KitDemoSteps() {
        sound("kit", "krok_1");
        sound("kit", "krok_2");
        sound("kit", "krok_3");
        addSegmentEnds();
    }

  protected:
    // Replaces the repeating default: a step halts on its final frame and waits there for the next
    // press, and the end of the last step goes back to frame 1.
    void onSegmentEnd(bool last) override {
        if (last) gotoAndStop(1);
        stop();
    }
};

// Loops its segment and its sound while held.
class KitDemoHold : public Traced<tovina::ClickAndHold> {
  public:
    KitDemoHold() {
        sound("kit", "petla");
        addSegmentEnds();
    }
};

}  // namespace

// The names tie the classes to the symbols of the demo's artwork, so renaming one here means
// renaming it there.
void KitDemo::registerClasses() {
    using tovina::ProgramClasses;
    ProgramClasses::registerAll();
    ProgramClasses::add<KitDemoTalk>("KitDemoTalk");
    ProgramClasses::add<KitDemoToggle>("KitDemoToggle");
    ProgramClasses::add<KitDemoSteps>("KitDemoSteps");
    ProgramClasses::add<KitDemoHold>("KitDemoHold");
}

KitDemo::KitDemo() = default;

// Harmless after an explicit shutdown(), which returns at once when context_ is gone.
KitDemo::~KitDemo() { shutdown(); }

void KitDemo::boot(rt::Stage& stage) {
    using namespace tovina;
    // Comes first because the singletons used below live in this context, as the lookup in
    // shutdown() shows.
    context_ = std::make_unique<AppContext>();
    registerClasses();
    InteractiveParams::setTouchEnabled(stage.inputMode() == rt::InputMode::Touch);
    DeviceDetectUtils::detect();
    auto& languages = LanguageModel::getInstance();
    rt::Platform* platform = rt::Platform::currentOrNull();
    // Compares only the start of the language, so "pl" and "pl-PL" both choose Polish. Anything
    // else, or no platform at all, means English.
    const bool polish =
        platform && platform->device && platform->device->facts().language.rfind("pl", 0) == 0;
    languages.language = polish ? LanguageModel::LANGUAGE_PL : LanguageModel::LANGUAGE_EN;

    auto& model = GameModel::getInstance();
    std::string error;
    auto xml = ConfigVO::parseDocument(EmbeddedConfig::text(), &error);
    // Leaves context_ in place but no controllers and no star listener. show() can still run then
    // and goes without the lector.
    if (!xml) {
        rt::trace("kit demo: the configuration does not parse: " + error);
        return;
    }
    model.init(*xml, stage);
    auto& bus = GameDispatcher::getInstance();
    // The controllers are given the model that also owns them, which is why shutdown() resets them
    // by hand before the context goes.
    model.soundController = std::make_shared<SoundController>(bus, model);
    model.lectorController = std::make_shared<LectorController>(bus, model);
    StarsParam::classState().currentID = kStarScreen;
    // Touches the stage only when the configuration names a positive rate that differs from the
    // present one.
    if (FPSParams::classState().max > 0 && stage.frameRate() != FPSParams::classState().max)
        stage.setFrameRate(FPSParams::classState().max);

    // The cast relies on this event type being sent only as a StarEvent. The callback holds
    // `this`, so onStar_ has to be reset before the object goes.
    onStar_ = bus.listen(StarEvent::STAR_SELECTED,
                         [this](rt::Event& e) { onStarSelected(static_cast<StarEvent&>(e).id); });
}

// Needs boot() to have run. Without a context or content it traces that and adds nothing to the
// parent.
void KitDemo::show(rt::DisplayObjectContainer& parent, std::shared_ptr<rt::DisplayObject> content,
                   rt::ClassSpace& space) {
    using namespace tovina;
    if (!context_ || !content) {
        rt::trace("kit demo: no kit movie; the clip kit is left out");
        return;
    }
    root_ = std::move(content);
    root_->setName("kit");
    // The factory below keeps this bare pointer in shared class state, so the class space must
    // live until shutdown() clears starClass. If the movie lacks the symbol, the factory returns
    // null.
    rt::ClassSpace* library = &space;
    Star::classState().starClass = [library]() -> std::shared_ptr<CoreTapButton> {
        if (!library->symbol(TheStarButton::CLASS_NAME)) return nullptr;
        return library->instantiateAs<CoreTapButton>(TheStarButton::CLASS_NAME);
    };
    // Content that is not a container is still shown, only without bar and lector.
    auto* box = dynamic_cast<rt::DisplayObjectContainer*>(root_.get());
    if (box) bar_ = box->child<NavigationStarsBar>("bar");
    if (bar_) bar_->init();

    auto& model = GameModel::getInstance();
    if (box && model.lectorController) {
        lector_ = model.lectorController->getLectorClip(LectorController::SCREEN);
        if (lector_) {
            lector_->setName("lector");
            box->addChild(lector_);
            model.lectorController->initLectorClip(lector_, kLector);
            // Traced by hand, since this clip comes from the controller and not from one of the
            // Traced classes.
            rt::trace("kit lector enters " + lector_->currentFrameLabel());
        }
    }
    // Added last, so the bar and the lector are set up before the content joins the parent.
    parent.addChild(root_);
    rt::trace("kit demo: ready");
}

void KitDemo::onStarSelected(int id) {
    using namespace tovina;
    // When starFound() refuses the id, neither the sound nor the bar reacts.
    if (!StarsParam::starFound(id)) return;
    auto& model = GameModel::getInstance();
    if (model.soundController) model.soundController->playSound("star", true, SoundController::DEFAULT);
    if (bar_) bar_->found();
}

// Takes the content off the display first, then disposes of the lector while its controller still
// exists, and drops the context last.
void KitDemo::shutdown() {
    if (!context_) return;
    if (root_ && root_->parent()) root_->parent()->removeChild(root_.get());
    if (lector_) lector_->dispose();
    if (auto* model = context_->find<tovina::GameModel>()) {
        if (model->lectorController)
            model->lectorController->clearLectorClip(tovina::LectorController::SCREEN);
        model->soundController.reset();
        model->lectorController.reset();
    }
    onStar_.reset();
    lector_.reset();
    bar_.reset();
    root_.reset();
    // The factory points into the class space handed to show(), which may be gone once this
    // returns.
    tovina::Star::classState().starClass = nullptr;
    context_.reset();
}

}  // namespace app
