/*
 * Fills two registries: the class space, through add, which ties a name to a C++ type, and the
 * catalogue, through addBase. The work is split into groups that registerAll runs in a fixed
 * order. Since add skips a name that is already taken, the first registration of a name wins and a
 * repeated run changes nothing in the class space. A type may appear in both registries, in one of
 * them, or in the class space under two names.
 */
#include "game/view/ProgramClasses.h"

#include "game/scenes/Catalogue.h"
#include "game/view/ExternalClip.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/MultilanguageClip.h"
#include "game/view/ScreenCore.h"
#include "game/view/StoppableClip.h"
#include "game/view/buttons/ClickAndHold.h"
#include "game/view/buttons/MultiFrameButton.h"
#include "game/view/buttons/PlayStopButton.h"
#include "game/view/buttons/ShowcaseButton.h"
#include "game/view/buttons/SimpleTouchButton.h"
#include "game/view/buttons/TwoFrameButton.h"
#include "game/view/components/LectorClip.h"
#include "game/view/components/NavigationBottomLeft.h"
#include "game/view/components/NavigationStarsBar.h"
#include "game/view/components/ParentalPopupCore.h"
#include "game/view/components/Star.h"
#include "game/view/components/TheCutsceneBlink.h"
#include "game/view/components/TheStarButton.h"
#include "game/view/screens/credits/CreditsCore.h"
#include "game/view/screens/external/ShowcaseCore.h"
#include "game/view/screens/screen_00/CreditsButton_00.h"
#include "game/view/screens/screen_00/FirstStarText_00.h"
#include "game/view/screens/screen_00/GameScreen_00.h"
#include "game/view/screens/screen_00/StartButton.h"
#include "game/view/screens/screen_00/TitleButton_00.h"
#include "game/view/screens/screen_01/PlanDomek.h"
#include "game/view/screens/screen_02/Banka_02.h"
#include "game/view/screens/screen_02/GameScreen_02.h"
#include "game/view/screens/screen_02/frogs/FrogButton.h"
#include "game/view/screens/screen_02/frogs/Frogs.h"
#include "game/view/screens/screen_02/frogs/FrogsFeedback.h"
#include "game/view/screens/screen_02/frogs/GamePanel_02a.h"
#include "game/view/screens/screen_02/tictactoe/Game.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToePoints.h"
#include "game/view/screens/screen_02/tictactoe/TicTacToeWinnerClip.h"
#include "game/view/screens/screen_02/tictactoe/TicTile.h"
#include "game/view/screens/screen_03/GameScreen_03.h"
#include "game/view/screens/screen_03/TwoStateLayer_03.h"
#include "game/view/screens/screen_17/CrackFull_17.h"
#include "game/view/screens/screen_17/Crack_17.h"
#include "game/view/screens/screen_17/GameScreen_17.h"
#include "game/view/screens/screen_17/PostepClip_17.h"
#include "game/view/screens/screen_20_demo/GameScreen_20_Demo.h"

namespace tovina {

namespace {

// The segment clips, buttons, stars, star button and bar, and the narrator's clip and text.
void addKit() {
    // The string is the key that artwork uses, and it is independent of the C++ name: renaming the
    // type leaves the lookup working, while changing the string breaks it for symbols that name
    // it.
    ProgramClasses::add<MultiFPSMovieClip>("MultiFPSMovieClip");
    ProgramClasses::add<MultilanguageClip>("MultilanguageClip");
    ProgramClasses::add<StoppableClip>("StoppableClip");
    ProgramClasses::add<CoreTapButton>("CoreTapButton");
    ProgramClasses::add<PlayStopButton>("PlayStopButton");
    ProgramClasses::add<TwoFrameButton>("TwoFrameButton");
    ProgramClasses::add<MultiFrameButton>("MultiFrameButton");
    ProgramClasses::add<ClickAndHold>("ClickAndHold");
    ProgramClasses::add<Star>("Star");
    ProgramClasses::add<StarButton>("StarButton");
    ProgramClasses::add<TheStarButton>(TheStarButton::CLASS_NAME);
    ProgramClasses::add<NavigationStarsBar>("NavigationStarsBar");
    ProgramClasses::add<StarsBar>(StarsBar::CLASS_NAME);
    ProgramClasses::add<LectorClip>(LectorClip::CLASS_NAME);
    // The narrator text's name is held by LectorClip, not by LectorText itself.
    ProgramClasses::add<LectorText>(LectorClip::TEXT_CLASS_NAME);
    // The kit's catalogue kinds (a kind added before is kept).
    Catalogue::addBase<PlayStopButton>("PlayStopButton");
    Catalogue::addBase<TwoFrameButton>("TwoFrameButton");
    Catalogue::addBase<MultiFrameButton>("MultiFrameButton");
    Catalogue::addBase<ClickAndHold>("ClickAndHold");
    Catalogue::addBase<MultiFPSMovieClip>("MultiFPSMovieClip");
    // This kind has no matching add call: the runtime's own clip type enters the catalogue only,
    // under a descriptive name.
    Catalogue::addBase<rt::MovieClip>("plain clip");
}

// The navigation bar's language switch and showcase button, the parental gate, the cutscene's
// blink, the screen roots' placeholders.
void addShell() {
    ProgramClasses::add<SimpleTouchButton>("SimpleTouchButton");
    // These types keep their name in PROGRAM_CLASS, which addNamed does not read, so they are
    // added by an explicit call.
    ProgramClasses::add<NavigationBottomLeft>(NavigationBottomLeft::PROGRAM_CLASS);
    ProgramClasses::add<ShowcaseButton>(ShowcaseButton::PROGRAM_CLASS);
    ProgramClasses::add<ParentalPopupCore>(ParentalPopupCore::PROGRAM_CLASS);
    ProgramClasses::add<TheCutsceneBlink>(TheCutsceneBlink::CLASS_NAME);
    // Registers the base class itself, so a screen root naming it gets a screen whose init, start,
    // freeze and restore do nothing.
    ProgramClasses::add<ScreenCore>(ScreenCore::CLASS_NAME);
    ProgramClasses::add<ExternalClip>(ExternalClip::CLASS_NAME);
}

// Registers T under its own CLASS_NAME. Each type passed here must declare that constant itself: a
// class derived from ScreenCore without one would inherit "ScreenCore", a name addShell has
// already taken, and add would skip it without any error.
template <class T>
void addNamed() {
    ProgramClasses::add<T>(T::CLASS_NAME);
}

// The screens' own code: screen roots, the buttons and layers they hold, the bubbles, the frogs
// game's parts.
void addScreens() {
    addNamed<StartButton>();
    addNamed<CreditsButton_00>();
    addNamed<GameScreen_00>();
    addNamed<TitleButton_00>();
    addNamed<FirstStarText_00>();
    addNamed<PlanDomek>();
    addNamed<GameScreen_02>();
    addNamed<Banka_02>();
    addNamed<Frogs>();
    addNamed<GamePanel_02a>();
    addNamed<FrogButton>();
    addNamed<FrogsFeedback>();
    addNamed<GameScreen_03>();
    addNamed<TwoStateLayer_03>();
    addNamed<GameScreen_20_Demo>();
    // These types are in both registries under the same constant, so the name artwork uses and the
    // name of the catalogue kind cannot drift apart.
    Catalogue::addBase<FirstStarText_00>(FirstStarText_00::CLASS_NAME);
    Catalogue::addBase<TwoStateLayer_03>(TwoStateLayer_03::CLASS_NAME);
    Catalogue::addBase<FrogButton>(FrogButton::CLASS_NAME);
    Catalogue::addBase<FrogsFeedback>(FrogsFeedback::CLASS_NAME);
}

// Tic-tac-toe and the dome game of screen 17.
void addMiniGames() {
    addNamed<Game>();
    addNamed<TicTile>();
    addNamed<TicTacMenuButton>();
    addNamed<TicTacToePoints>();
    addNamed<TicTacToeWinnerIcon>();
    addNamed<TicTacWinnerBG>();
    // The winner clip and, below, Crack_17 have no addNamed line: they enter as catalogue kinds,
    // each with a list of names passed along to addBase.
    Catalogue::addBase<TicTacToeWinnerClip>("TicTacToeWinnerClip", {"active", "hidden"});
    addNamed<GameScreen_17>();
    addNamed<PostepClip_17>();
    addNamed<CrackFull_17>();
    Catalogue::addBase<Crack_17>("Crack_17", {"remove"});
}

// The credits and the showcase, under their class and their library symbol.
void addExternalScreens() {
    // Both names lead to the same type, so a lookup by class or by symbol makes the same screen.
    // Were the two constants ever equal, the second add would simply be skipped.
    for (const char* name : {CreditsCore::CLASS_NAME, CreditsCore::SYMBOL_NAME})
        ProgramClasses::add<CreditsCore>(name);
    for (const char* name : {ShowcaseCore::CLASS_NAME, ShowcaseCore::SYMBOL_NAME})
        ProgramClasses::add<ShowcaseCore>(name);
    // The class itself was added by addKit; this line adds only its catalogue kind.
    Catalogue::addBase<MultilanguageClip>("MultilanguageClip");
}

}  // namespace

// The order settles conflicts in the class space: if two groups used one name, the earlier group's
// type would keep it.
void ProgramClasses::registerAll() {
    addKit();
    addShell();
    addScreens();
    addMiniGames();
    addExternalScreens();
}

}  // namespace tovina
