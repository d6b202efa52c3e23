/*
 * Loads run as tasks posted to the runtime loop and report back through callbacks. A LoadQueue
 * posts one task for each waiting item; the task finds the asset root, fills in the item's
 * content, marks it Loaded or Failed and, once nothing is left unsettled, sends the completion.
 * Queue tasks hold a weak reference to the shared State, so they do nothing after the queue is
 * disposed or gone. Loader makes a fresh one-item queue for each load, while TextLoader reads its
 * file itself and drops a pending task by letting a token expire.
 */
#include "runtime/movie/loading.h"

#include "runtime/core/file_read.h"
#include "runtime/core/movie_clip.h"
#include "runtime/core/runtime.h"
#include "runtime/core/trace.h"
#include "runtime/movie/asset_path.h"
#include "runtime/movie/class_space.h"
#include "runtime/render/image.h"

namespace rt {

// A clip is stopped before its children, and the walk goes down through containers that are not
// clips too, so clips nested under them are reached.
void stopAllClips(DisplayObject& root) {
    if (auto* clip = dynamic_cast<MovieClip*>(&root)) clip->stop();
    if (auto* box = dynamic_cast<DisplayObjectContainer*>(&root)) {
        auto children = box->children();  // a stop may change the list
        for (auto& c : children) stopAllClips(*c);
    }
}

namespace {

// Empties the caller's pointer first and works on a local copy, so code that runs during the stop
// or the removal no longer finds the object in its item. The copy keeps the object alive when the
// parent lets go of it.
void release(std::shared_ptr<DisplayObject>& content) {
    if (!content) return;
    auto keep = content;
    content.reset();
    stopAllClips(*keep);
    if (auto* parent = keep->parent()) parent->removeChild(keep.get());
}

}  // namespace

// ---- LoadQueue ----------------------------------------------------------------------------

struct LoadQueue::State {
    // An item goes from Waiting to Pending when start() posts its task, and inside that task to
    // Loaded or Failed, which are final.
    enum class Status { Waiting, Pending, Loaded, Failed };
    struct Item {
        std::string name, path;
        bool movie = false;
        Status status = Status::Waiting;
        std::string error;
        std::shared_ptr<DisplayObject> content;
        std::shared_ptr<BitmapData> bitmap;
    };
    ClassSpace* space = nullptr;
    std::string fallbackRoot;
    std::vector<Item> items;
    // completeSent holds onComplete to one call per batch of items; start() clears it when it
    // posts new ones.
    bool started = false, disposed = false, completeSent = false;
    // The callbacks live in the queue, so tasks reach them through this raw pointer. It may be
    // used only while disposed is false; the queue's destructor sets that flag through dispose().
    LoadQueue* owner = nullptr;

    // With duplicate names the item added first answers. A later one is still loaded and reported,
    // but lookups by name do not reach it.
    Item* find(const std::string& name) {
        for (auto& i : items)
            if (i.name == name) return &i;
        return nullptr;
    }
    bool allSettled() const {
        for (auto& i : items)
            if (i.status == Status::Waiting || i.status == Status::Pending) return false;
        return true;
    }
};

LoadQueue::LoadQueue(ClassSpace* space, std::string fallbackRoot) : state_(std::make_shared<State>()) {
    state_->space = space;
    state_->fallbackRoot = std::move(fallbackRoot);
    state_->owner = this;
}

LoadQueue::~LoadQueue() { dispose(); }

void LoadQueue::addMovie(const std::string& name, const std::string& path) { add(name, path, true); }

void LoadQueue::addImage(const std::string& name, const std::string& path) { add(name, path, false); }

void LoadQueue::add(const std::string& name, const std::string& path, bool movie) {
    if (state_->disposed) return;
    State::Item item;
    item.name = name;
    item.path = path;
    item.movie = movie;
    state_->items.push_back(std::move(item));
    // start() passes over items that are no longer Waiting, so here it posts just the new one.
    if (state_->started) start();
}

void LoadQueue::start() {
    if (state_->disposed) return;
    bool first = !state_->started;
    state_->started = true;
    std::weak_ptr<State> weak = state_;
    bool any = false;
    for (std::size_t i = 0; i < state_->items.size(); ++i) {
        auto& item = state_->items[i];
        if (item.status != State::Status::Waiting) continue;
        // Marked before the task is posted, so another start() in the meantime does not post the
        // item twice.
        item.status = State::Status::Pending;
        any = true;
        // The task keeps an index, not a reference, since a later add() may move the items in
        // memory. Items are only appended until dispose() clears them, and the disposed check
        // comes before the index is used.
        Runtime::current().post([weak, i] {
            auto s = weak.lock();
            if (!s || s->disposed) return;
            auto& it = s->items[i];
            std::string root = assetRoot(s->fallbackRoot);
            if (it.movie) {
                ClassSpace* space = s->space ? s->space : ClassSpace::current();
                std::string rootSymbol;
                if (!space) {
                    it.error = it.path + ": no class space";
                } else if (space->loadFile(root, it.path, &it.error, &rootSymbol)) {
                    it.status = State::Status::Loaded;
                    // The status is already Loaded, so a movie without a root symbol counts as
                    // loaded and has null content.
                    if (!rootSymbol.empty()) it.content = space->instantiate(rootSymbol);
                }
            } else {
                std::string full = resolveAssetPath(root, it.path, &it.error);
                if (!full.empty()) {
                    std::string err;
                    it.bitmap = loadImageFile(full, &err);
                    if (it.bitmap) {
                        it.status = State::Status::Loaded;
                        it.content = make<Bitmap>(it.bitmap);
                    } else {
                        it.error = it.path + ": " + err;
                    }
                }
            }
            if (it.status != State::Status::Loaded) {
                it.status = State::Status::Failed;
                trace("load failed: " + it.error);
                if (s->owner->onError) {
                    // The handler may dispose the queue, which clears onError and the items, or
                    // add items, which may move them. Hence the copies of the callback and of both
                    // strings.
                    auto cb = s->owner->onError;
                    std::string name = it.name, error = it.error;
                    cb(name, error);
                    // After a dispose the owner may no longer exist, so the completion check below
                    // must not be reached.
                    if (s->disposed) return;
                }
            }
            // With items A and B, A's task still finds B Pending and sends nothing; B's task finds
            // both settled and sends onComplete, after its own onError if it failed.
            if (!s->completeSent && s->allSettled()) {
                s->completeSent = true;
                if (s->owner->onComplete) {
                    auto cb = s->owner->onComplete;
                    cb();
                }
            }
        });
    }
    if (first && !any && !state_->completeSent) {
        // An empty queue completes too, on a later turn.
        Runtime::current().post([weak] {
            auto s = weak.lock();
            // An item added since the post makes allSettled() false; that item's own task then
            // sends the completion.
            if (!s || s->disposed || s->completeSent || !s->allSettled()) return;
            s->completeSent = true;
            if (s->owner->onComplete) {
                auto cb = s->owner->onComplete;
                cb();
            }
        });
    }
    // New work after a completion arms it again, so one queue can complete more than once.
    if (any) state_->completeSent = false;
}

void LoadQueue::dispose() {
    if (state_->disposed) return;
    // Set first, so that calls back into the queue while clips are stopped and removed return
    // early from add(), start() and dispose() and leave the item list alone during the loop.
    state_->disposed = true;
    onComplete = nullptr;
    onError = nullptr;
    for (auto& it : state_->items) {
        release(it.content);
        it.bitmap.reset();
    }
    state_->items.clear();
}

bool LoadQueue::started() const { return state_->started; }

// A started queue without items is complete at once, before its onComplete is sent.
bool LoadQueue::complete() const { return state_->started && state_->allSettled(); }

bool LoadQueue::loaded(const std::string& name) const {
    auto* it = state_->find(name);
    return it && it->status == State::Status::Loaded;
}

bool LoadQueue::failed(const std::string& name) const {
    auto* it = state_->find(name);
    return it && it->status == State::Status::Failed;
}

std::string LoadQueue::error(const std::string& name) const {
    auto* it = state_->find(name);
    return it ? it->error : "";
}

std::shared_ptr<DisplayObject> LoadQueue::content(const std::string& name) const {
    auto* it = state_->find(name);
    return it ? it->content : nullptr;
}

std::shared_ptr<BitmapData> LoadQueue::bitmapData(const std::string& name) const {
    auto* it = state_->find(name);
    return it ? it->bitmap : nullptr;
}

// ---- Loader -------------------------------------------------------------------------------

Loader::Loader(ClassSpace* space, std::string fallbackRoot)
    : space_(space), fallbackRoot_(std::move(fallbackRoot)) {}

Loader::~Loader() { unloadAndStop(); }

void Loader::loadMovie(const std::string& path) { load(true, path); }
void Loader::loadImage(const std::string& path) { load(false, path); }

void Loader::load(bool movie, const std::string& path) {
    unloadAndStop();
    // A new queue has a new State, so a task left from the former load finds its own State
    // disposed or gone and cannot touch this load.
    queue_ = std::make_unique<LoadQueue>(space_, fallbackRoot_);
    if (movie)
        queue_->addMovie("item", path);
    else
        queue_->addImage("item", path);
    queue_->onError = [this](const std::string&, const std::string& error) {
        if (onError) {
            auto cb = onError;
            cb(error);
        }
    };
    queue_->onComplete = [this] {
        // The queue also completes after a failure. The loaded check keeps onComplete for
        // successes, since a failed load has already gone to onError.
        if (queue_ && queue_->loaded("item") && onComplete) {
            auto cb = onComplete;
            cb();
        }
    };
    queue_->start();
}

void Loader::unloadAndStop() {
    if (queue_) queue_->dispose();
    queue_.reset();
}

bool Loader::loaded() const { return queue_ && queue_->loaded("item"); }

std::shared_ptr<DisplayObject> Loader::content() const { return queue_ ? queue_->content("item") : nullptr; }

std::shared_ptr<BitmapData> Loader::bitmapData() const {
    return queue_ ? queue_->bitmapData("item") : nullptr;
}

// ---- TextLoader ---------------------------------------------------------------------------

TextLoader::TextLoader(std::string fallbackRoot) : fallbackRoot_(std::move(fallbackRoot)) {}

TextLoader::~TextLoader() { cancel(); }

// The posted task holds just a weak reference, so it finds the token expired and returns before it
// uses the loader, which may be destroyed by then.
void TextLoader::cancel() { token_.reset(); }

void TextLoader::load(const std::string& path) {
    // Replacing the token expires the one an earlier task watches. Its lifetime is the signal; the
    // int is not read.
    token_ = std::make_shared<int>(0);
    loaded_ = false;
    text_.clear();
    std::weak_ptr<int> weak = token_;
    Runtime::current().post([this, weak, path] {
        if (weak.expired()) return;
        std::string err;
        std::string full = resolveAssetPath(assetRoot(fallbackRoot_), path, &err);
        std::string text;
        bool ok = false;
        if (!full.empty()) {
            std::string why;
            ok = readWholeFile(full, kMaxTextBytes, text, &why);
            if (!ok) err = path + ": cannot read the file (" + why + ")";
        }
        // Released before the callbacks, so a load() started inside one makes its own token and
        // nothing afterwards resets it.
        token_.reset();
        if (!ok) {
            trace("load failed: " + err);
            if (onError) {
                auto cb = onError;
                cb(err);
            }
            return;
        }
        // The mark is three bytes long: a five-byte file of the mark and "Hi" leaves a text of two
        // bytes.
        if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        text_ = text;
        loaded_ = true;
        if (onComplete) {
            auto cb = onComplete;
            cb(text_);
        }
    });
}

}  // namespace rt
