/*
 * Shows a tappable button for a star still to be found and turns a press on it into one event
 * carrying the star's number. Joining the display leads to `init`, which consults the star table
 * and then spawns or replays the button; a tap runs `starClicked`, and the end of the vanishing
 * run comes back through `remove`. Nothing here writes the table, so recording the find is left to
 * listeners.
 */
#include "game/view/components/Star.h"

#include "game/events/GameDispatcher.h"
#include "game/events/StarEvent.h"
#include "game/interfaces/IStarButton.h"
#include "game/model/AppContext.h"
#include "game/model/StarsParam.h"
#include "game/view/buttons/CoreTapButton.h"

namespace tovina {

Star::ClassState& Star::classState() { return AppContext::current().get<ClassState>(); }

Star::Star(int id) {
    const std::string& n = name();
    if (id != -1) {
        starID = id;
    } else {
        // Only one digit is read: "s3" gives 3, "s12" gives 1, and "star" falls back to 0.
        starID = n.size() >= 2 && n[1] >= '0' && n[1] <= '9' ? n[1] - '0' : 0;
    }
    onlyInDemo = n.find("demo") != std::string::npos;
    // Set up on the first join only; leaving the display ends the star, unless its screen only
    // steps aside.
    onJoin_ = listen(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) {
        onJoin_.reset();
        init();
    });
    onLeave_ = listen(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event&) {
        if (classState().steppingAside == 0) dispose();
    });
}

Star::~Star() = default;

void Star::listenForReset() {
    if (!onReset_)
        onReset_ =
            GameDispatcher::getInstance().listen(StarEvent::RESET_STARS, [this](rt::Event& e) { init(&e); });
}

bool Star::inTable() const {
    const std::vector<int>* list = StarsParam::stars();
    return list && starID >= 0 && starID < int(list->size());
}

void Star::init(rt::Event*) {
    if (disposed_) return;
    // A number beyond the current screen's table is no star of this edition.
    if (!inTable()) return;
    clicked_ = false;
    // Subscribed before the early returns below, so a star that hides as already found still hears
    // a reset and can come back.
    listenForReset();
    if (onlyInDemo && !StarsParam::classState().isDemo) {
        setVisible(false);
        return;
    }
    if ((*StarsParam::stars())[std::size_t(starID)] == 1) {
        setVisible(false);  // found on an earlier visit
        return;
    }
    if (button_) {
        button_->play();
        return;
    }
    const StarClass& starClass = classState().starClass;
    if (!starClass) return;
    if (auto placeholder = tmp()) removeChild(placeholder.get());
    std::shared_ptr<CoreTapButton> b = starClass();
    auto* starButton = dynamic_cast<IStarButton*>(b.get());
    if (!starButton) return;
    button_ = b;
    button_->onTapFunction = [this](CoreTapButton&) { starClicked(); };
    starButton->setOnHiddenFunction([this] { remove(); });
    addChild(button_);
    button_->play();
    setVisible(true);
}

void Star::starClicked() {
    if (disposed_ || clicked_ || !visible() || !inTable()) return;
    clicked_ = true;
    // Holds the button through the dispatch, since a listener may dispose the star and so empty
    // `button_`.
    std::shared_ptr<CoreTapButton> b = button_;
    StarEvent e(StarEvent::STAR_SELECTED, starID);
    GameDispatcher::getInstance().dispatchEvent(e);
    if (b) {
        if (auto* starButton = dynamic_cast<IStarButton*>(b.get())) starButton->hide();
        b->onTapFunction = nullptr;
    }
}

void Star::remove() {
    // Emptying the member first makes a repeated or nested call return early, while the local copy
    // keeps the button alive until its disposal is done.
    std::shared_ptr<CoreTapButton> b = std::move(button_);
    button_.reset();
    if (!b) return;
    if (b->parent() == this) removeChild(b.get());
    if (auto* starButton = dynamic_cast<IStarButton*>(b.get())) starButton->setOnHiddenFunction(nullptr);
    b->dispose();
}

void Star::dispose() {
    if (disposed_) return;
    disposed_ = true;
    onJoin_.reset();
    onLeave_.reset();
    onReset_.reset();
    remove();
}

}  // namespace tovina
