// The catalogue's own tables: every embedded table reads, every row is a registered class (or waits
// for a base kind that the screens' code brings), and each row's scripts leave the tap sounds that
// its tap-sounds column states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/EmbeddedClipTables.h"
#include "game/scenes/catalogue_fixture.h"

namespace catalogue_test {
namespace {

using tovina::Catalogue;
using tovina::ClipAction;
using tovina::ClipRow;

class CatalogueRowsTest : public CatalogueTest {};

TEST_F(CatalogueRowsTest, EveryEmbeddedTableReadsAndIsInTheCatalogue) {
    for (const auto& f : tovina::EmbeddedClipTables::files()) {
        std::vector<ClipRow> rows;
        std::string error;
        ASSERT_TRUE(tovina::ClipRows::parse(f.text, std::string(f.name), rows, &error)) << error;
        for (const ClipRow& r : rows) {
            const ClipRow* in = Catalogue::row(r.className);
            ASSERT_TRUE(in) << r.where() << ": " << r.className << " is left out";
            EXPECT_EQ(in->where(), r.where());
        }
    }
}

TEST_F(CatalogueRowsTest, EveryRowIsRegisteredUnlessItsBaseKindComesWithTheScreens) {
    for (const Catalogue::Unregistered& u : Catalogue::unregistered()) {
        if (u.row->file.rfind("t_", 0) == 0) continue;  // the mechanism tests' own tables
        EXPECT_TRUE(kPendingBaseKinds.count(u.row->baseKind) &&
                    u.reason == "base kind \"" + u.row->baseKind + "\" is not added")
            << u.row->where() << ": " << u.row->className << ": " << u.reason;
    }
}

TEST_F(CatalogueRowsTest, EachRowsScriptsLeaveItsTapSoundsColumn) {
    int checked = 0;
    for (const ClipRow* row : Catalogue::rows()) {
        if (!row->hasTapSounds || !Catalogue::isRegistered(row->className)) continue;
        SCOPED_TRACE(row->where() + ": " + row->className);
        auto clip = make<rt::MovieClip>(row->className, std::max(1, row->lastScriptedFrame()));
        ASSERT_TRUE(clip);
        // Every script once, in frame order (frame 1's ran at creation).
        for (const auto& script : row->scripts)
            if (script.frame > 1) clip->gotoAndStop(script.frame);
        auto* button = dynamic_cast<tovina::CoreButton*>(clip.get());
        if (!row->tapSounds) {
            EXPECT_TRUE(!button || !button->sounds || button->sounds->empty());
        } else {
            ASSERT_TRUE(button) << "a clip with tap sounds is a button";
            EXPECT_EQ(button->soundGroup(), row->tapSounds->group);
            ASSERT_TRUE(button->sounds.has_value());
            EXPECT_EQ(*button->sounds, row->tapSounds->names);
        }
        ++checked;
    }
    RecordProperty("rows", checked);
}

}  // namespace
}  // namespace catalogue_test
