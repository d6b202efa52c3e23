/*
 * Opens an SDL window and puts frames on its software surface, scaled to fit between black bars.
 * Frames arrive in two ways: present() copies a finished frame through cairo, or through SDL for
 * other pixel layouts, while drawFrame() asks the tracker what changed and draws just that,
 * straight into the surface when no scaling is needed and through present() otherwise. Both
 * compare the current window and frame sizes with those last recorded, and a difference forces
 * everything to be shown again, bars included.
 */
#include "runtime/render/window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rt {

Letterbox Letterbox::fit(int frameW, int frameH, int windowW, int windowH) {
    Letterbox b;
    // Without a usable size the default is returned: nothing covered, but a scale of 1, so
    // toFrame() does not divide by zero.
    if (frameW <= 0 || frameH <= 0 || windowW <= 0 || windowH <= 0) return b;
    // The tighter side decides. A 640x480 frame in a 1000x600 window has ratios 1.5625 and 1.25,
    // so it is shown at 1.25 as 800x600 with x = 100 and y = 0.
    b.scale = std::min(double(windowW) / frameW, double(windowH) / frameH);
    b.width = frameW * b.scale, b.height = frameH * b.scale;
    // Whole pixels for the corner, so that a 1:1 frame is copied without filtering.
    b.x = std::floor((windowW - b.width) / 2), b.y = std::floor((windowH - b.height) / 2);
    return b;
}

std::unique_ptr<WindowPresenter> WindowPresenter::create(const std::string& title, int width, int height,
                                                         std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (width <= 0 || height <= 0) {
        if (error) *error = "bad window size";
        return nullptr;
    }
    // The window's own surface in software (X11: shared memory), not SDL's emulation of it through a
    // GL renderer, which falls back to a software GL driver where there is no GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start video");
    // Never larger than the display: the frame is shown scaled down instead.
    int w = width, h = height;
    SDL_Rect usable;
    // If the bounds cannot be read, the requested size stands. An 800x1200 frame on a usable area
    // of 1600x900 opens a 600x900 window.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        const Letterbox b = Letterbox::fit(width, height, usable.w, usable.h);
        w = std::max(1, int(b.width)), h = std::max(1, int(b.height));
    }
    // Created only after video has started, because its destructor stops video again. If the
    // window then fails to open, returning drops `p` and balances the start, after the error text
    // has been read.
    std::unique_ptr<WindowPresenter> p(new WindowPresenter());
    p->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE);
    if (!p->window_) return fail("cannot open window");
    return p;
}

WindowPresenter::~WindowPresenter() {
    // The window goes before the subsystem it belongs to.
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t WindowPresenter::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void WindowPresenter::windowSize(int& width, int& height) const {
    width = height = 0;
    if (!window_) return;
    // The surface's size is preferred because that is what frames are fitted to; the window's size
    // is only a fallback.
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        width = s->w, height = s->h;
        return;
    }
    SDL_GetWindowSize(window_, &width, &height);
}

// Uses the window's size at the time of the call, which after a resize can differ from the layout
// last shown.
Letterbox WindowPresenter::letterbox(int frameW, int frameH) const {
    int w = 0, h = 0;
    windowSize(w, h);
    return Letterbox::fit(frameW, frameH, w, h);
}

// The recorded sizes start at zero and callers pass only positive ones, so the first frame never
// matches and is shown whole.
bool WindowPresenter::sameLayout(int windowW, int windowH, int frameW, int frameH) const {
    return windowW == shownW_ && windowH == shownH_ && frameW == frameW_ && frameH == frameH_;
}

void WindowPresenter::recordLayout(int windowW, int windowH, int frameW, int frameH) {
    shownW_ = windowW, shownH_ = windowH, frameW_ = frameW, frameH_ = frameH;
}

namespace {

// Window surfaces cairo draws into as they are (0x..RRGGBB words).
bool drawable(const SDL_Surface* ws) {
    const Uint32 format = ws->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

// Records the layout but leaves tracker_ alone: after showing some other picture this way, call
// invalidate() before the next drawFrame(), or it will assume its own last frame is still there.
void WindowPresenter::present(const BitmapData& frame, const std::vector<Rect>* changed) {
    if (!window_ || frame.width() <= 0 || frame.height() <= 0) return;
    // Fetched anew for each frame, since resizing the window invalidates the surface SDL returned
    // earlier.
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws || ws->w <= 0 || ws->h <= 0) return;
    const Letterbox box = Letterbox::fit(frame.width(), frame.height(), ws->w, ws->h);
    // Only the changed parts, when the window shows the same layout as before (a pixel of margin for
    // the filter).
    const bool same = sameLayout(ws->w, ws->h, frame.width(), frame.height());
    // Must follow the comparison above, which would otherwise match every time.
    recordLayout(ws->w, ws->h, frame.width(), frame.height());
    std::vector<SDL_Rect> parts;
    if (changed && same) {
        for (const Rect& c : *changed) {
            if (c.isEmpty()) continue;
            const Point a = box.toWindow({c.x, c.y}), b = box.toWindow({c.right(), c.bottom()});
            // Rounded outwards, widened by two window pixels and kept inside the surface. At scale
            // 1.5 with no bars, a change from x = 10 to 15 maps to 15 to 22.5 and is redrawn from
            // 13 to 25.
            const int l = std::max(0, int(std::floor(a.x)) - 2), t = std::max(0, int(std::floor(a.y)) - 2);
            const int r = std::min(ws->w, int(std::ceil(b.x)) + 2),
                      bt = std::min(ws->h, int(std::ceil(b.y)) + 2);
            if (r > l && bt > t) parts.push_back({l, t, r - l, bt - t});
        }
        // Nothing visible changed. Going on with an empty list would be taken below as a request
        // for the whole window.
        if (parts.empty()) return;
    }
    const bool whole = parts.empty();
    const bool direct = drawable(ws);
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    if (direct) {
        // Scaled by pixman (bilinear; a 1:1 frame is a plain copy), bars in black.
        cairo_surface_t* dst = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(ws->pixels), CAIRO_FORMAT_RGB24, ws->w, ws->h, ws->pitch);
        // Cairo takes a non-const pointer, but this surface is only read from. RGB24 ignores the
        // top byte, so the frame's alpha has no effect.
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(frame.data())), CAIRO_FORMAT_RGB24,
            frame.width(), frame.height(), frame.width() * 4);
        cairo_t* cr = cairo_create(dst);
        // Replaces pixels instead of blending with the previous frame.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (!whole) {
            for (const SDL_Rect& p : parts) cairo_rectangle(cr, p.x, p.y, p.w, p.h);
            cairo_clip(cr);
        }
        // The bars: black around the frame.
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Under the even-odd rule the inner rectangle is a hole in the outer one, so only the bars
        // are painted black.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, ws->w, ws->h);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_fill(cr);
        // Translating before scaling keeps the offset in window pixels; the other way round it
        // would be multiplied by the scale.
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, box.scale, box.scale);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 box.scale == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        // At the frame's edge the bilinear filter reads beyond the last pixel; repeating that
        // pixel avoids a dark rim.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, frame.width(), frame.height());
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(src);
        // Cairo must have finished writing before the surface is unlocked and shown.
        cairo_surface_flush(dst);
        cairo_surface_destroy(dst);
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    // Comes after the unlock because SDL does not blit to a locked surface.
    if (!direct) {
        // Another pixel layout: SDL converts and scales.
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.data()),
                                                              frame.width(), frame.height(), 32,
                                                              frame.width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (src) {
            SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
            SDL_Rect r{int(box.x), int(box.y), int(std::lround(box.width)), int(std::lround(box.height))};
            SDL_BlitScaled(src, nullptr, ws, &r);
            SDL_FreeSurface(src);
        }
        parts.clear();  // all of it was drawn again
    }
    if (parts.empty())
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, parts.data(), int(parts.size()));
}

std::vector<Rect> WindowPresenter::drawFrame(Renderer& renderer, const Stage& stage,
                                             const DisplayObject* overlay, BitmapData& frame) {
    if (!window_ || frame.width() <= 0 || frame.height() <= 0) return {};
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws || ws->w <= 0 || ws->h <= 0) return {};
    const int fw = frame.width(), fh = frame.height();
    const Letterbox box = Letterbox::fit(fw, fh, ws->w, ws->h);
    const bool same = sameLayout(ws->w, ws->h, fw, fh);
    // Must come before update(): the reset makes it report the whole frame, which a new layout
    // needs even if the stage did not change.
    if (!same) tracker_.reset();
    std::vector<Rect> parts = tracker_.update(stage, overlay, fw, fh);
    if (parts.empty()) return parts;
    const int x = int(box.x), y = int(box.y);
    // Scale 1 requires the window to match the frame on one side and be no smaller on the other:
    // 800x600 in 1000x600 is drawn directly at x = 100, but in 1000x700 it is scaled.
    const bool direct =
        box.scale == 1 && drawable(ws) && x >= 0 && y >= 0 && x + fw <= ws->w && y + fh <= ws->h;
    if (!direct) {
        renderer.renderStage(stage, frame, overlay, parts);
        // present() makes its own layout comparison and record, so the layout must not be recorded
        // before this call, or a changed one would look unchanged and the bars would not be
        // redrawn.
        present(frame, &parts);
        return parts;
    }
    recordLayout(ws->w, ws->h, fw, fh);
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    // The parts cover frame pixels only, so the bars are cleared here when the layout changes. It
    // has to precede the drawing, which it would otherwise wipe out.
    if (!same) SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));  // the bars
    // The view starts at the frame's corner but keeps the surface's pitch, so each row steps over
    // the bars. At x = 100 it begins 400 bytes into the row.
    const PixelView view{static_cast<unsigned char*>(ws->pixels) + std::ptrdiff_t(y) * ws->pitch + x * 4, fw,
                         fh, ws->pitch};
    renderer.renderStage(stage, view, overlay, parts);
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    // The bars were repainted too, and no part covers them, so the whole surface is sent.
    if (!same) {
        SDL_UpdateWindowSurface(window_);
        return parts;
    }
    std::vector<SDL_Rect> shown;
    shown.reserve(parts.size());
    // Parts are whole frame pixels, so the casts lose nothing; adding the corner turns them into
    // window pixels. With the frame at (100, 0), a part at (10, 20) is shown at (110, 20).
    for (const Rect& r : parts) shown.push_back({int(r.x) + x, int(r.y) + y, int(r.width), int(r.height)});
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
    return parts;
}

}  // namespace rt
