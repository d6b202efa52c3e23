/*
 * Turns a command into an action sheet or a page opened behind the gate, and passes the sheet's
 * outcome to the model's handlers. showDialog replaces the shared facility's two callbacks with
 * this controller's own and stores in _dialogNotices how to put the earlier ones back; cleanDialog
 * ends that subscription and forgets the sheet. A generation counter links the two notice handlers
 * with showDialog, so that a sheet opened from inside a handler is not cleaned away with the old
 * one.
 */
#include "game/control/DeviceController_Android.h"

#include "game/model/GameModel.h"
#include "game/model/LanguageModel.h"
#include "game/params/DeviceTypeParams.h"
#include "runtime/core/trace.h"

namespace tovina {

namespace {
// Null without a current context; the notice handlers then skip the model and only clean up.
GameModel* modelOrNull() {
    AppContext* context = AppContext::currentOrNull();
    return context ? context->find<GameModel>() : nullptr;
}
}  // namespace

void DeviceController_Android::execute(const std::string& command, std::function<void()> result,
                                       IDeviceTypeVO* /*config*/, const std::vector<std::string>& args) {
    rt::trace("execute: " + command);
    keepResult(std::move(result));
    if (command == DeviceTypeParams::RESET_STARS) {
        const auto& language = LanguageModel::getInstance().language;
        rt::trace("RESET STARS: " + (language ? language->locale : std::string()));
        showDialog(resetStarsSheet(sheetLanguage()));
    } else if (command == DeviceTypeParams::STORE_ALERT) {
        rt::trace("STORE ALERT");
        showDialog(storeSheet(sheetLanguage()));
    } else if (command == DeviceTypeParams::STORE_REDIRECT) {
        openBehindGate(std::string(GameModel::STORE_URL_PREFIX) + GameModel::APP_ID);
    } else if (command == DeviceTypeParams::RATE_REDIRECT) {
        openBehindGate(std::string(GameModel::REVIEW_URL_PREFIX) + GameModel::APP_DEMO_ID);
    } else if (const std::string page = outsidePage(command, args); !page.empty()) {
        // The showcase's and the social pages: behind the gate, as on iOS.
        openBehindGate(page);
    }
}

void DeviceController_Android::showDialog(const rt::DialogRequest& sheet) {
    // A held sheet is cleaned first so that the callbacks saved below are the earlier listener's.
    // Otherwise this controller would save its own and later restore those.
    if (_dialog) cleanDialog();
    rt::Platform* platform = rt::Platform::currentOrNull();
    if (!platform || !platform->dialogs) {
        rt::trace("SHOW DIALOG: no dialog facility");
        return;
    }
    auto& dialogs = *platform->dialogs;
    auto previousClosed = std::move(dialogs.onClosed);
    auto previousCancelled = std::move(dialogs.onCancelled);
    dialogs.onClosed = ClosedListener{this, _subs.guard()};
    dialogs.onCancelled = CancelledListener{this, _subs.guard()};
    _dialogNotices = rt::Subscription([facility = std::weak_ptr<rt::Dialogs>(platform->dialogs), self = this,
                                       closed = std::move(previousClosed),
                                       cancelled = std::move(previousCancelled)](bool) mutable {
        auto d = facility.lock();
        if (!d) return;
        // Only what is still ours goes back: a later listener keeps its place.
        const auto* ours = d->onClosed.target<ClosedListener>();
        if (ours && ours->owner == self) d->onClosed = std::move(closed);
        const auto* oursToo = d->onCancelled.target<CancelledListener>();
        if (oursToo && oursToo->owner == self) d->onCancelled = std::move(cancelled);
    });
    _dialog = sheet;
    // A handler that starts at generation 1 and shows another sheet leaves the counter at 2; the
    // comparison after the handler then fails and the new sheet stays.
    ++_dialogGeneration;
    rt::trace("SHOW DIALOG");
    // Shown last, so a notice sent from inside show() already finds the callbacks, the held sheet
    // and the generation in place.
    dialogs.show(sheet);
}

void DeviceController_Android::cleanDialog() {
    _dialogNotices.reset();
    _dialog.reset();
}

void DeviceController_Android::dialogClosedHandler(int id, int index) {
    rt::trace("DIALOG CLOSED");
    const std::uint64_t generation = _dialogGeneration;
    if (GameModel* model = modelOrNull(); model && model->dialogClosedHandler) {
        // Called through a copy, so the handler may replace or clear the model's member while it
        // runs.
        auto handler = model->dialogClosedHandler;
        handler(id, index);
    }
    if (generation == _dialogGeneration) cleanDialog();  // unless the result showed a new sheet
}

void DeviceController_Android::dialogCancelledHandler(int id) {
    rt::trace("DIALOG CANCELLED");
    const std::uint64_t generation = _dialogGeneration;
    if (GameModel* model = modelOrNull(); model && model->dialogCancelledHandler) {
        auto handler = model->dialogCancelledHandler;
        handler(id);
    }
    if (generation == _dialogGeneration) cleanDialog();
}

}  // namespace tovina
