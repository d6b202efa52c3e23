#pragma once
// The narration text of one narrator frame (library symbol "LectorText"). A large static object:
// once its frame is built the narration controller asks for it to be kept as a bitmap, drawn
// through an identity transform.
#include <optional>

#include "runtime/core/geom.h"
#include "runtime/core/movie_clip.h"

namespace tovina {

class LectorText : public rt::MovieClip {
  public:
    using rt::MovieClip::MovieClip;

    // Asks for the text to be drawn from a bitmap cache made through `matrix`.
    void cacheAsBitmap(const rt::Matrix& matrix) {
        _cacheAsBitmap = true;
        _cacheAsBitmapMatrix = matrix;
    }
    bool cachedAsBitmap() const { return _cacheAsBitmap; }
    const std::optional<rt::Matrix>& cacheAsBitmapMatrix() const { return _cacheAsBitmapMatrix; }

  private:
    bool _cacheAsBitmap = false;
    std::optional<rt::Matrix> _cacheAsBitmapMatrix;
};

}  // namespace tovina
