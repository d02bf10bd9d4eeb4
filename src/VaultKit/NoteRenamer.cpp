#include "VaultKit/NoteRenamer.h"

#include "VaultKit/ReferenceParser.h"

namespace VaultKit {
namespace {

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;  // ".hidden" has no extension
}

QString normalisedName(const QString& name) { return trimBlanks(name).toLower(); }

}  // namespace

const QRegularExpression& NoteRenamer::linkRegex() {
    static const QRegularExpression re = [] {
        QRegularExpression compiled(QStringLiteral(R"(\[\[([^\]\|#\n]+)((?:[#|][^\]\n]*)?)\]\])"));
        compiled.optimize();
        return compiled;
    }();
    return re;
}

QSet<QString> NoteRenamer::aliases(const QString& relPath, const QString& title) {
    const qsizetype slash = relPath.lastIndexOf(u'/');
    const QString folder = relPath.left(slash + 1);  // with its slash, empty at the top
    const QString fileName = withoutExtension(relPath.mid(slash + 1));
    return {title, fileName, folder + fileName};
}

NoteRenamer::Rewrite NoteRenamer::rewrite(const QString& text, const QSet<QString>& names,
                                          const QString& newTarget) {
    QSet<QString> wanted;
    for (const QString& name : names) wanted.insert(normalisedName(name));
    if (wanted.isEmpty()) return {text, 0};

    QString out;
    qsizetype copied = 0;
    int count = 0;
    auto it = linkRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!wanted.contains(normalisedName(m.captured(1)))) continue;
        out += QStringView(text).mid(copied, m.capturedStart(0) - copied);
        out += QStringLiteral("[[") + newTarget + m.captured(2) + QStringLiteral("]]");
        copied = m.capturedEnd(0);
        ++count;
    }
    if (count == 0) return {text, 0};
    out += QStringView(text).mid(copied);
    return {out, count};
}

}  // namespace VaultKit
