#pragma once
// One parallax layer: moves a display object from its resting position by the parallax point
// times its factor.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/display.h"
#include "runtime/core/geom.h"

namespace tovina {

class PerspectiveObject {
  public:
    // Takes the reference and its resting position; a factor of -1 keeps the factor in force.
    void init(std::shared_ptr<rt::DisplayObject> reference, double factor = -1);
    // Moves the reference by `point` times the factor (only with a reference and a factor above 0).
    void update(const rt::Point& point);
    void dispose();

    double mnoznik() const { return _mnoznik; }
    void setMnoznik(double factor) { _mnoznik = factor; }

    std::shared_ptr<rt::DisplayObject> reference;
    std::string referenceName;
    std::optional<rt::Point> startPoint;

  private:
    double _mnoznik = 0;
};

}  // namespace tovina
