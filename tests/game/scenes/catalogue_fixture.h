#pragma once
// Shared pieces of the catalogue tests: the program's classes and catalogue base kinds, registered
// as the shell does, and a class space whose symbols carry the timelines the tests give the classes.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/kit/clip_kit.h"
#include "game/scenes/Catalogue.h"
#include "game/view/ProgramClasses.h"
#include "runtime/movie/class_space.h"
#include "runtime/movie/movie_format.h"

namespace catalogue_test {

class CatalogueTest : public kit_test::ClipKitTest {
  protected:
    CatalogueTest() { tovina::ProgramClasses::registerAll(); }

    // A clip symbol of `frames` frames whose program class is `className`.
    void addSymbol(const std::string& className, int frames, std::vector<rt::FrameLabel> labels = {}) {
        rt::MovieData movie;
        movie.file = "test.tvm";
        rt::SymbolData s;
        s.name = className;
        s.className = className;
        s.kind = rt::SymbolKind::Clip;
        s.file = movie.file;
        auto tl = std::make_shared<rt::Timeline>();
        tl->totalFrames = frames;
        tl->labels = std::move(labels);
        s.timeline = tl;
        movie.symbols.push_back(std::move(s));
        space.add(std::move(movie), "");
    }

    // A finished instance (its frame-1 script run), as the runtime makes one for code.
    template <class T = rt::MovieClip>
    std::shared_ptr<T> make(const std::string& className, int frames,
                            std::vector<rt::FrameLabel> labels = {}) {
        addSymbol(className, frames, std::move(labels));
        return space.instantiateAs<T>(className);
    }

    rt::ClassSpace space;
};

}  // namespace catalogue_test
