/*
 * Turns launch flags into a run and an output folder, formats text and window frames, and
 * rearranges the desk for the pictures. The functions are static and keep no state: what they
 * change lives in the LayoutController passed in. The desk moves build on one another, with
 * inlineReset relying on closeAllButReading and splitRight on splitTab. A caller that needs a
 * known starting layout should reset before it splits, because the splits add to whatever is open.
 */
#include "tools/probes/ShootScript.h"

#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "platform/AppPaths.h"

#include <charconv>
#include <cmath>

namespace desk {

using layout_model::SplitEdge;
using layout_model::TabKind;

std::optional<ShootScript::Run> ShootScript::runFor(const platform::LaunchFlags& flags) {
    if (flags.has(QLatin1String(socialFlag))) return Run::social;
    if (flags.has(QLatin1String(marketingFlag))) return Run::marketing;
    return std::nullopt;
}

std::optional<QString> ShootScript::outputFolder(const platform::LaunchFlags& flags) {
    const auto run = runFor(flags);
    if (!run) return std::nullopt;
    const QString temporary = platform::AppPaths::temporaryFolder();
    if (temporary.isEmpty()) return QString();
    return temporary + (*run == Run::social ? "/social-shots" : "/marketing-shots");
}

// For example, the elements a"b and c become ["a\"b", "c"]. Characters above 0x7f pass through
// unchanged.
QString ShootScript::listForm(const QStringList& elements) {
    QStringList quoted;
    for (const QString& element : elements) {
        QString text;
        text.reserve(element.size() + 2);
        text += u'"';
        for (const QChar c : element) {
            if (c == u'"' || c == u'\\') {
                text += u'\\';
                // The named escapes are tested before the general one, since line break, return
                // and tab also lie below 0x20 and would otherwise come out in the longer form.
                text += c;
            } else if (c == u'\n') {
                text += QStringLiteral("\\n");
            } else if (c == u'\r') {
                text += QStringLiteral("\\r");
            } else if (c == u'\t') {
                text += QStringLiteral("\\t");
            } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                text += c;
            }
        }
        text += u'"';
        quoted.append(text);
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

namespace {

// to_chars without a precision gives the shortest text that reads back to the same double, which
// fits easily in 64 characters. It writes no terminator, so the length is taken from the returned
// pointer.
QString shortestNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // 12 becomes "12.0", while 0.5 and exponent forms stay as they are. The test for 'n' keeps
    // "nan" and "inf" from getting a ".0".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString ShootScript::offsetText(double x, double y) { return shortestNumber(x) + u',' + shortestNumber(y); }

// The height is rounded before the 54 is added: 845.6 gives 846, and a frame 900 high.
QRect ShootScript::windowFrame(double contentHeight) {
    return QRect(60, 60, 1440, int(std::lround(contentHeight)) + 54);
}

// `kept` is shared across the panes, so a second scripture tab is closed even when it sits in
// another pane. A false result means that no scripture tab was there to keep.
bool ShootScript::closeAllButReading(LayoutController& controller) {
    bool kept = false;
    for (const layout_model::Pane& pane : controller.layout().panes()) {
        for (const layout_model::TabDescriptor& tab : pane.tabs) {
            if (!kept && tab.kind == layout_model::TabKind::scripture) {
                kept = true;
                continue;
            }
            controller.closeTab(tab.id);
        }
    }
    return kept;
}

void ShootScript::inlineReset(LayoutController& controller) {
    if (!closeAllButReading(controller)) controller.addTab(layout_model::TabKind::scripture);
}

// The lines are read as Latin-1, one character per byte, so they must stay plain ASCII; a
// multi-byte character would come out garbled.
QString ShootScript::sampleNote() {
    static const char* const lines[] = {
        "# The light of the world",
        "",
        "Jesus makes this claim at the **Feast of Tabernacles**, in the temple courts.",
        "Four great lamps lit them, and their light was said to carry across Jerusalem.",
        "",
        "> Then spake Jesus again unto them, saying, I am the light of the world:",
        "> he that followeth me shall not walk in darkness, but shall have the light",
        "> of life.",
        "",
        "He says it standing inside that borrowed light, and calls it his own.",
        "",
        "- The lamps burned in the Court of the Women, where this discourse happens.",
        "- Isaiah 9:2 stands behind the image, and the crowd would have heard it.",
        "- The chapter closes on the harder claim: *before Abraham was, I am*.",
        "",
        "#john #i-am #feast-of-tabernacles",
    };
    QStringList joined;
    for (const char* line : lines) joined.append(QString::fromLatin1(line));
    return joined.join(u'\n');
}

// An empty notes folder gives the bare file name, which avoids a path that starts with a slash.
QString ShootScript::sampleNotePath(const VaultKit::VaultModel& vault) {
    const QString folder = vault.notesFolder();
    const QString name = QString::fromLatin1(sampleNoteName);
    return folder.isEmpty() ? name : folder + u'/' + name;
}

void ShootScript::navigate(LayoutController& controller, int verse) {
    controller.navigator().navigate(sceneBook, sceneChapter, verse, true);
}

// The tab has to exist before it can be moved, so it is first added to the pane and then moved to
// that pane's edge. If no tab was added, the layout is left alone.
void ShootScript::splitTab(LayoutController& controller, TabKind kind, const QUuid& paneID, SplitEdge edge) {
    if (const auto tab = controller.addTab(kind, paneID)) controller.moveTab(*tab, paneID, edge);
}

void ShootScript::splitRight(LayoutController& controller, TabKind kind) {
    const QList<layout_model::Pane> panes = controller.layout().panes();
    if (panes.isEmpty()) return;
    splitTab(controller, kind, panes.first().id, SplitEdge::trailing);
}

// Pane order decides, not the order of `kinds`: the first pane with a tab of any listed kind is
// returned.
std::optional<QUuid> ShootScript::firstPaneHolding(const LayoutController& controller, QList<TabKind> kinds) {
    for (const layout_model::Pane& pane : controller.layout().panes())
        for (const layout_model::TabDescriptor& tab : pane.tabs)
            if (kinds.contains(tab.kind)) return pane.id;
    return std::nullopt;
}

void ShootScript::atlasSetUp(LayoutController& controller) {
    controller.addTab(TabKind::map);
    const auto active = controller.activePane();
    if (!active) return;
    // Searches from the end, so if the active pane already held a map tab, the one furthest back
    // is set up. The return after the three settings leaves any other map tabs untouched.
    for (auto tab = active->tabs.crbegin(); tab != active->tabs.crend(); ++tab) {
        if (tab->kind != TabKind::map) continue;
        controller.setTabState(tab->id, QStringLiteral("journey"), QStringLiteral("rome"));
        controller.setTabState(tab->id, QStringLiteral("follow"), QStringLiteral("0"));
        controller.setTabState(tab->id, QStringLiteral("viewport"), QStringLiteral("24,37,38"));
        return;
    }
}

// Three choices in falling order, each tried over the whole list before the next. Lowering the
// name lets "Light" match as well as "light".
std::optional<corpus::TopicTag> ShootScript::chooseTopicTag(const QList<corpus::TopicTag>& tags) {
    for (const corpus::TopicTag& tag : tags)
        if (tag.verseID == popoverVerseID && tag.name.toLower().contains(QStringLiteral("light"))) return tag;
    for (const corpus::TopicTag& tag : tags)
        if (tag.verseID == popoverVerseID) return tag;
    if (tags.isEmpty()) return std::nullopt;
    return tags.first();
}

}  // namespace desk
