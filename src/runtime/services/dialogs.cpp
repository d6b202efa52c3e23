/*
 * Holds at most one open sheet and reports how it ended through callbacks posted to the runtime.
 * The recording backend keeps the open request and writes the trace; the drawn backend owns a
 * recording one and forwards show, answer and cancel to it, so both leave the same records. On top
 * of that the drawn one keeps a display tree and button rectangles, built from the open request on
 * show() and again when the screen size changes. Pointer and key input ends in the same answer()
 * and cancel() calls that a script uses.
 */
#include "runtime/services/dialogs.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/runtime.h"
#include "runtime/core/stage.h"
#include "runtime/core/trace.h"

namespace rt {

namespace {

class RecordingDialogs : public Dialogs, public std::enable_shared_from_this<RecordingDialogs> {
  public:
    void show(const DialogRequest& sheet) override {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& a : sheet.actions) labels.push_back(a.label);
        Trace::record("dialog", {{"op", "show"},
                                 {"id", sheet.id},
                                 {"title", sheet.title},
                                 {"message", sheet.message},
                                 {"actions", std::move(labels)}});
        open_ = sheet;
    }

    bool isOpen() const override { return open_.has_value(); }
    std::optional<DialogRequest> openDialog() const override { return open_; }

    bool answer(int index) override {
        // The negative test comes before the cast, which would turn -1 into a huge index. A
        // refused answer writes no record and leaves the sheet open.
        if (!open_ || index < 0 || static_cast<std::size_t>(index) >= open_->actions.size()) return false;
        // Copied out first, because reset() destroys the request.
        int id = open_->id;
        open_.reset();
        Trace::record("dialog", {{"op", "close"}, {"id", id}, {"index", index}});
        // A weak pointer, so a posted result does not keep the backend alive; if the backend is
        // gone by then, the result is dropped. The listener is looked up when the task runs, not
        // when it is posted.
        std::weak_ptr<RecordingDialogs> self = weak_from_this();
        Runtime::current().post([self, id, index] {
            auto d = self.lock();
            if (d && d->onClosed) d->onClosed(id, index);
        });
        return true;
    }

    bool cancel() override {
        if (!open_) return false;
        int id = open_->id;
        open_.reset();
        Trace::record("dialog", {{"op", "cancel"}, {"id", id}});
        std::weak_ptr<RecordingDialogs> self = weak_from_this();
        Runtime::current().post([self, id] {
            auto d = self.lock();
            if (d && d->onCancelled) d->onCancelled(id);
        });
        return true;
    }

  protected:
    // The one source of truth for whether a sheet is open; the drawn backend asks for it instead
    // of keeping its own flag.
    std::optional<DialogRequest> open_;
};

// Colours of the sheet.
constexpr std::uint32_t kPanel = 0xFAF6EC, kTitle = 0x203040, kMessage = 0x3A3A3A, kLabel = 0xFFFFFF;
constexpr std::uint32_t kDefault = 0x2E6DB4, kCancel = 0x7A7F86, kDestructive = 0xC0392B;

// Three quarters of each colour channel, rounded down: 0x2E6DB4 becomes 0x225187. Used for a
// pressed button.
std::uint32_t darker(std::uint32_t rgb) {
    auto ch = [rgb](int shift) { return ((rgb >> shift) & 0xFF) * 3 / 4 << shift; };
    return ch(16) | ch(8) | ch(0);
}

std::shared_ptr<TextField> label(const std::string& text, double size, double x, double y, double w, double h,
                                 std::uint32_t color, TextAlign align, bool wrap) {
    auto t = std::make_shared<TextField>();
    t->setText(text);
    t->setFontSize(size);
    t->setBox(w, h);
    t->setTextColor(color);
    t->setAlign(align);
    t->setWordWrap(wrap);
    t->setX(x), t->setY(y);
    return t;
}

// Between calls, root_ is set exactly while recording_ has an open sheet. pressed_ is an index
// into buttons_, or -1 when no button is held.
class Sheets : public SheetDialogs, public std::enable_shared_from_this<Sheets> {
  public:
    Sheets(int w, int h) : screenW_(w), screenH_(h) {
        // The cast is unchecked and relies on makeRecordingDialogs() building a RecordingDialogs;
        // a factory returning another type would break it.
        recording_ = std::static_pointer_cast<RecordingDialogs>(makeRecordingDialogs());
    }

    void show(const DialogRequest& sheet) override {
        wire();
        // Must come before build(), which reads the request back from recording_.
        recording_->show(sheet);
        pressed_ = -1;
        build();
    }
    bool isOpen() const override { return recording_->isOpen(); }
    std::optional<DialogRequest> openDialog() const override { return recording_->openDialog(); }
    bool answer(int index) override {
        wire();
        if (!recording_->answer(index)) return false;
        // The callback has only been posted at this point, so the old drawing is cleared before a
        // listener can show the next sheet.
        close();
        return true;
    }
    bool cancel() override {
        wire();
        if (!recording_->cancel()) return false;
        close();
        return true;
    }

    const DisplayObject* overlay() const override { return root_.get(); }
    void setScreenSize(int w, int h) override {
        // Empty and unchanged sizes are ignored. With no sheet open the new size is just stored,
        // and the next show() lays out with it.
        if (w <= 0 || h <= 0 || (w == screenW_ && h == screenH_)) return;
        screenW_ = w, screenH_ = h;
        if (isOpen()) build();
    }

    bool pointerDown(Point p) override {
        if (!isOpen()) return false;
        setPressed(buttonAt(p));
        return true;
    }
    bool pointerMove(Point p) override {
        if (!isOpen()) return false;
        // Sliding off the button gives up the press for good: moving back does not press it again,
        // so releasing there answers nothing.
        if (pressed_ >= 0 && buttonAt(p) != pressed_) setPressed(-1);
        return true;
    }
    bool pointerUp(Point p) override {
        if (!isOpen()) return false;
        const int hit = buttonAt(p);
        // Saved before setPressed(-1) clears it. The repaint also has to precede answer(), which
        // empties buttons_.
        const int was = pressed_;
        setPressed(-1);
        if (hit >= 0 && hit == was) answer(hit);
        return true;
    }
    bool key(int code, bool down) override {
        if (!isOpen()) return false;
        // Back acts on the press, not the release. Other keys are swallowed without effect, so
        // they do not reach the stage under the sheet.
        if (code == Keys::BACK && down) cancel();
        return true;
    }
    std::optional<Rect> buttonRect(int index) const override {
        if (!isOpen() || index < 0 || std::size_t(index) >= buttons_.size()) return std::nullopt;
        return buttons_[std::size_t(index)].rect;
    }

  private:
    // The rectangle is in screen pixels and serves hit tests; the face sits at its corner and is
    // therefore painted from 0, 0.
    struct Button {
        Rect rect;
        std::uint32_t color = kDefault;
        std::shared_ptr<Shape> face;
    };

    // The results reach whoever listens on this backend.
    void wire() {
        // Called from show(), answer() and cancel() because weak_from_this() is still empty in the
        // constructor. Repeated calls just set the same callbacks again. A shared pointer here
        // would form a cycle through recording_ and keep both objects alive.
        std::weak_ptr<Sheets> self = weak_from_this();
        recording_->onClosed = [self](int id, int index) {
            if (auto s = self.lock(); s && s->onClosed) s->onClosed(id, index);
        };
        recording_->onCancelled = [self](int id) {
            if (auto s = self.lock(); s && s->onCancelled) s->onCancelled(id);
        };
    }

    void close() {
        root_.reset();
        buttons_.clear();
        pressed_ = -1;
    }

    int buttonAt(Point p) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].rect.contains(p.x, p.y)) return int(i);
        return -1;
    }

    void paintButton(Button& b, bool down) {
        auto& g = b.face->graphics();
        // Without this the new fill would be added on top of the old one.
        g.clear();
        g.beginFill(down ? darker(b.color) : b.color);
        g.drawRoundRect(0, 0, b.rect.width, b.rect.height, b.rect.height / 3);
        g.endFill();
    }

    void setPressed(int index) {
        if (index == pressed_) return;
        if (pressed_ >= 0 && std::size_t(pressed_) < buttons_.size())
            paintButton(buttons_[std::size_t(pressed_)], false);
        pressed_ = index;
        // Callers pass -1 or a result of buttonAt(), so the index is in range.
        if (pressed_ >= 0) paintButton(buttons_[std::size_t(pressed_)], true);
    }

    // Lays the sheet out for the screen: sizes follow the screen's height (768 pixels: unit 1),
    // buttons at least 64 pixels tall, so a finger or a mouse finds them.
    void build() {
        const auto sheet = recording_->openDialog();
        if (!sheet) return close();
        const double W = screenW_, H = screenH_;
        // The tighter of the two directions decides: 1920x1080 gives min(1.875, 1.406) = 1.406. A
        // 320x240 screen would give 0.3125 and is raised to 0.5.
        const double u = std::max(0.5, std::min(W / 1024, H / 768));
        const double pad = 28 * u, gap = 14 * u;
        // At unit 1 on a 1024x768 screen the panel is 640 wide, which leaves 584 for text and
        // buttons.
        const double panelW = std::min(W - 32 * u, 640 * u), innerW = panelW - 2 * pad;
        const double titleSize = 30 * u, messageSize = 22 * u;
        const double buttonH = std::max(64.0, 76 * u), labelSize = 28 * u;
        // Lines of the message, by a width per character that fits DejaVu Sans.
        const double perLine = std::max(1.0, std::floor(innerW / (0.52 * messageSize)));
        // At unit 1, 584 / (0.52 * 22) gives 51 per line, so a paragraph of 120 counts as 3 lines.
        // Lengths are in bytes, so non-ASCII text is estimated longer than it is.
        double lines = 0;
        std::size_t begin = 0;
        // With <= the text after a final newline counts too: "a\n" is two lines. An empty message
        // would also count as one, which is why it is set back to 0 after the loop.
        while (begin <= sheet->message.size()) {
            std::size_t end = sheet->message.find('\n', begin);
            if (end == std::string::npos) end = sheet->message.size();
            lines += std::max(1.0, std::ceil(double(end - begin) / perLine));
            begin = end + 1;
        }
        if (sheet->message.empty()) lines = 0;
        const double titleH = sheet->title.empty() ? 0 : titleSize * 1.3;
        const double messageH = lines * messageSize * 1.25;
        const double n = double(sheet->actions.size());
        // Has to add up the same steps that y takes below. At unit 1, a title, a one-line message
        // and two buttons give 28 + 39 + 14 + 27.5 + 28 + 152 + 14 + 28 = 330.5.
        double panelH = pad + titleH + (titleH > 0 && messageH > 0 ? gap : 0) + messageH + pad + n * buttonH +
                        std::max(0.0, n - 1) * gap + pad;
        panelH = std::min(panelH, H);
        const double px = std::floor((W - panelW) / 2), py = std::floor((H - panelH) / 2);

        // A new tree replaces the old one. Children are added from back to front: backdrop, panel,
        // texts, then each button face before its label.
        root_ = std::make_shared<Sprite>();
        auto backdrop = std::make_shared<Shape>();
        backdrop->graphics().beginFill(0x000000, 0.55);
        backdrop->graphics().drawRect(0, 0, W, H);
        backdrop->graphics().endFill();
        root_->addChild(backdrop);
        auto panel = std::make_shared<Shape>();
        panel->graphics().beginFill(kPanel);
        panel->graphics().drawRoundRect(px, py, panelW, panelH, 24 * u);
        panel->graphics().endFill();
        root_->addChild(panel);
        double y = py + pad;
        if (titleH > 0) {
            root_->addChild(label(sheet->title, titleSize, px + pad, y, innerW, titleH, kTitle,
                                  TextAlign::Center, false));
            y += titleH + (messageH > 0 ? gap : 0);
        }
        if (messageH > 0)
            root_->addChild(label(sheet->message, messageSize, px + pad, y, innerW, messageH, kMessage,
                                  TextAlign::Center, true));
        y += messageH + pad;
        buttons_.clear();
        for (const DialogAction& a : sheet->actions) {
            Button b;
            b.rect = {px + pad, y, innerW, buttonH};
            b.color = a.style == "cancel" ? kCancel : a.style == "destructive" ? kDestructive : kDefault;
            b.face = std::make_shared<Shape>();
            b.face->setX(b.rect.x), b.face->setY(b.rect.y);
            paintButton(b, false);
            root_->addChild(b.face);
            root_->addChild(label(a.label, labelSize, b.rect.x, y + (buttonH - labelSize * 1.2) / 2, innerW,
                                  labelSize * 1.3, kLabel, TextAlign::Center, false));
            // The tree and buttons_ share the face, so a later paintButton() changes what is on
            // screen.
            buttons_.push_back(std::move(b));
            y += buttonH + gap;
        }
        // All faces were just painted as released, so a press held during a rebuild is forgotten.
        pressed_ = -1;
    }

    std::shared_ptr<RecordingDialogs> recording_;
    int screenW_, screenH_;
    std::shared_ptr<Sprite> root_;
    std::vector<Button> buttons_;
    int pressed_ = -1;
};

}  // namespace

std::shared_ptr<Dialogs> makeRecordingDialogs() { return std::make_shared<RecordingDialogs>(); }

std::shared_ptr<SheetDialogs> makeSheetDialogs(int screenWidth, int screenHeight) {
    return std::make_shared<Sheets>(screenWidth, screenHeight);
}

}  // namespace rt
