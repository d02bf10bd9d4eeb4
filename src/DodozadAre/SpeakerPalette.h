#pragma once
#include "DodozadAre/Tokens.h"
#include "dialogue_format/Chapter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace DodozadAre {

// The rail colour of each speaker of one chapter. The divine speakers get their reserved colours,
// everyone else one of the six rotating colours, and a speaker keeps one colour across every scene
// of the chapter. Built once per chapter build, from the chapter alone.
class SpeakerPalette {
public:
    explicit SpeakerPalette(const dialogue_format::Chapter& chapter);

    // The colour of a speaker (exact name) in a scene; a scene out of range answers from scene 0.
    // Gray for a name the scene does not hold, and for a palette without scenes.
    DynamicColor color(const QString& speaker, std::int64_t scene) const;

    // Display names that stand for a reserved speaker even when the chapter does not mark them:
    // "The LORD God", "The LORD" → "lord_god"; "Jesus", "Jesus Christ" → "christ".
    static const QHash<QString, QString>& aliases();

    // Colours for names in order: reserved names first take their reserved colour; the rest walk
    // the rotation, skipping colours already used (only reserved ones can be), so the seventh
    // ordinary speaker gets the first rotating colour again.
    static QHash<QString, DynamicColor> assignColors(const QStringList& names,
                                                     const QHash<QString, QString>& alias);

    // One dictionary per scene, in scene order, holding exactly that scene's names.
    const QList<QHash<QString, DynamicColor>>& byScene() const { return byScene_; }

private:
    QList<QHash<QString, DynamicColor>> byScene_;
};

}  // namespace DodozadAre
