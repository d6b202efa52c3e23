#pragma once
// Window mode: shows rendered frames in a resizable SDL window. (Headless runs need none.)
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace rt {

class WindowPresenter {
  public:
    // Opens the window (starting SDL's video subsystem as needed). nullptr on failure, with the
    // reason in `error`.
    static std::unique_ptr<WindowPresenter> create(const std::string& title, int width, int height,
                                                   std::string* error = nullptr);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Shows the frame, stretched over the window's drawable area.
    void present(const BitmapData& frame);

    SDL_Window* window() const { return window_; }
    std::uint32_t windowId() const;
    // Pixels of the drawable area (what a frame should measure to be shown 1:1).
    void drawableSize(int& width, int& height) const;

  private:
    WindowPresenter() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
};

}  // namespace rt
