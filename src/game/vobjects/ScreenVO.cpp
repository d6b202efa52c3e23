/*
 * Fills a screen record from its configuration element: plain attributes, then the cutscene, the
 * exclude tree, the parallax layers and the extra assets to load. The exclude tree comes from the
 * namespace passed in, so the same document can give a different set of layers per namespace.
 * Lists are cleared before they are refilled, while several attributes keep their earlier value
 * when absent.
 */
#include "game/vobjects/ScreenVO.h"

#include <algorithm>

#include "game/utils/TextValues.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/movie_format.h"

namespace tovina {

namespace {

ScreenVO::ExcludeElement copyElement(const rt::xml::Element& e) {
    ScreenVO::ExcludeElement out;
    out.name = e.attr("name");
    for (auto& c : e.children("element")) out.children.push_back(copyElement(c));
    return out;
}

}  // namespace

void ScreenVO::init(const rt::xml::Element& screen, const XmlNamespace& ns) {
    // Read first because the trace lines and the default asset folder below use it; without the
    // attribute the earlier id stays.
    if (auto v = screen.attribute("id")) id_ = TextValues::toInt(*v);
    if (auto v = screen.attribute("accelerometer")) useAccelerometer = TextValues::toBoolean(*v);
    type = screen.attr("type");
    musicName = screen.attr("musicName");
    if (screen.hasAttribute("starsBar")) showStarsBar = TextValues::toBoolean(screen.attr("showStarsBar"));
    lectorName = screen.attr("lectorName");
    if (auto v = screen.attribute("autoLector")) lectorAutoPlay = TextValues::toBoolean(*v);
    if (auto v = screen.attribute("stars")) {
        stars = TextValues::toInt(*v);
        // Faulty counts are traced with the value as written, then clamped: 5 becomes 3 and -1
        // becomes 0.
        if (stars < 0 || stars > 3) {
            rt::trace("CONFIG: screen " + std::to_string(id_) + " has " + std::to_string(stars) +
                      " stars; a screen carries 0 to 3");
            stars = std::clamp(stars, 0, 3);
        }
    }

    // Made even without a cutscene element, so after init the pointer is set and the record holds
    // its defaults.
    cutscene = std::make_shared<CutsceneVO>();
    if (auto c = screen.child("cutscene")) {
        cutscene->init(c);
    } else {
        rt::trace("CONFIG: screen " + std::to_string(id_) + " has no cutscene");
    }

    // Must be read before the layers, which are filtered by it.
    exclude.clear();
    if (auto ex = screen.child("exclude", ns.uri))
        for (auto& e : ex.children("element")) exclude.push_back(copyElement(e));

    layers.clear();
    for (auto& l : rt::xml::step({screen.child("layers")}, "layer")) {
        std::string name = l.attr("name");
        // Only top-level leaves drop a layer: a leaf "sky" removes layer "sky", but a "sky"
        // element with children leaves it in.
        bool dropped = std::any_of(exclude.begin(), exclude.end(),
                                   [&](const ExcludeElement& e) { return e.isLeaf() && e.name == name; });
        if (dropped) continue;
        auto vo = std::make_shared<AccelerometerLayerVO>();
        vo->init(l);
        layers.push_back(vo);
    }
    layersCount = static_cast<int>(layers.size());

    toload.clear();
    toloadParams.clear();
    if (auto load = screen.child("load")) {
        for (auto& e : load.children("element")) {
            LoadParams p;
            std::string name = e.attr("name");
            p.type = e.attr("type");
            if (p.type.empty()) p.type = rt::kMovieExtension;
            p.url = e.attr("url");
            // Screen 4 without a url loads from "4/".
            if (p.url.empty()) p.url = std::to_string(id_) + "/";
            p.x = e.attr("x");
            p.y = e.attr("y");
            std::string why;
            if (!rt::checkAssetPath("assets/external/" + p.url + name + "." + p.type, &why)) {
                rt::trace("CONFIG: screen " + std::to_string(id_) + " extra asset dropped: " + why);
                continue;
            }
            // Both lists grow together, after the path check, so an index means the same asset in
            // each.
            toload.push_back(name);
            toloadParams.push_back(p);
        }
    }
}

}  // namespace tovina
