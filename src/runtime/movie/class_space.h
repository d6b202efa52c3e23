#pragma once
// The class space: program classes registered under their exact names, and the symbols of the
// movies loaded so far. It makes instances by name and is the SymbolFactory of their timelines.
//
// - Program classes are compiled in, so their registry is process-wide (register once, e.g. at
//   start-up); symbols belong to one ClassSpace (made per Runtime; tests make a fresh one).
// - The first definition of a name wins; later duplicates are ignored with a trace line.
// - instantiate(name) honours the construction rules of clips: the instance name and the
//   symbol's timeline are pending while the constructor runs (so the name is known inside it and
//   frame-1 children exist before a derived constructor body), then finishConstruction runs.
//   A miss returns nullptr with a trace line.
// - A symbol with a program class is made by that class when one is registered under the class
//   name; otherwise (and for data-only symbols) it becomes a plain MovieClip, Sprite, Shape,
//   Bitmap or TextField built from the data.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/display.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/timeline.h"
#include "runtime/movie/movie_format.h"

namespace rt {

class ClassSpace : public SymbolFactory {
  public:
    using Constructor = std::function<std::shared_ptr<DisplayObject>()>;

    // The newest class space becomes the current one (until it is destroyed).
    ClassSpace();
    ~ClassSpace() override;
    ClassSpace(const ClassSpace&) = delete;
    ClassSpace& operator=(const ClassSpace&) = delete;
    static ClassSpace* current();

    // Registers a program class. `takesTimeline`: the class is a MovieClip and takes the pending
    // timeline of its symbol in its base constructor. False (with a trace line) for a name that is
    // already registered.
    static bool registerClass(const std::string& name, Constructor ctor, bool takesTimeline = true);
    template <class T>
    static bool registerProgramClass(const std::string& name) {
        static_assert(std::is_base_of_v<DisplayObject, T>);
        return registerClass(
            name, [] { return std::static_pointer_cast<DisplayObject>(std::make_shared<T>()); },
            std::is_base_of_v<MovieClip, T>);
    }
    static bool isProgramClass(const std::string& name);

    // Adds the symbols and sounds of a parsed movie. Bitmap images are decoded from files under
    // `assetRoot`; one that cannot be read leaves an empty bitmap and a trace line.
    void add(MovieData movie, const std::string& assetRoot);
    // Reads a movie file (`path` relative to `assetRoot`) and adds it. On any error nothing is
    // added and `error` holds "FILE:LINE: message". Returns the movie's root symbol name in `root`.
    bool loadFile(const std::string& assetRoot, const std::string& path, std::string* error,
                  std::string* root = nullptr);

    // A loaded symbol or a registered program class of that name.
    bool hasClass(const std::string& name) const;
    const SymbolData* symbol(const std::string& name) const;  // nullptr when not loaded
    // The sound file (relative to the asset root) of a movie's sound symbol; "" when unknown.
    std::string soundFile(const std::string& name) const;
    std::size_t symbolCount() const { return symbols_.size(); }

    // Makes a finished instance (frame-1 script run) for code; nullptr + trace line on a miss.
    std::shared_ptr<DisplayObject> instantiate(const std::string& name,
                                               const std::string& instanceName = "") override;
    template <class T>
    std::shared_ptr<T> instantiateAs(const std::string& name, const std::string& instanceName = "") {
        return std::dynamic_pointer_cast<T>(instantiate(name, instanceName));
    }

    // The factory handed to timelines: it constructs without finishing, since the clip that places
    // the child transforms and adds it first and then finishes it.
    SymbolFactory& timelineFactory() { return timelineFactory_; }

  private:
    class TimelineFactory : public SymbolFactory {
      public:
        explicit TimelineFactory(ClassSpace& s) : space_(s) {}
        std::shared_ptr<DisplayObject> instantiate(const std::string& symbol,
                                                   const std::string& name) override {
            return space_.build(symbol, name);
        }

      private:
        ClassSpace& space_;
    };

    std::shared_ptr<DisplayObject> build(const std::string& name, const std::string& instanceName);
    std::shared_ptr<DisplayObject> buildFromData(const SymbolData& s, const std::string& instanceName);

    std::map<std::string, SymbolData> symbols_;
    std::set<std::string> loadedFiles_;
    std::map<std::string, SoundSymbol> sounds_;
    TimelineFactory timelineFactory_{*this};
    std::vector<std::string> building_;  // symbols under construction (recursion guard)
    std::vector<std::string> warned_;    // symbols whose program class is missing (traced once)
};

}  // namespace rt
