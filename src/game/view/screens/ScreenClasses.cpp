/*
 * Registers screen classes by name so that artwork symbols can be bound to them. One pass runs the
 * shared kit first, then the screens' own classes through add, then the catalogue bases, and last
 * the groups that register their own classes. A name that add finds already registered is skipped,
 * so a repeated pass leaves it as it is.
 */
#include "game/view/screens/ScreenClasses.h"

#include "game/scenes/Catalogue.h"
#include "game/view/KitClasses.h"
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
#include "game/view/screens/screen_03/GameScreen_03.h"
#include "game/view/screens/screen_03/TwoStateLayer_03.h"
#include "game/view/screens/screen_17/GameScreen_17.h"
#include "game/view/screens/screen_20_demo/GameScreen_20_Demo.h"
#include "runtime/movie/class_space.h"

namespace tovina {

namespace {
// T must have a static CLASS_NAME, which is both the key that is looked up and the name that is
// registered.
template <class T>
void add() {
    if (!rt::ClassSpace::isProgramClass(T::CLASS_NAME))
        rt::ClassSpace::registerProgramClass<T>(T::CLASS_NAME);
}
}  // namespace

void ScreenClasses::registerAll() {
    KitClasses::registerAll();
    StartButton::registerClass();
    CreditsButton_00::registerClass();
    add<GameScreen_00>();
    add<TitleButton_00>();
    add<FirstStarText_00>();
    add<PlanDomek>();
    add<GameScreen_02>();
    add<Banka_02>();
    add<Frogs>();
    add<GamePanel_02a>();
    add<FrogButton>();
    add<FrogsFeedback>();
    add<GameScreen_03>();
    add<TwoStateLayer_03>();
    add<GameScreen_20_Demo>();
    // These four classes already have their class space entry from add above and become catalogue
    // bases here under the same name. A new class that serves as a base needs both steps, while
    // one that is only named by a symbol needs just add.
    Catalogue::addBase<FirstStarText_00>(FirstStarText_00::CLASS_NAME);
    Catalogue::addBase<TwoStateLayer_03>(TwoStateLayer_03::CLASS_NAME);
    Catalogue::addBase<FrogButton>(FrogButton::CLASS_NAME);
    Catalogue::addBase<FrogsFeedback>(FrogsFeedback::CLASS_NAME);
    // The mini-games and the external screens register their own.
    Game::registerClasses();
    GameScreen_17::registerClasses();
    CreditsCore::registerClasses();
    ShowcaseCore::registerClasses();
}

}  // namespace tovina
