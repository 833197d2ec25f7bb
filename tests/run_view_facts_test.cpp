// The run's keys by the names the desktop and the page both give them, and the figures and
// headings both show.

#include "run_view_facts.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace zuro {
namespace {

TEST(LearnerKeyNames, NameEveryKeyOfTheRunEachNameOnce) {
    std::set<LearnerKey> named;
    std::set<std::string_view> names;
    for (const LearnerKeyName& entry : kLearnerKeyNames) {
        named.insert(entry.key);
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    }
    for (int key = 0; key <= static_cast<int>(LearnerKey::Close); ++key)
        EXPECT_TRUE(named.contains(static_cast<LearnerKey>(key))) << key;
}

TEST(LearnerKeyNames, ShiftSelectsWithSpaceAndTheArrowsOnly) {
    struct Case {
        std::string_view name;
        bool shifted;
        std::optional<LearnerKey> key;
    };
    const Case cases[] = {
        {"+", false, LearnerKey::Faster},
        {"+", true, LearnerKey::Faster},
        {"=", false, LearnerKey::Faster},
        {"-", true, LearnerKey::Slower},
        {" ", false, LearnerKey::Pause},
        {" ", true, std::nullopt},
        {"ArrowRight", false, LearnerKey::StepForward},
        {"ArrowRight", true, std::nullopt},
        {"ArrowLeft", false, LearnerKey::StepBack},
        {"ArrowLeft", true, std::nullopt},
        {"Escape", true, LearnerKey::Close},
        {"F2", false, std::nullopt},
        {"", false, std::nullopt},
        {"a", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(learnerKeyNamed(c.name, c.shifted), c.key) << c.name << " " << c.shifted;
}

// The editor's place the desktop's and the page's tests find it at, the headings over the
// machine view's lists and its refresh, each read by both views from here alone.
TEST(ViewFacts, AreTheOnesBothViewsShow) {
    EXPECT_EQ(kEditorDesignPlace.left, 347);
    EXPECT_EQ(kEditorDesignPlace.top, 260);
    EXPECT_EQ(MachineViewTexts::kCellsHeading, "ЯЧЕЙКИ, НОВЫЕ СВЕРХУ");
    EXPECT_EQ(MachineViewTexts::kLinesHeading, "СТРОКИ × РАЗ");
    EXPECT_EQ(kMachineViewRefreshMilliseconds, 33);
}

} // namespace
} // namespace zuro
