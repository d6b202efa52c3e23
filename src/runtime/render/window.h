#pragma once
// Window mode: shows rendered frames in a resizable SDL window, through the window's own software
// surface (no GPU driver). The frame keeps its size (the device's screen); the window shows it
// scaled to fit with its aspect kept, centred, with black bars. (Headless runs need none.)
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/display.h"
#include "runtime/render/renderer.h"

struct SDL_Window;

namespace rt {

// Where a frame sits inside a window: scaled by `scale`, its top-left corner at (x, y), covering
// width x height window pixels.
struct Letterbox {
    double scale = 1;
    double x = 0, y = 0;
    double width = 0, height = 0;

    // The largest fit of a frameW x frameH frame in a windowW x windowH window, centred.
    static Letterbox fit(int frameW, int frameH, int windowW, int windowH);
    // A window point in frame pixels (outside the frame: beyond its edges).
    Point toFrame(Point window) const { return {(window.x - x) / scale, (window.y - y) / scale}; }
    Point toWindow(Point frame) const { return {frame.x * scale + x, frame.y * scale + y}; }
};

class WindowPresenter {
  public:
    // Opens the window for frames of width x height (starting SDL's video subsystem as needed), no
    // larger than the display's usable area (scaled down, aspect kept). nullptr on failure, with the
    // reason in `error`.
    static std::unique_ptr<WindowPresenter> create(const std::string& title, int width, int height,
                                                   std::string* error = nullptr);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Shows the frame letterboxed in the window. With `changed` (frame pixels), only those parts of
    // the frame differ from the one presented before.
    void present(const BitmapData& frame, const std::vector<Rect>* changed = nullptr);

    // Draws the stage's frame (with `overlay` over it) in the window only where it changed since the
    // frame drawn before, and shows only those parts; everything after invalidate() or when the
    // window's layout changed. At scale 1 the frame is drawn straight into the window's surface;
    // otherwise into `frame` (the screen's size), whose changed parts are then shown scaled. So
    // `frame` holds the last frame only while the window shows it scaled.
    // Returns the parts drawn (frame pixels).
    std::vector<Rect> drawFrame(Renderer& renderer, const Stage& stage, const DisplayObject* overlay,
                                BitmapData& frame);
    // The next drawFrame() draws and shows the whole frame.
    void invalidate() { tracker_.reset(); }

    SDL_Window* window() const { return window_; }
    std::uint32_t windowId() const;
    // Size of the window in pixels.
    void windowSize(int& width, int& height) const;
    // Where a frame of this size sits in the window as it is now.
    Letterbox letterbox(int frameW, int frameH) const;

  private:
    WindowPresenter() = default;
    // Whether these window and frame sizes are the ones recorded as shown last.
    bool sameLayout(int windowW, int windowH, int frameW, int frameH) const;
    // Records them as shown: a frame shown in another layout is shown whole (bars and all).
    void recordLayout(int windowW, int windowH, int frameW, int frameH);
    SDL_Window* window_ = nullptr;
    int shownW_ = 0, shownH_ = 0, frameW_ = 0, frameH_ = 0;  // what the window showed last
    FrameTracker tracker_;                                   // what drawFrame() draws next
};

}  // namespace rt
