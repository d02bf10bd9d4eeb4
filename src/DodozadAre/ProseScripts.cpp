/*
 * Walks a document block by block, sets a paragraph's layout direction from a count of its
 * letters, and merges the Hebrew face into its Hebrew runs inside one edit block.
 */
#include "DodozadAre/ProseScripts.h"

#include "DodozadAre/Fonts.h"

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace DodozadAre::ProseScripts {

Qt::LayoutDirection paragraphDirection(const QString& text) {
    qsizetype rightToLeft = 0, leftToRight = 0;
    // Counted in whole code points, so a letter stored as a surrogate pair counts once and with
    // its own direction.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
            case QChar::DirR:
            case QChar::DirAL:
                ++rightToLeft;
                break;
            case QChar::DirL:
                ++leftToRight;
                break;
            default:
                break;
        }
    }
    // A tie reads left to right, and so does text with no strong letters, such as digits or an
    // empty line.
    return rightToLeft > leftToRight ? Qt::RightToLeft : Qt::LeftToRight;
}

void fit(QTextDocument& document) {
    const std::optional<QString> hebrew = DodozadAre::Fonts::hebrewFamily();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextBlockFormat format = block.blockFormat();
        const Qt::LayoutDirection direction = paragraphDirection(text);
        // Setting a block format replaces it whole, so the new one starts from the block's own;
        // blocks already right are left alone.
        if (format.layoutDirection() != direction) {
            format.setLayoutDirection(direction);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        if (!hebrew) continue;
        // Each Hebrew run (letters with their marks, maqaf and inner spaces) in the Hebrew face.
        QTextCharFormat face;
        face.setFontFamilies(QStringList{*hebrew});
        qsizetype i = 0;
        while (i < text.size()) {
            if (!DodozadAre::Fonts::isHebrew(text[i].unicode())) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            // A space joins the run only when a Hebrew character follows it directly: words one
            // space apart make one run, words two spaces apart make two.
            while (end < text.size() && (DodozadAre::Fonts::isHebrew(text[end].unicode()) ||
                                         (text[end] == u' ' && end + 1 < text.size() &&
                                          DodozadAre::Fonts::isHebrew(text[end + 1].unicode()))))
                ++end;
            cursor.setPosition(block.position() + int(i));
            cursor.setPosition(block.position() + int(end), QTextCursor::KeepAnchor);
            // Merging changes the font families alone and keeps size, weight and other properties.
            // No characters are added, so `text` and its offsets stay valid.
            cursor.mergeCharFormat(face);
            i = end;
        }
    }
    cursor.endEditBlock();
}

}  // namespace DodozadAre::ProseScripts
