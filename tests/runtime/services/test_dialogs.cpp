/*
 * Drives the dialog service through two backends, one that records and one that draws a sheet, and
 * checks that both answer alike. A test shows a request, answers or cancels it, and then calls
 * runtime.runDue(), because onClosed and onCancelled arrive on a later turn and not inside the
 * answering call. The callbacks append to closed and cancelled, which the tests compare along with
 * the log records. A second fixture drives the sheet backend alone through its overlay, button
 * rectangles, pointer and key input.
 */
#include <gtest/gtest.h>

#include "helpers.h"
#include "runtime/render/renderer.h"
#include "runtime/services/dialogs.h"

using namespace svc_test;

namespace {

// The id is 0, so a test that must tell two requests apart changes the id on a copy. Three actions
// make 0 to 2 the valid answer indices.
rt::DialogRequest rateSheet() {
    return {0,
            "If you like the story",
            "please rate it",
            {{"Don't ask again", "default"}, {"Rate now", "default"}, {"Rate later", "cancel"}}};
}

// Both backends answer the same way through the service.
class DialogsTest : public ServicesTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        dialogs->onClosed = [this](int id, int index) { closed.emplace_back(id, index); };
        dialogs->onCancelled = [this](int id) { cancelled.push_back(id); };
    }
    // True picks the sheet backend on a 1024 by 768 screen, false the recording one. The cast to
    // the base pointer lets both branches of the conditional meet in one type.
    std::shared_ptr<rt::Dialogs> dialogs = GetParam()
                                               ? std::shared_ptr<rt::Dialogs>(rt::makeSheetDialogs(1024, 768))
                                               : rt::makeRecordingDialogs();
    std::vector<std::pair<int, int>> closed;
    std::vector<int> cancelled;
};

TEST_P(DialogsTest, ShowStaysOpenAndIsRecorded) {
    dialogs->show(rateSheet());
    // An unanswered dialog has no timeout: letting the clock run on must not close it.
    runtime.advance(60000);
    EXPECT_TRUE(dialogs->isOpen());
    EXPECT_EQ(dialogs->openDialog()->title, "If you like the story");
    auto shows = log.of("dialog", "op", "show");
    ASSERT_EQ(shows.size(), 1u);
    // The record carries the action labels but not their second strings. Comparing the whole
    // object also catches an extra field.
    EXPECT_EQ(shows[0].fields, (nlohmann::json{{"op", "show"},
                                               {"id", 0},
                                               {"title", "If you like the story"},
                                               {"message", "please rate it"},
                                               {"actions", {"Don't ask again", "Rate now", "Rate later"}}}));
}

// The dialog closes and its record is written inside answer(), while the callback waits for
// runDue(). The caller can thus finish its own step before onClosed runs.
TEST_P(DialogsTest, AnswerIsDeliveredOnALaterTurn) {
    dialogs->show(rateSheet());
    EXPECT_TRUE(dialogs->answer(1));
    EXPECT_FALSE(dialogs->isOpen());
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(log.of("dialog", "op", "close").at(0).fields,
              (nlohmann::json{{"op", "close"}, {"id", 0}, {"index", 1}}));
    runtime.runDue();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(cancelled.empty());
}

TEST_P(DialogsTest, CancelIsDeliveredOnALaterTurn) {
    auto sheet = rateSheet();
    // An id other than 0 shows that the callback receives the id of the request and not a default.
    sheet.id = 2;
    dialogs->show(sheet);
    EXPECT_TRUE(dialogs->cancel());
    EXPECT_FALSE(dialogs->isOpen());
    EXPECT_TRUE(cancelled.empty());
    runtime.runDue();
    EXPECT_EQ(cancelled, std::vector<int>{2});
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(log.of("dialog", "op", "cancel").size(), 1u);
}

TEST_P(DialogsTest, AnswersThatDoNotFitAreRefused) {
    EXPECT_FALSE(dialogs->answer(0));
    EXPECT_FALSE(dialogs->cancel());
    dialogs->show(rateSheet());
    // With three actions, 3 is one past the end. A refused index leaves the dialog open, so a
    // valid answer can still follow.
    EXPECT_FALSE(dialogs->answer(3));
    EXPECT_FALSE(dialogs->answer(-1));
    EXPECT_TRUE(dialogs->isOpen());
    EXPECT_TRUE(dialogs->answer(2));
    EXPECT_FALSE(dialogs->answer(2));  // already closed
    runtime.runDue();
    // Only the accepted answer(2) reaches the callback; the refused calls around it queue nothing.
    EXPECT_EQ(closed.size(), 1u);
}

TEST_P(DialogsTest, ANewSheetReplacesTheOpenOne) {
    dialogs->show(rateSheet());
    auto reset = rateSheet();
    reset.id = 1;
    dialogs->show(reset);
    EXPECT_TRUE(dialogs->answer(0));
    runtime.runDue();
    // The single entry has id 1: the replaced request 0 does not report a close of its own.
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_P(DialogsTest, DroppedDialogsDeliverNothing) {
    dialogs->show(rateSheet());
    dialogs->answer(0);
    // The answer is already waiting for delivery when the test lets go of the service. The later
    // turn must cope with the service being gone and call nothing.
    dialogs.reset();
    runtime.runDue();
    EXPECT_TRUE(closed.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DialogsTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Sheets" : "Recording"; });

class SheetTest : public ServicesTest {
  protected:
    void SetUp() override {
        sheets->onClosed = [this](int id, int index) { closed.emplace_back(id, index); };
        sheets->onCancelled = [this](int id) { cancelled.push_back(id); };
    }
    // A rectangle at (10, 20) of 100 by 40 gives the point (60, 40).
    static rt::Point centre(const rt::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    std::shared_ptr<rt::SheetDialogs> sheets = rt::makeSheetDialogs(1024, 768);
    std::vector<std::pair<int, int>> closed;
    std::vector<int> cancelled;
};

TEST_F(SheetTest, IsDrawnOnlyWhileOpenWithButtonsAFingerFinds) {
    EXPECT_EQ(sheets->overlay(), nullptr);
    EXPECT_FALSE(sheets->pointerDown({10, 10}));  // no sheet: the stage gets the pointer
    // One service is resized for each round, so the layout has to follow setScreenSize() and not
    // the size it was made with.
    for (auto [w, h] :
         {std::pair{1024, 768}, std::pair{1366, 768}, std::pair{480, 320}, std::pair{2048, 1536}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        sheets->setScreenSize(w, h);
        sheets->show(rateSheet());
        ASSERT_NE(sheets->overlay(), nullptr);
        const rt::Rect screen{0, 0, double(w), double(h)};
        EXPECT_TRUE(sheets->overlay()->getBounds(sheets->overlay()).width >=
                    w);  // the backdrop covers it all
        std::optional<rt::Rect> last;
        for (int i = 0; i < 3; ++i) {
            auto r = sheets->buttonRect(i);
            ASSERT_TRUE(r);
            // The minimum height holds on the smallest screen too: at 480 by 320 the three buttons
            // take at least 192 of the 320.
            EXPECT_GE(r->height, 64);
            EXPECT_GE(r->width, 3 * r->height);
            // The far corner is tested one unit inside right() and bottom(), because a button may
            // end exactly at the screen edge.
            EXPECT_TRUE(screen.contains(r->x, r->y) && screen.contains(r->right() - 1, r->bottom() - 1));
            if (last) {
                EXPECT_GE(r->y, last->bottom());  // one below the other, apart
            }
            last = r;
        }
        EXPECT_FALSE(sheets->buttonRect(3));
        EXPECT_TRUE(sheets->cancel());
        EXPECT_EQ(sheets->overlay(), nullptr);
    }
}

TEST_F(SheetTest, ATapOnAButtonAnswersWithItsIndex) {
    sheets->show(rateSheet());
    const rt::Point now = centre(*sheets->buttonRect(1)), later = centre(*sheets->buttonRect(2));
    // Off every button, or pressed on one and let go on another: nothing.
    EXPECT_TRUE(sheets->pointerDown({5, 5}));
    // The sheet reports input as handled even when it answers nothing, so a tap beside the buttons
    // does not fall through to the stage.
    EXPECT_TRUE(sheets->pointerUp({5, 5}));
    EXPECT_TRUE(sheets->pointerDown(now));
    EXPECT_TRUE(sheets->pointerMove(later));
    EXPECT_TRUE(sheets->pointerUp(later));
    EXPECT_TRUE(sheets->isOpen());
    EXPECT_TRUE(log.of("dialog", "op", "close").empty());

    // The press that slid away must leave no state behind: a new down and up on one button is
    // enough to answer.
    EXPECT_TRUE(sheets->pointerDown(now));
    EXPECT_TRUE(sheets->pointerUp(now));
    EXPECT_FALSE(sheets->isOpen());
    EXPECT_EQ(sheets->overlay(), nullptr);
    EXPECT_EQ(log.of("dialog", "op", "close").at(0).fields,
              (nlohmann::json{{"op", "close"}, {"id", 0}, {"index", 1}}));
    runtime.runDue();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{0, 1}}));
}

// An open sheet takes every key tried here, but only BACK has an effect, and its cancel is
// delivered like any other, on a later turn.
TEST_F(SheetTest, BackCancelsOtherKeysAreSwallowed) {
    EXPECT_FALSE(sheets->key(rt::Keys::BACK, true));  // no sheet: the stage gets the key
    sheets->show(rateSheet());
    EXPECT_TRUE(sheets->key('A', true));
    EXPECT_TRUE(sheets->isOpen());
    EXPECT_TRUE(sheets->key(rt::Keys::BACK, true));
    EXPECT_FALSE(sheets->isOpen());
    runtime.runDue();
    EXPECT_EQ(cancelled, std::vector<int>{0});
}

TEST_F(SheetTest, APressedButtonChangesThePicture) {
    sheets->show(rateSheet());
    // Each picture gets its own bitmap with the same fill, so two pixels differ only when the
    // overlay was drawn differently.
    rt::BitmapData before(1024, 768, false, 0xFF000000), pressed(1024, 768, false, 0xFF000000);
    rt::Renderer renderer;
    renderer.render(*sheets->overlay(), before, {});
    const rt::Point p = centre(*sheets->buttonRect(0));
    sheets->pointerDown(p);
    renderer.render(*sheets->overlay(), pressed, {});
    // The offset of 100 stays on the button only while the button is more than 200 wide, so a new
    // layout may need another value.
    const int x = int(p.x) - 100, y = int(p.y);  // on the button, off its label
    EXPECT_NE(before.getPixel32(x, y), pressed.getPixel32(x, y));
    // The point (2, 2) lies on the backdrop and must look the same, which ties the change to the
    // button.
    EXPECT_EQ(before.getPixel32(2, 2), pressed.getPixel32(2, 2));
    sheets->pointerMove({2, 2});  // slid off: released without an answer
    rt::BitmapData after(1024, 768, false, 0xFF000000);
    renderer.render(*sheets->overlay(), after, {});
    EXPECT_EQ(before.getPixel32(x, y), after.getPixel32(x, y));
}

}  // namespace
