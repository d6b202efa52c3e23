#pragma once
// The clip catalogue: the program class of every editor-made clip that the catalogue tables name
// (`*.clips` in this folder, embedded at build time). Each row becomes one program class in the
// class space under its exact class name: an instance is its base kind with the row's frame
// scripts attached, nothing more.
//
// A base kind plugs in with one call, before or after the tables are read:
//
//   Catalogue::addBase<FrogButton>("FrogButton", {"sing"});
//
// which registers every row of that kind. A row whose base kind is never added, or that names an
// action its base kind cannot take, stays out of the class space and is listed by `unregistered`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/interfaces/IScriptHooks.h"
#include "game/scenes/ClipRows.h"
#include "game/view/MultiFPSMovieClip.h"
#include "game/view/buttons/CoreButton.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

// Every catalogue instance answers for its row.
class ICatalogueClip {
  public:
    virtual ~ICatalogueClip() = default;
    virtual const ClipRow& catalogueRow() const = 0;
};

// The one program class of the catalogue: the base kind with the row's frame scripts. `stop`,
// `play` and `repeat` go through the base's virtual operations, so a base's own `stop` or `repeat`
// applies; bare words go to the base's `scriptHook`. Registration has checked that the base takes
// every action of the row.
template <class Base>
class CatalogueClip : public Base, public ICatalogueClip {
    static_assert(std::is_base_of_v<rt::MovieClip, Base>, "a catalogue base kind is a clip");

  public:
    explicit CatalogueClip(const ClipRow& row) : row_(row) {
        for (const ClipFrameScript& script : row.scripts)
            this->addFrameScript(script.frame, [this, &script] {
                for (const ClipAction& a : script.actions) act(a);
            });
    }

    const ClipRow& catalogueRow() const override { return row_; }

    // A child the row declares, as the current frame holds it (nullptr when absent or undeclared).
    std::shared_ptr<rt::DisplayObject> declaredChild(const std::string& name) const {
        for (const ClipChild& c : row_.children)
            if (c.name == name) return this->getChildByName(name);
        return nullptr;
    }

  private:
    void act(const ClipAction& a) {
        using K = ClipAction::Kind;
        switch (a.kind) {
            case K::Stop:
                this->stop();
                return;
            case K::Play:
                this->play();
                return;
            case K::InputOff:
                this->setMouseEnabled(false);
                return;
            case K::ChildrenInputOff:
                this->setMouseChildren(false);
                return;
            default:
                break;
        }
        if constexpr (std::is_base_of_v<MultiFPSMovieClip, Base>) {
            if (a.kind == K::Repeat) return this->repeat();
            if (a.kind == K::Sound) return this->s(a.name, "default");
        }
        if constexpr (std::is_base_of_v<CoreButton, Base>) {
            if (a.kind == K::Register) return this->sound(a.group, a.name);
            if (a.kind == K::SoundList) return this->setSounds(a.names);
            if (a.kind == K::SoundName) return this->setSoundName(a.name);
        }
        if constexpr (std::is_base_of_v<IScriptHooks, Base>) {
            if (a.kind == K::Hook) return this->scriptHook(a.name);
        }
    }

    const ClipRow& row_;
};

class Catalogue {
  public:
    Catalogue() = delete;

    // What a base kind is and which actions it takes.
    struct BaseKind {
        std::function<std::shared_ptr<rt::DisplayObject>(const ClipRow&)> make;
        bool segments = false;   // repeat, s
        bool tapSounds = false;  // register, sound list, sound name
        std::vector<std::string> hooks;
    };
    struct Unregistered {
        const ClipRow* row;
        std::string reason;
    };

    // Adds a base kind under the name the tables give it and registers every row of that kind.
    // `hooks` are the bare words its `scriptHook` answers. False when the name is taken already.
    template <class T>
    static bool addBase(const std::string& kind, std::vector<std::string> hooks = {}) {
        static_assert(std::is_base_of_v<rt::MovieClip, T>, "a catalogue base kind is a clip");
        BaseKind b;
        b.make = [](const ClipRow& row) -> std::shared_ptr<rt::DisplayObject> {
            return std::make_shared<CatalogueClip<T>>(row);
        };
        b.segments = std::is_base_of_v<MultiFPSMovieClip, T>;
        b.tapSounds = std::is_base_of_v<CoreButton, T>;
        if constexpr (std::is_base_of_v<IScriptHooks, T>) b.hooks = std::move(hooks);
        return addBaseKind(kind, std::move(b));
    }

    // Adds the rows of one more table (the embedded ones are read on first use). A fault, or a
    // class that another table has already, adds nothing: false with "FILE:LINE: message".
    static bool addTable(std::string_view text, const std::string& file, std::string* error = nullptr);

    // Every row, in table order.
    static const std::vector<const ClipRow*>& rows();
    static const ClipRow* row(const std::string& className);
    static bool hasBase(const std::string& kind);
    // Whether the row's class is in the class space as a catalogue class.
    static bool isRegistered(const std::string& className);
    // The rows that are not in the class space, each with the reason.
    static std::vector<Unregistered> unregistered();

  private:
    static bool addBaseKind(const std::string& kind, BaseKind base);
};

}  // namespace tovina
