/*
 * Path and text helpers for the probes; lengths and cuts go by grapheme boundaries, so an accented
 * letter is never split.
 */
#include "tools/probes/ProbeText.h"

#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace desk {

QString ProbeText::temporaryCopyPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // "." and ".." would lead out of the folder rather than to a file in it.
    if (name.isEmpty() || name == u"." || name == u"..") return {};
    const QString folder = platform::AppPaths::temporaryFolder();
    if (folder.isEmpty()) return {};
    return folder + u'/' + name;
}

qsizetype ProbeText::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString ProbeText::firstCharacters(const QString& text, qsizetype n) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype at = 0;
    // For "e" plus a combining accent, then "bc", n = 2 stops at boundary 3 and keeps three UTF-16
    // units. A text with fewer than n characters comes back whole, and n = 0 gives an empty one.
    while (count < n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        at = next;
        ++count;
    }
    return text.left(at);
}

}  // namespace desk
