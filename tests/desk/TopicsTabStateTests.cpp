// The topic a topics tab shows when its view is made again: the one it kept, else the one opened
// into it; a state nobody edited stores back as it was.
#include "desk/TopicsTabState.h"

#include <gtest/gtest.h>

namespace {

using desk::TopicsTabState;
using layout_model::TabDescriptor;
using layout_model::TabKind;

TEST(TopicsTabState, ShowsTheKeptTopicElseThePosition) {
    const struct {
        std::optional<QString> position;
        QMap<QString, QString> state;
        std::optional<QString> shown;
    } cases[] = {
        {"love", {{"topic", "angels"}}, "angels"},
        {"love", {}, "love"},
        {"love", {{"topic", ""}}, "love"},
        {std::nullopt, {{"topic", "angels"}}, "angels"},
        {"", {}, std::nullopt},
        {std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const TabDescriptor tab = TabDescriptor::make(TabKind::topics, {}, c.position, c.state);
        EXPECT_EQ(TopicsTabState::shownTopic(tab), c.shown) << c.position.value_or("(none)").toStdString();
    }
}

TEST(TopicsTabState, EncodesOnlyWhatChanged) {
    const QMap<QString, QString> stored{{"topic", "angels"}, {"other", "kept"}};
    EXPECT_EQ(TopicsTabState::decode(stored).encode(stored), stored);
    TopicsTabState state = TopicsTabState::decode(stored);
    state.topic = "love";
    EXPECT_EQ(state.encode(stored), (QMap<QString, QString>{{"topic", "love"}, {"other", "kept"}}));
    state.topic.reset();
    EXPECT_FALSE(TopicsTabState::decode(state.encode(stored)).topic);
    EXPECT_EQ(TopicsTabState{}.encode({}), (QMap<QString, QString>{}));
}

}  // namespace
