/*
 * Ties the class names used in artwork to the C++ types that implement them. A small template does
 * the check and the registration for one type, and registerAll runs it over the kit before handing
 * over to LectorClip and the catalogue, which register their own classes.
 */
#include "game/view/KitClasses.h"

#include "game/scenes/Catalogue.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/MultilanguageClip.h"
#include "game/view/StoppableClip.h"
#include "game/view/buttons/ClickAndHold.h"
#include "game/view/buttons/MultiFrameButton.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/LectorClip.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheStarButton.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {
template <class T>
void add(const char* name) {
    // A name that is already registered keeps its first type, so a second call with another T
    // changes nothing.
    if (!rt::ClassSpace::isProgramClass(name)) rt::ClassSpace::registerProgramClass<T>(name);
}
}  // namespace

void KitClasses::registerAll() {
    add<MultiFPSMovieClip>("MultiFPSMovieClip");
    add<MultilanguageClip>("MultilanguageClip");
    add<StoppableClip>("StoppableClip");
    // The strings are what artwork refers to, so they must stay the same even if a C++ class is
    // renamed.
    add<CoreTapButton>("CoreTapButton");
    add<PlayStopButton>("PlayStopButton");
    add<TwoFrameButton>("TwoFrameButton");
    add<MultiFrameButton>("MultiFrameButton");
    add<ClickAndHold>("ClickAndHold");
    add<Star>("Star");
    add<StarButton>("StarButton");
    add<TheStarButton>(TheStarButton::CLASS_NAME);
    add<NavigationStarsBar>("NavigationStarsBar");
    add<StarsBar>(StarsBar::CLASS_NAME);
    LectorClip::registerClasses();
    Catalogue::registerAll();
}

}  // namespace tovina
