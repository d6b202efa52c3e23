#include "runtime/render/window.h"

#include <SDL.h>

namespace rt {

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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start video");
    std::unique_ptr<WindowPresenter> p(new WindowPresenter());
    p->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->window_) return fail("cannot open window");
    p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!p->renderer_) p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!p->renderer_) return fail("cannot create renderer");
    return p;
}

WindowPresenter::~WindowPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t WindowPresenter::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void WindowPresenter::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &width, &height) == 0) return;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void WindowPresenter::present(const BitmapData& frame) {
    if (!renderer_ || frame.width() <= 0 || frame.height() <= 0) return;
    if (!texture_ || texW_ != frame.width() || texH_ != frame.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width(), frame.height());
        texW_ = texH_ = 0;
        if (!texture_) return;
        texW_ = frame.width(), texH_ = frame.height();
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.width() * int(sizeof(std::uint32_t)));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace rt
