#pragma once
// One screen's record from the configuration plus its run-time state.
#include <memory>
#include <string>
#include <vector>

#include "game/interfaces/IScreenVO.h"
#include "game/interfaces/IVO.h"
#include "game/params/ScreenState.h"
#include "game/utils/XmlNamespace.h"
#include "game/vobjects/AccelerometerLayerVO.h"
#include "game/vobjects/CutsceneVO.h"
#include "runtime/xml/xml.h"

namespace tovina {

class ScreenVO : public IScreenVO, public IVO {
  public:
    // An `element` of the exclude tree: a leaf removes the named child; an inner one descends
    // into it. A copy of the document's tree, which it outlives.
    struct ExcludeElement {
        std::string name;
        std::vector<ExcludeElement> children;
        bool isLeaf() const { return children.empty(); }
    };
    // Parameters of one extra asset (parallel to `toload`).
    struct LoadParams {
        std::string url, type, x, y;
    };

    int id() const override { return id_; }
    void setId(int id) override { id_ = id; }
    const std::string& state() const override { return state_; }
    void setState(const std::string& s) override { state_ = s; }
    const std::string& prevState() const override { return prevState_; }
    void setPrevState(const std::string& s) override { prevState_ = s; }

    int stars = 3;
    bool useAccelerometer = false;
    std::string musicName;
    std::string lectorName;
    bool lectorAutoPlay = true;
    std::string type;
    std::shared_ptr<CutsceneVO> cutscene;
    std::vector<std::shared_ptr<AccelerometerLayerVO>> layers;
    int layersCount = 0;
    std::vector<ExcludeElement> exclude;
    bool showStarsBar = true;
    std::vector<std::string> toload;  // empty without a `load` child
    std::vector<LoadParams> toloadParams;

    // Reads a `screen` element; `ns` is the performance namespace in force.
    void init(const rt::xml::Element& screen, const XmlNamespace& ns);

  private:
    int id_ = 0;
    std::string state_ = ScreenState::NULL_;
    std::string prevState_ = ScreenState::NULL_;
};

}  // namespace tovina
