/*
 * Connects two optional buttons to one handler, which turns the pressed button's name into a store
 * id and passes it to the device controller.
 */
#include "game/view/screens/external/ShowcaseCore.h"

#include "game/interfaces/IGameModel.h"
#include "game/params/DeviceTypeParams.h"
#include "game/params/GameParams.h"
#include "game/scenes/Catalogue.h"
#include "game/view/MultilanguageClip.h"
#include "game/view/buttons/CoreTapButton.h"
#include "runtime/movie/class_space.h"

namespace tovina {

ShowcaseCore::ShowcaseCore()
    : _larkwood(child<CoreTapButton>(LARKWOOD_BUTTON)), _gribble(child<CoreTapButton>(GRIBBLE_BUTTON)) {
    // Artwork without one of the buttons leaves that pointer null, and the other still works.
    for (auto& b : {_larkwood, _gribble})
        if (b) b->onTapFunction = [this](CoreTapButton& pressed) { buttonTapped(pressed); };
}

void ShowcaseCore::buttonTapped(CoreTapButton& pressed) {
    const auto& settings = GameParams::classState();
    std::string id;
    // A press that matches neither held button sends nothing.
    if (_larkwood && pressed.name() == _larkwood->name())
        id = settings.APP_ID_LARKWOOD;
    else if (_gribble && pressed.name() == _gribble->name())
        id = settings.APP_ID_GRIBBLE;
    else
        return;
    IGameModel* model = settings.model;
    if (!model) return;
    if (auto controller = model->deviceTypeController())
        controller->execute(DeviceTypeParams::SHOWCASE_REDIRECT, {}, nullptr, {id});
}

void ShowcaseCore::dispose() {
    // Iterates over pointers to the fields, so reset() empties the members themselves and not
    // copies; buttonTapped() then finds no button to match.
    for (auto* b : {&_larkwood, &_gribble})
        if (*b) {
            (*b)->dispose();
            b->reset();
        }
    ScreenCore::dispose();
}

}  // namespace tovina
