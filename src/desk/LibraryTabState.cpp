/*
 * Translates a library tab's state between the descriptor's string map and typed fields. Encoding
 * decodes the map it writes over first, so that each field is compared with what that map already
 * means.
 */
#include "desk/LibraryTabState.h"

#include "VaultKit/LinkURL.h"
#include "desk/TabStateEdit.h"

namespace desk {

LibraryTabState LibraryTabState::decode(const QMap<QString, QString>& state) {
    LibraryTabState out;
    // Looked up with constFind so that a work stored as empty stays apart from one never stored.
    if (const auto work = state.constFind(QString::fromLatin1(workKey)); work != state.cend())
        out.work = *work;
    out.section = VaultKit::readSignedDecimal(state.value(QString::fromLatin1(sectionKey)));
    // A missing key reads as shown.
    out.showsContents = state.value(QString::fromLatin1(tocKey)) != QLatin1String("0");
    return out;
}

QMap<QString, QString> LibraryTabState::encode(QMap<QString, QString> over) const {
    const LibraryTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(workKey), work, stored.work, work.value_or(QString()));
    TabStateEdit::put(over, QString::fromLatin1(sectionKey), section, stored.section,
                      section ? QString::number(*section) : QString());
    TabStateEdit::put(over, QString::fromLatin1(tocKey), showsContents, stored.showsContents,
                      showsContents ? QString() : QStringLiteral("0"));
    return over;
}

}  // namespace desk
