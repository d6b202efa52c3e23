#pragma once
// Loading movies, images and text files.
//
// Every completion comes on a later turn of the loop (Runtime::post), never inside the call that
// started the load; failures are reported through the error callback, never thrown. Paths are
// relative to the asset root: the installed Platform's assetRoot, else the root given to the
// loader. Refused paths (absolute, "..", "scheme://") fail like missing files.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/display.h"

namespace rt {

class ClassSpace;

// A queue of named items. A movie item goes into the class space; its content is an instance of
// the movie's root symbol (none for a pure library). An image item's content is a Bitmap over
// its BitmapData.
class LoadQueue {
  public:
    // `space`: where movies go (nullptr: ClassSpace::current() when the movie loads).
    explicit LoadQueue(ClassSpace* space = nullptr, std::string fallbackRoot = "");
    ~LoadQueue();  // disposes
    LoadQueue(const LoadQueue&) = delete;
    LoadQueue& operator=(const LoadQueue&) = delete;

    void addMovie(const std::string& name, const std::string& path);
    void addImage(const std::string& name, const std::string& path);
    // Starts every item added so far (items added later start at once). Items settle in order,
    // each on a later turn; onComplete follows once every item has settled, success or error.
    void start();
    // Drops pending completions and callbacks, stops the content's clips, takes the content off
    // its parent and forgets it. Classes loaded into the class space stay.
    void dispose();

    std::function<void()> onComplete;
    std::function<void(const std::string& name, const std::string& error)> onError;

    bool started() const;
    bool complete() const;  // every item settled
    bool loaded(const std::string& name) const;
    bool failed(const std::string& name) const;
    std::string error(const std::string& name) const;
    std::shared_ptr<DisplayObject> content(const std::string& name) const;  // nullptr if none
    std::shared_ptr<BitmapData> bitmapData(const std::string& name) const;  // images only

  private:
    struct State;
    void add(const std::string& name, const std::string& path, bool movie);
    std::shared_ptr<State> state_;
};

// One movie or image at a time.
class Loader {
  public:
    explicit Loader(ClassSpace* space = nullptr, std::string fallbackRoot = "");
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // A new load first unloads what the loader held (its pending completion is dropped).
    void loadMovie(const std::string& path);
    void loadImage(const std::string& path);
    // Cancels a pending load, stops the content's clips, takes it off its parent and forgets it.
    void unloadAndStop();

    std::function<void()> onComplete;
    std::function<void(const std::string& error)> onError;

    bool loaded() const;
    std::shared_ptr<DisplayObject> content() const;
    std::shared_ptr<BitmapData> bitmapData() const;

  private:
    void load(bool movie, const std::string& path);
    ClassSpace* space_;
    std::string fallbackRoot_;
    std::unique_ptr<LoadQueue> queue_;
};

// Text files larger than this fail their load unread.
inline constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;

// Reads a UTF-8 text file (a leading byte-order mark is dropped). Only regular files of at most
// kMaxTextBytes load.
class TextLoader {
  public:
    explicit TextLoader(std::string fallbackRoot = "");
    ~TextLoader();  // cancels
    TextLoader(const TextLoader&) = delete;
    TextLoader& operator=(const TextLoader&) = delete;

    void load(const std::string& path);  // replaces a pending load
    void cancel();

    std::function<void(const std::string& text)> onComplete;
    std::function<void(const std::string& error)> onError;

    bool loaded() const { return loaded_; }
    const std::string& text() const { return text_; }

  private:
    std::string fallbackRoot_;
    std::shared_ptr<int> token_;  // pending completions hold a weak reference to it
    bool loaded_ = false;
    std::string text_;
};

// Stops every MovieClip in a display tree.
void stopAllClips(DisplayObject& root);

}  // namespace rt
