#pragma once
// The display tree: objects, containers, vector shapes, text, bitmaps.
//
// Ownership: a container owns its children through shared_ptr; the parent link is raw and
// cleared on removal. Always create display objects with rt::make<T>(...) (see runtime.h) so
// that the construction rules of clips hold.
//
// Hit testing (pick), top-down in z-order:
// - invisible objects (visible == false) and everything under them are skipped; alpha 0 is hit;
// - an object with a mask is hit only inside the mask's filled shape (as it is drawn: fills by the
//   even-odd rule, pictures and text by their boxes);
// - a container with mouseChildren == false is one unit: any hit inside it targets the container
//   itself (if its mouseEnabled is true; otherwise the hit is ignored and the search goes on below);
// - an interactive object with mouseEnabled == false is transparent itself: its own graphics and
//   its non-interactive children (shapes, bitmaps) do not catch the pointer, but its interactive
//   children stay live;
// - a hit on a non-interactive leaf (Shape, Bitmap) belongs to its parent;
// - a Sprite with a hitArea is hit only inside the hit area's shape (which works even when the
//   hit area is invisible); the hit area itself is never a target; other children inside it may be;
// - a bitmap is hit only where its pixel is not fully transparent;
// - nothing hit: the stage is the target.
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/event.h"
#include "runtime/core/geom.h"
#include "runtime/core/small_vector.h"

namespace rt {

class DisplayObjectContainer;
class Stage;
class InteractiveObject;

enum class DisplayKind { Object, Shape, Bitmap, Text, Sprite, MovieClip, Stage, Other };

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject();  // takes the pending instance name (see runtime.h: construction context)
    ~DisplayObject() override;

    virtual DisplayKind kind() const { return DisplayKind::Object; }
    virtual bool isInteractive() const { return false; }
    virtual bool isContainer() const { return false; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double rotation() const { return rotation_; }  // degrees, normalised to (-180, 180]
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v);
    void setY(double v);
    void setScaleX(double v);
    void setScaleY(double v);
    void setRotation(double deg);
    void setAlpha(double v);
    void setVisible(bool v);

    Matrix matrix() const;              // the local transform
    void setMatrix(const Matrix& m);    // decomposes into x, y, scale, rotation
    Matrix concatenatedMatrix() const;  // local to stage (or to the root of a detached tree)

    // Bounds of own content in own coordinates (without the object's transform).
    virtual Rect contentBounds() const;
    // Bounds in the space of `space` (nullptr: own space). Children included.
    Rect getBounds(const DisplayObject* space) const;
    double width() const;  // bounds in the parent's space
    double height() const;
    void setWidth(double w);  // scales to fit
    void setHeight(double h);

    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Pointer position relative to this object (last known stage pointer).
    double mouseX() const;
    double mouseY() const;

    // Mask: a display object whose filled shape (with its transform) clips this one, in drawing and
    // in hit tests; it is not drawn itself.
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> m) { mask_ = std::move(m); }

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    DisplayObject* root() const;

    // Whether the point (in stage coordinates) falls on this object's own painted content.
    // `shapeFlag` false: bounds test only.
    bool hitTestPoint(double gx, double gy, bool shapeFlag = true) const;
    // Own content only (no children), local coordinates.
    virtual bool hitTestLocal(Point local) const;

    // Set by the timeline when the runtime placed this object (see movie_clip.h).
    int placementIndex() const { return placementIndex_; }

  protected:
    void propagationPath(Path& out) override;
    void onListenerTypeAdded(const std::string& type) override;
    void onListenerTypeRemoved(const std::string& type) override;
    // Notices of joining / leaving the stage; containers forward them to children.
    virtual void setStageRecursive(Stage* s);

  private:
    friend class DisplayObjectContainer;
    friend class MovieClip;
    friend class Stage;
    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    std::shared_ptr<DisplayObject> mask_;
    DisplayObjectContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
    int placementIndex_ = -1;
    bool visible_ = true;
    bool broadcastEnter_ = false, broadcastExit_ = false;  // registered with the runtime
    bool detaching_ = false;                               // inside its removal notices
};

class InteractiveObject : public DisplayObject {
  public:
    bool isInteractive() const override { return true; }
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

  private:
    bool mouseEnabled_ = true;
};

// The children of a container, bottom first. A vector with room in front: inserting or removing
// near either end moves only the few elements between that end and the place. A single child is
// kept inline.
class ChildList {
  public:
    using value_type = std::shared_ptr<DisplayObject>;
    using const_iterator = const value_type*;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ChildList() = default;
    ChildList(const ChildList& o) : items_(o.begin(), o.end()) {}  // a snapshot
    ChildList& operator=(const ChildList&) = delete;

    const_iterator begin() const { return items_.begin() + std::ptrdiff_t(head_); }
    const_iterator end() const { return items_.end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    std::size_t size() const { return items_.size() - head_; }
    bool empty() const { return size() == 0; }
    const value_type& operator[](std::size_t i) const { return items_[head_ + i]; }

  private:
    friend class DisplayObjectContainer;
    void insert(std::size_t i, value_type v);
    void erase(std::size_t i);
    void move(std::size_t from, std::size_t to);  // the others between keep their order
    void swap(std::size_t i, std::size_t j);
    using Items = SmallVector<value_type, 1>;
    Items items_;
    std::size_t head_ = 0;        // empty slots in front of the first child
    std::uint64_t reorders_ = 0;  // inserts and moves so far (removals keep the others' order)
};

class DisplayObjectContainer : public InteractiveObject {
  public:
    ~DisplayObjectContainer() override;
    bool isContainer() const override { return true; }

    // Adding a child of another parent moves it; re-adding a child of this parent only reorders
    // it (no added/removed or stage notices).
    std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChildren();
    int numChildren() const { return static_cast<int>(children_.size()); }
    std::shared_ptr<DisplayObject> getChildAt(int index) const;  // nullptr when out of range
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> child(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
    void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
    void swapChildren(const std::shared_ptr<DisplayObject>& a, const std::shared_ptr<DisplayObject>& b);
    bool contains(const DisplayObject* o) const;  // itself or any descendant
    const ChildList& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    Rect contentBounds() const override;
    bool hitTestLocal(Point) const override { return false; }  // no own content

  protected:
    void setStageRecursive(Stage* s) override;
    // Changes whenever a child is inserted or the children's order changes; a removal leaves it.
    std::uint64_t childOrderVersion() const { return children_.reorders_; }

  private:
    void detach(std::size_t index, bool notify);
    static void leaveStageSilently(DisplayObject& o);
    ChildList children_;
    bool mouseChildren_ = true;
};

// Retained vector drawing: filled rectangles, ellipses, polygons and curved paths, in a colour or
// a gradient, with outlines or open strokes. Every sub-path of one fill is filled together with the
// even-odd rule (a rectangle inside a rectangle leaves a hole).
struct GradientStop {
    double offset = 0;        // 0..1 along the gradient
    std::uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
};

struct Gradient {
    enum class Type { Linear, Radial };
    Type type = Type::Linear;
    // Linear: from (x0, y0) to (x1, y1). Radial: circles from the focal point (x0, y0) with radius 0
    // to the centre (x1, y1) with radius r.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;
    std::vector<GradientStop> stops;  // by offset
};

// One piece of a curved path, from the end of the piece before it (or the path's first point).
struct PathSegment {
    enum class Kind : std::uint8_t { Line, Quad, Cubic };
    Kind kind = Kind::Line;
    Point c1, c2;  // control points: Quad uses c1, Cubic both
    Point to;
};

class Graphics {
  public:
    // The points of one path; a rectangle's stay inline.
    using Path = SmallVector<Point, 4>;
    struct Fill {
        std::uint32_t color = 0;  // 0xRRGGBB
        std::uint32_t lineColor = 0;
        bool filled = true;  // false: outline only (drawn without beginFill); never hit
        bool closed = true;  // false: paths are stroked open, with round ends (beginStroke)
        double alpha = 1;
        double lineThickness = 0;  // > 0: outline (drawn, not hit) in lineColor
        double lineAlpha = 1;
        // Closed polygons; a curved path is here as a fine polyline (hit tests, bounds) and in
        // `curves` as drawn.
        SmallVector<Path, 1> paths;
        // Per path: its exact segments from paths[i][0] when it has curves, else empty or missing
        // (the paths after the last curved one have no entry).
        std::vector<std::vector<PathSegment>> curves;
        std::shared_ptr<const Gradient> gradient;  // paints the fill instead of color
    };

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1);
    void beginGradientFill(Gradient g, double alpha = 1);
    // Lines: what follows until endFill() is stroked, not filled; paths drawn with lineTo and the
    // curves stay open, rectangles, ellipses and polygons closed.
    void beginStroke(double thickness, std::uint32_t rgb, double alpha = 1);
    void endFill();
    void lineStyle(double thickness = 0, std::uint32_t rgb = 0, double alpha = 1);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH = -1);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);  // quadratic
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void drawPolygon(const std::vector<Point>& pts);

    using Fills = SmallVector<Fill, 1>;
    const Fills& fills() const { return fills_; }
    bool empty() const { return fills_.empty(); }
    // Outlines included; measured once per version.
    Rect bounds() const;
    // The bounds of fills()[i]'s points (its outline not included); measured once per version.
    const Rect& fillBounds(std::size_t i) const;
    // Whether every edge is a straight horizontal or vertical line (and nothing is stroked open).
    bool rectilinear() const;
    // Points over all paths (curves counted by their polylines).
    std::size_t pointCount() const;
    bool hitTest(Point local) const;  // even-odd per fill, any fill counts
    // Bumped on every change (renderers may cache by it).
    std::uint64_t version() const { return version_; }

  private:
    Fill& current();
    void addPolygon(std::span<const Point> pts);
    void addSegment(const PathSegment& seg);
    Fills fills_;
    double lineThickness_ = 0;
    double lineAlpha_ = 1;
    std::uint64_t version_ = 0;
    Point pen_;
    std::uint32_t lineColor_ = 0;
    bool filling_ = false;
    bool pathOpen_ = false;  // the last path of the current fill takes lineTo
    void measure() const;
    mutable std::uint64_t measured_ = ~std::uint64_t(0);  // the version the bounds below are of
    mutable Rect bounds_;
    mutable SmallVector<Rect, 1> fillBounds_;
    mutable bool rectilinear_ = true;
    mutable std::size_t points_ = 0;
};

class Shape : public DisplayObject {
  public:
    DisplayKind kind() const override { return DisplayKind::Shape; }
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rect contentBounds() const override { return graphics_.bounds(); }
    bool hitTestLocal(Point p) const override { return graphics_.hitTest(p); }

  private:
    Graphics graphics_;
};

class Sprite : public DisplayObjectContainer {
  public:
    DisplayKind kind() const override { return DisplayKind::Sprite; }
    // Made when first drawn into; until then the sprite has an empty one.
    Graphics& graphics();
    const Graphics& graphics() const;
    Rect contentBounds() const override;
    bool hitTestLocal(Point p) const override { return graphics_ && graphics_->hitTest(p); }

    // The object whose shape replaces this one's for hit tests (often a child named "area").
    DisplayObject* hitArea() const { return hitArea_.lock().get(); }
    void setHitArea(const std::shared_ptr<DisplayObject>& a) { hitArea_ = a; }
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }

  private:
    std::unique_ptr<Graphics> graphics_;
    std::weak_ptr<DisplayObject> hitArea_;
    bool buttonMode_ = false, useHandCursor_ = true;
};

// Pixels, 0xAARRGGBB, not premultiplied.
class BitmapData {
  public:
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fill = 0xFFFFFFFF);
    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rect rect() const { return {0, 0, double(width_), double(height_)}; }
    std::uint32_t getPixel32(int x, int y) const;  // 0 outside
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rect& r, std::uint32_t argb);
    // Copies a rectangle of `src` to (dx, dy); with mergeAlpha the source is blended over.
    void copyPixels(const BitmapData& src, const Rect& srcRect, Point dest, bool mergeAlpha = false);
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint64_t version() const { return version_; }
    // After writing through data(). Versions are unique across all bitmap data.
    void touch();

  private:
    int width_, height_;
    bool transparent_;
    std::vector<std::uint32_t> pixels_;
    std::uint64_t version_ = 0;
};

class Bitmap : public DisplayObject {
  public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false)
        : data_(std::move(data)), smoothing_(smoothing) {}
    DisplayKind kind() const override { return DisplayKind::Bitmap; }
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d) { data_ = std::move(d); }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s) { smoothing_ = s; }
    Rect contentBounds() const override;
    bool hitTestLocal(Point p) const override;  // non-transparent pixels only

  private:
    std::shared_ptr<BitmapData> data_;
    bool smoothing_;
};

enum class TextAlign { Left, Center, Right };

// A box of text whose content the program sets. Rendering uses the renderer's font.
class TextField : public InteractiveObject {
  public:
    TextField() : version_(nextVersion()) {}
    DisplayKind kind() const override { return DisplayKind::Text; }
    const std::string& text() const { return text_; }
    void setText(std::string t) {
        if (t != text_) text_ = std::move(t), changed();
    }
    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }
    void setBox(double w, double h) {
        if (w != boxW_ || h != boxH_) boxW_ = w, boxH_ = h, changed();
    }
    double fontSize() const { return fontSize_; }
    void setFontSize(double s) {
        if (s != fontSize_) fontSize_ = s, changed();
    }
    std::uint32_t textColor() const { return color_; }
    void setTextColor(std::uint32_t rgb) {
        if (rgb != color_) color_ = rgb, changed();
    }
    TextAlign align() const { return align_; }
    void setAlign(TextAlign a) {
        if (a != align_) align_ = a, changed();
    }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w) {
        if (w != wordWrap_) wordWrap_ = w, changed();
    }
    Rect contentBounds() const override { return {0, 0, boxW_, boxH_}; }
    bool hitTestLocal(Point p) const override { return contentBounds().contains(p.x, p.y); }
    // Changes with every change of what the field shows; unique across all fields (renderers may
    // cache by it).
    std::uint64_t version() const { return version_; }

  private:
    static std::uint64_t nextVersion();
    void changed() { version_ = nextVersion(); }
    std::string text_;
    double boxW_ = 100, boxH_ = 20, fontSize_ = 14;
    std::uint32_t color_ = 0x000000;
    TextAlign align_ = TextAlign::Left;
    bool wordWrap_ = true;
    std::uint64_t version_;
};

}  // namespace rt
