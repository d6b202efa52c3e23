#include <gtest/gtest.h>

#include "helpers.h"
#include "runtime/services/dialogs.h"

using namespace svc_test;

namespace {

rt::DialogSpec rateSheet() {
    return {0,
            "If you like the story",
            "please rate it",
            {{"Don't ask again", "default"}, {"Rate now", "default"}, {"Rate later", "cancel"}}};
}

class DialogsTest : public ServicesTest {
  protected:
    void SetUp() override {
        dialogs->onClosed = [this](int id, int index) { closed.emplace_back(id, index); };
        dialogs->onCancelled = [this](int id) { cancelled.push_back(id); };
    }
    std::shared_ptr<rt::Dialogs> dialogs = rt::makeRecordingDialogs();
    std::vector<std::pair<int, int>> closed;
    std::vector<int> cancelled;
};

TEST_F(DialogsTest, ShowStaysOpenAndIsRecorded) {
    dialogs->show(rateSheet());
    runtime.advance(60000);
    EXPECT_TRUE(dialogs->isOpen());
    EXPECT_EQ(dialogs->openDialog()->title, "If you like the story");
    auto shows = log.of("dialog", "op", "show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].fields, (nlohmann::json{{"op", "show"},
                                               {"id", 0},
                                               {"title", "If you like the story"},
                                               {"message", "please rate it"},
                                               {"actions", {"Don't ask again", "Rate now", "Rate later"}}}));
}

TEST_F(DialogsTest, AnswerIsDeliveredOnALaterTurn) {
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

TEST_F(DialogsTest, CancelIsDeliveredOnALaterTurn) {
    auto sheet = rateSheet();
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

TEST_F(DialogsTest, AnswersThatDoNotFitAreRefused) {
    EXPECT_FALSE(dialogs->answer(0));
    EXPECT_FALSE(dialogs->cancel());
    dialogs->show(rateSheet());
    EXPECT_FALSE(dialogs->answer(3));
    EXPECT_FALSE(dialogs->answer(-1));
    EXPECT_TRUE(dialogs->isOpen());
    EXPECT_TRUE(dialogs->answer(2));
    EXPECT_FALSE(dialogs->answer(2));  // already closed
    runtime.runDue();
    EXPECT_EQ(closed.size(), 1u);
}

TEST_F(DialogsTest, ANewSheetReplacesTheOpenOne) {
    dialogs->show(rateSheet());
    auto reset = rateSheet();
    reset.id = 1;
    dialogs->show(reset);
    EXPECT_TRUE(dialogs->answer(0));
    runtime.runDue();
    EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(DialogsTest, DroppedDialogsDeliverNothing) {
    dialogs->show(rateSheet());
    dialogs->answer(0);
    dialogs.reset();
    runtime.runDue();
    EXPECT_TRUE(closed.empty());
}

}  // namespace
