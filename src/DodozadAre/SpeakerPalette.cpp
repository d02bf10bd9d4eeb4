/*
 * Assigns the chapter's speakers their colours once, over all scenes together, then cuts the
 * result into one map per scene for lookup. Names are ordered by first appearance in the scenes,
 * followed by speakers no scene mentions; that order decides who gets which rotating colour. Names
 * without a colour resolve to gray.
 */
#include "DodozadAre/SpeakerPalette.h"

#include <QSet>

namespace DodozadAre {

using dialogue_format::Speaker;

const QHash<QString, QString>& SpeakerPalette::aliases() {
    static const QHash<QString, QString> value = {
        {"The LORD God", "lord_god"},
        {"The LORD", "lord_god"},
        {"Jesus", "christ"},
        {"Jesus Christ", "christ"},
    };
    return value;
}

SpeakerPalette::SpeakerPalette(const dialogue_format::Chapter& chapter) {
    QHash<QString, QString> alias = aliases();
    // Inserting replaces an entry of the same name, so the chapter's own mark wins over the
    // built-in alias.
    for (const Speaker& speaker : chapter.speakers)
        if (speaker.reserved) alias.insert(speaker.name, dialogue_format::rawValue(*speaker.reserved));

    QList<QStringList> scenes = chapter.scenes;
    // A chapter without scenes is treated as one scene holding every speaker, so scene 0 exists
    // even then.
    if (scenes.isEmpty()) {
        QStringList everyone;
        for (const Speaker& speaker : chapter.speakers) everyone.append(speaker.name);
        scenes.append(everyone);
    }

    QStringList order;
    QSet<QString> seen;
    auto add = [&](const QString& name) {
        if (seen.contains(name)) return;
        seen.insert(name);
        order.append(name);
    };
    for (const QStringList& scene : scenes)
        for (const QString& name : scene) add(name);
    for (const Speaker& speaker : chapter.speakers) add(speaker.name);

    const QHash<QString, DynamicColor> colors = assignColors(order, alias);
    // A name in several scenes takes its colour from the same chapter-wide table, which keeps it
    // constant.
    for (const QStringList& scene : scenes) {
        QHash<QString, DynamicColor> map;
        for (const QString& name : scene) map.insert(name, colors.value(name, Tokens::standardGray()));
        byScene_.append(map);
    }
}

QHash<QString, DynamicColor> SpeakerPalette::assignColors(const QStringList& names,
                                                          const QHash<QString, QString>& alias) {
    QHash<QString, DynamicColor> colors;
    QSet<DynamicColor> used;
    const auto& reserved = Tokens::reservedSpeakers();
    // Reserved colours are settled in a pass of their own, so an ordinary speaker named earlier
    // can't take one of them. An alias whose key has no reserved colour falls through to the
    // rotation.
    for (const QString& name : names) {
        const auto key = alias.constFind(name);
        if (key == alias.cend()) continue;
        const auto color = reserved.constFind(*key);
        if (color == reserved.cend()) continue;
        colors.insert(name, *color);
        used.insert(*color);
    }

    const auto& rotation = Tokens::speakerRotation();
    const qsizetype count = rotation.size();
    // The cursor carries on from speaker to speaker. If the second rotating colour is already
    // reserved, three ordinary speakers get the first, third and fourth.
    qsizetype cursor = 0;
    for (const QString& name : names) {
        if (colors.contains(name)) continue;
        bool assigned = false;
        for (int look = 0; look < count; ++look) {
            const DynamicColor& candidate = rotation[cursor % count];
            cursor = (cursor + 1) % count;
            // Only reserved colours enter the used set, so ordinary speakers may share a colour
            // once the rotation comes round.
            if (!used.contains(candidate)) {
                colors.insert(name, candidate);
                assigned = true;
                break;
            }
        }
        if (!assigned) {
            // Every rotating colour is taken: the cursor is back where the search began.
            colors.insert(name, rotation[cursor]);
            cursor = (cursor + 1) % count;
        }
    }
    return colors;
}

DynamicColor SpeakerPalette::color(const QString& speaker, std::int64_t scene) const {
    if (byScene_.isEmpty()) return Tokens::standardGray();
    // A negative or too large scene index falls back to the first scene, which the check above
    // guarantees exists.
    const auto& map = scene >= 0 && scene < byScene_.size() ? byScene_[scene] : byScene_.first();
    return map.value(speaker, Tokens::standardGray());
}

}  // namespace DodozadAre
