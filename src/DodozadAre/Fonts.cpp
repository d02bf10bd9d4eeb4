#include "DodozadAre/Fonts.h"

#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace DodozadAre::Fonts {

QString defaultReadingFamily() { return QStringLiteral("Georgia"); }
QString garamondFamily() { return QStringLiteral("EB Garamond"); }
QString uiFamily() { return QStringLiteral("Spectral"); }
QString uiFallbackFamily() { return QStringLiteral("Source Sans 3"); }
QString readingFontKey() { return QStringLiteral("readingFont"); }

double qtPointSize(double designSize) { return designSize * 0.75; }

namespace {

bool haveFontDatabase() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Asking the font database whether a family exists is slow next to building a run of text, and a
// chapter asks hundreds of times; the answers only change when fonts are registered.
QHash<QString, bool>& availability() {
    static QHash<QString, bool> cache;
    return cache;
}

// Whether the database lists the family under its own name, with or without the foundry it names
// when several offer it ("Family [Foundry]"), and takes it for itself: hasFamily alone also answers
// true for a name fontconfig maps to a look-alike, which is a miss. Read from the list rather than
// from the family a probe font resolves to: the probe loaded a face at a size no text then used.
bool listedFamily(const QString& name) {
    for (const QString& family : QFontDatabase::families()) {
        const qsizetype foundry = family.indexOf(QLatin1String(" ["));
        if (family.compare(name, Qt::CaseInsensitive) == 0 ||
            (foundry > 0 && QStringView(family).first(foundry).compare(name, Qt::CaseInsensitive) == 0))
            // Asked last: it asks fontconfig, where the list is only read.
            return QFontDatabase::hasFamily(name);
    }
    return false;
}

bool familyMatches(const QString& name, bool italic) {
    const QString key = name + (italic ? QStringLiteral("\x01i") : QStringLiteral("\x01u"));
    auto& cache = availability();
    if (auto it = cache.constFind(key); it != cache.cend()) return *it;
    bool found = false;
    if (haveFontDatabase() && !name.isEmpty()) {
        found = italic ? familyMatches(name, false) : listedFamily(name);
        if (found && italic) {
            found = false;
            for (const QString& style : QFontDatabase::styles(name))
                if (QFontDatabase::italic(name, style)) found = true;
        }
    }
    cache.insert(key, found);
    return found;
}

QFont makeFont(const QString& name, bool italic, double size, QFont::Weight weight) {
    QFont font(name);
    font.setPointSizeF(qtPointSize(size));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont systemFont(bool italic, double size, QFont::Weight weight) {
    QFont font = haveFontDatabase() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont();
    font.setPointSizeF(qtPointSize(size));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

}  // namespace

int registerBundledFonts(const QString& resourceFolder) {
    if (!haveFontDatabase()) return 0;
    const QDir dir(resourceFolder + "/Fonts");
    int registered = 0;
    // Filtered here rather than by a name filter, which compiles a pattern at every launch.
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name))
        if (file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) &&
            QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0)
            ++registered;
    availability().clear();
    return registered;
}

int registerBundledFonts() { return registerBundledFonts(platform::Resources::folder()); }

std::optional<QFont> family(const QString& name, bool italic, double size, QFont::Weight weight) {
    if (!familyMatches(name, italic)) return std::nullopt;
    return makeFont(name, italic, size, weight);
}

QString readingFamily() {
    const QVariant value = platform::Settings::standard().value(readingFontKey());
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) return value.toString();
    return defaultReadingFamily();
}

QFont reading(bool italic, double size, QFont::Weight weight) {
    const QString chosen = readingFamily();
    if (auto font = family(chosen, italic, size, weight)) return *font;
    if (italic)
        if (auto font = family(chosen, false, size, weight)) return *font;
    if (auto font = family(garamondFamily(), italic, size, weight)) return *font;
    if (familyMatches(defaultReadingFamily(), false))
        return makeFont(defaultReadingFamily(), italic, size, weight);
    return systemFont(italic, size, weight);
}

QFont ui(double size, QFont::Weight weight) {
    if (auto font = family(uiFamily(), false, size, weight)) return *font;
    if (auto font = family(uiFallbackFamily(), false, size, weight)) return *font;
    return systemFont(false, size, weight);
}

std::optional<QString> hebrewFamily() {
    const QString name = QStringLiteral("Ezra SIL");
    if (familyMatches(name, false)) return name;
    return std::nullopt;
}

QFont withHebrew(QFont font) {
    const std::optional<QString> hebrew = hebrewFamily();
    if (!hebrew) return font;
    font.setFamilies({*hebrew});
    return font;
}

bool isHebrew(char32_t c) { return (c >= 0x0591 && c <= 0x05F4) || (c >= 0xFB1D && c <= 0xFB4F); }

bool containsHebrew(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (isHebrew(c)) return true;
    return false;
}

QFont readingSmallCaps(double size, QFont::Weight weight) {
    QFont font = reading(false, size, weight);
    font.setCapitalization(QFont::SmallCaps);
    return font;
}

}  // namespace DodozadAre::Fonts
