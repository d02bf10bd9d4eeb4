#pragma once
#include "corpus/ApparatusTypes.h"
#include "layout_model/SplitEdge.h"
#include "layout_model/TabKind.h"
#include "platform/LaunchFlags.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace VaultKit {
class VaultModel;
}

namespace desk {

class LayoutController;

// The screenshot mode's script apart from the window: which run the flags ask for and where its
// pictures go, the texts it writes, the sample note, the topic it shows, and the moves it makes on
// the desk between pictures (closing tabs, splitting panes, the atlas set-up, the verse shown).
class ShootScript {
public:
    enum class Run { marketing, social };

    static constexpr const char* marketingFlag = "-marketing-shots";
    static constexpr const char* socialFlag = "-social-shots";
    // Shortens every wait of a run started from the command line (developer runs and tests).
    static constexpr const char* timeScaleVariable = "TOVRAMERE_SHOOT_TIME_SCALE";
    static constexpr const char* sampleNoteName = "The light of the world.md";
    static constexpr const char* sampleVaultName = "marketing-vault";
    // The scenes read John 8; the popover close-ups sit on verse 12.
    static constexpr std::int64_t sceneBook = 43;
    static constexpr std::int64_t sceneChapter = 8;
    static constexpr std::int64_t popoverVerseID = 43'008'012;

    // The run the flags ask for (social when both are given); none without either.
    static std::optional<Run> runFor(const platform::LaunchFlags& flags);
    // "<private temp>/marketing-shots" or ".../social-shots"; none without a flag; the empty text
    // when there is no private temporary folder (then nothing is written). Does not create it.
    static std::optional<QString> outputFolder(const platform::LaunchFlags& flags);
    // ["a", "b"] with quotes, backslashes and control characters escaped; "[]" for none.
    static QString listForm(const QStringList& elements);
    // "x,y", each the shortest text that reads back to the same number, whole numbers with ".0".
    static QString offsetText(double x, double y);
    // The window frame for a content height: 1440 wide, 54 taller, at (60, 60).
    static QRect windowFrame(double contentHeight);
    static QRect marketingFrame() { return QRect(60, 60, 1440, 900); }
    // The sample note: 16 lines of ASCII Markdown, no line break after the last.
    static QString sampleNote();
    // The sample note's vault-relative path under the vault's current notes folder.
    static QString sampleNotePath(const VaultKit::VaultModel& vault);
    // The topic the "topics" scene shows: at John 8:12 with "light" in its name, else the first at
    // John 8:12, else the chapter's first; none without tags.
    static std::optional<corpus::TopicTag> chooseTopicTag(const QList<corpus::TopicTag>& tags);

    // --- Moves on the desk ---
    // Closes every tab but the first scripture tab in tree order; true when one was met.
    static bool closeAllButReading(LayoutController& controller);
    // One pane with the first scripture tab met in tree order (one is added when none exists).
    static void inlineReset(LayoutController& controller);
    // Adds a tab of `kind` to the pane and moves it into a new pane at the pane's `edge`.
    static void splitTab(LayoutController& controller, layout_model::TabKind kind, const QUuid& paneID,
                         layout_model::SplitEdge edge);
    // A new tab of `kind` to the right of the first pane.
    static void splitRight(LayoutController& controller, layout_model::TabKind kind);
    // A map tab on Paul's journey to Rome, not following the reader.
    static void atlasSetUp(LayoutController& controller);
    static std::optional<QUuid> firstPaneHolding(const LayoutController& controller,
                                                 QList<layout_model::TabKind> kinds);
    // The reader to John 8 at `verse`.
    static void navigate(LayoutController& controller, int verse);
};

}  // namespace desk
