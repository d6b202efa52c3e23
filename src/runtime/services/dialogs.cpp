#include "runtime/services/dialogs.h"

#include <SDL.h>

#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"

namespace rt {

namespace {

class RecordingDialogs : public Dialogs, public std::enable_shared_from_this<RecordingDialogs> {
  public:
    void show(const DialogSpec& sheet) override {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& a : sheet.actions) labels.push_back(a.label);
        Trace::record("dialog", {{"op", "show"},
                                 {"id", sheet.id},
                                 {"title", sheet.title},
                                 {"message", sheet.message},
                                 {"actions", std::move(labels)}});
        open_ = sheet;
        ++generation_;
    }

    bool isOpen() const override { return open_.has_value(); }
    std::optional<DialogSpec> openDialog() const override { return open_; }

    bool answer(int index) override {
        if (!open_ || index < 0 || static_cast<std::size_t>(index) >= open_->actions.size()) return false;
        int id = open_->id;
        open_.reset();
        Trace::record("dialog", {{"op", "close"}, {"id", id}, {"index", index}});
        std::weak_ptr<RecordingDialogs> self = weak_from_this();
        Runtime::current().post([self, id, index] {
            auto d = self.lock();
            if (d && d->onClosed) d->onClosed(id, index);
        });
        return true;
    }

    bool cancel() override {
        if (!open_) return false;
        int id = open_->id;
        open_.reset();
        Trace::record("dialog", {{"op", "cancel"}, {"id", id}});
        std::weak_ptr<RecordingDialogs> self = weak_from_this();
        Runtime::current().post([self, id] {
            auto d = self.lock();
            if (d && d->onCancelled) d->onCancelled(id);
        });
        return true;
    }

  protected:
    std::optional<DialogSpec> open_;
    std::uint64_t generation_ = 0;  // tells apart successive sheets
};

class MessageBoxDialogs : public RecordingDialogs {
  public:
    explicit MessageBoxDialogs(SDL_Window* parent) : parent_(parent) {}

    void show(const DialogSpec& sheet) override {
        RecordingDialogs::show(sheet);
        std::weak_ptr<RecordingDialogs> self = weak_from_this();
        std::uint64_t gen = generation_;
        Runtime::current().post([self, gen] {
            auto d = std::static_pointer_cast<MessageBoxDialogs>(self.lock());
            if (d) d->runBox(gen);
        });
    }

  private:
    void runBox(std::uint64_t gen) {
        if (!open_ || gen != generation_) return;  // answered or replaced meanwhile
        const DialogSpec sheet = *open_;
        std::vector<SDL_MessageBoxButtonData> buttons;
        buttons.reserve(sheet.actions.size());
        for (std::size_t i = 0; i < sheet.actions.size(); ++i) {
            SDL_MessageBoxButtonData b{};
            b.buttonid = static_cast<int>(i);
            b.text = sheet.actions[i].label.c_str();
            buttons.push_back(b);
        }
        // Not every message box backend maps Escape without a button for it: a last "Esc" button
        // stands for cancelling.
        SDL_MessageBoxButtonData esc{};
        esc.flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        esc.buttonid = -1;
        esc.text = "Esc";
        buttons.push_back(esc);
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = parent_;
        data.title = sheet.title.c_str();
        data.message = sheet.message.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            trace(std::string("dialog: message box failed: ") + SDL_GetError());
            pressed = -1;
        }
        if (!open_ || gen != generation_) return;
        if (pressed >= 0 && static_cast<std::size_t>(pressed) < sheet.actions.size()) {
            answer(pressed);
        } else {
            cancel();
        }
    }

    SDL_Window* parent_;
};

}  // namespace

std::shared_ptr<Dialogs> makeRecordingDialogs() { return std::make_shared<RecordingDialogs>(); }

std::shared_ptr<Dialogs> makeMessageBoxDialogs(SDL_Window* parent) {
    return std::make_shared<MessageBoxDialogs>(parent);
}

}  // namespace rt
