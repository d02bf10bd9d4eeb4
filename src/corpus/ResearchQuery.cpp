#include "corpus/ResearchQuery.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

// The word-form table is compiled into this (static) library beside the lexicon's rule text.
static void registerWordFormsResource() { Q_INIT_RESOURCE(research_lexicon); }

namespace corpus::ResearchQuery {
namespace {

bool isQuote(char32_t c) { return c == U'"' || c == U'\u201C' || c == U'\u201D'; }

// Letters and numbers in the full Unicode sense (code points, so letters beyond the BMP count too).
bool isWordCharacter(char32_t c) { return QChar::isLetterOrNumber(c); }

QString trimSpacesAndTabs(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.mid(begin, end - begin);
}

const QHash<QString, QStringList>& variantMap() {
    static const QHash<QString, QStringList> map = [] {
        static const char* const pairs[][2] = {
            {"melchizedek", "melchisedec"},
            {"elijah", "elias"},
            {"elisha", "eliseus"},
            {"isaiah", "esaias"},
            {"jeremiah", "jeremias"},
            {"jeremiah", "jeremy"},
            {"jonah", "jonas"},
            {"noah", "noe"},
            {"hosea", "osee"},
            {"hezekiah", "ezekias"},
            {"uzziah", "ozias"},
            {"korah", "core"},
            {"balak", "balac"},
            {"boaz", "booz"},
            {"gideon", "gedeon"},
            {"rahab", "rachab"},
            {"zechariah", "zacharias"},
            {"judah", "juda"},
            {"jehoshaphat", "josaphat"},
            {"manasseh", "manasses"},
            {"josiah", "josias"},
            {"rehoboam", "roboam"},
            {"ahaz", "achaz"},
            {"sinai", "sina"},
            {"canaan", "chanaan"},
            {"tyre", "tyrus"},
            {"sidon", "zidon"},
        };
        QHash<QString, QStringList> m;
        for (const auto& p : pairs) {
            m[p[0]].append(p[1]);
            m[p[1]].append(p[0]);
        }
        return m;
    }();
    return map;
}

// Word -> its other forms. A line of the table names the word a reader types and then the forms the
// KJV uses for it; an irregular form also leads back to the word, so "wept" finds "weep".
const QHash<QString, QStringList>& wordFormMap() {
    static const QHash<QString, QStringList> map = [] {
        registerWordFormsResource();
        QHash<QString, QStringList> m;
        QFile file(QStringLiteral(":/corpus/research-word-forms.txt"));
        if (!file.open(QIODevice::ReadOnly)) return m;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line.startsWith('#')) continue;
            const QStringList group = line.split(' ', Qt::SkipEmptyParts);
            if (group.size() < 2) continue;
            // One insertion at a time: a reference into the hash would not survive the next one.
            const QString& word = group.first();
            for (const QString& form : group.mid(1)) {
                if (!m[word].contains(form)) m[word].append(form);
                // A regular form leads nowhere back: a reader who types "given" or "caring" means
                // that form, and "give*" or "care*" would only add the many verses of the stem.
                if (!form.startsWith(word.left(3)) && !m[form].contains(word)) m[form].append(word);
            }
        }
        return m;
    }();
    return map;
}

// Characters counted as the reader sees them: one per code point.
qsizetype characterCount(const QString& s) { return s.toUcs4().size(); }

}  // namespace

QString searched(const QString& question) {
    if (question.size() <= longestQuestion) return question;
    qsizetype end = longestQuestion;
    if (question[end - 1].isHighSurrogate()) --end;
    return question.left(end);
}

bool isCut(const QString& question) { return question.size() > longestQuestion; }

const QSet<QString>& stopWords() {
    static const QSet<QString> words = [] {
        const QString list =
            "how do i deal with what does it mean to be the a of and is for when my me in on that this "
            "should are or if any not no bible say about verses passages know teaching biblical whats why "
            "did who was were where which has have had can will would could from into unto they them their "
            "his her him she he its you your we our us an at by as so than then there these those been "
            "being am shall thou thee thy ye hath it";
        QSet<QString> set;
        for (const QString& w : list.split(QRegularExpression("[ \n]"), Qt::SkipEmptyParts)) set.insert(w);
        return set;
    }();
    return words;
}

QStringList phrases(const QString& whole) {
    const QString question = searched(whole);
    QStringList out;
    bool inside = false;
    QString buffer;
    for (char32_t c : question.toUcs4()) {
        if (isQuote(c)) {
            if (inside) {
                const QString phrase = trimSpacesAndTabs(buffer);
                if (!phrase.isEmpty()) out.append(phrase);
                buffer.clear();
            }
            inside = !inside;
        } else if (inside) {
            buffer.append(QString::fromUcs4(&c, 1));
        }
    }
    return out;
}

QStringList keywords(const QString& whole) {
    const QString question = searched(whole);
    QString text = question;
    // A phrase repeated many times is replaced once: each replacement walks the whole text.
    QSet<QString> replaced;
    for (const QString& phrase : phrases(question)) {
        if (replaced.contains(phrase)) continue;
        replaced.insert(phrase);
        text.replace(phrase, " ", Qt::CaseSensitive);
    }
    text = text.toLower();

    QStringList out;
    QSet<QString> seen;
    const auto& stops = stopWords();
    QString run;
    auto finish = [&] {
        if (characterCount(run) >= 3 && !stops.contains(run) && !seen.contains(run)) {
            seen.insert(run);
            out.append(run);
        }
        run.clear();
    };
    for (char32_t c : text.toUcs4()) {
        if (isWordCharacter(c))
            run.append(QString::fromUcs4(&c, 1));
        else
            finish();
    }
    finish();
    return out;
}

QStringList variants(const QString& word) { return variantMap().value(word); }

QStringList wordForms(const QString& word) { return wordFormMap().value(word); }

QStringList stems(const QString& word) {
    // Endings in the order tried; each gives the stem with `replacement` in place of the ending.
    static const struct {
        const char* ending;
        const char* replacement;
    } endings[] = {{"ied", "y"}, {"ies", "y"}, {"ing", ""}, {"ed", ""}, {"es", ""}, {"s", ""}, {"ly", ""}};
    QStringList out;
    for (const auto& e : endings) {
        const QString ending = QString::fromLatin1(e.ending);
        if (!word.endsWith(ending)) continue;
        const QString stem = word.left(word.size() - ending.size()) + QString::fromLatin1(e.replacement);
        if (characterCount(stem) >= 4 && !out.contains(stem)) out.append(stem);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

QString term(const QString& form) { return characterCount(form) >= 4 ? form + "*" : form; }

QStringList searchForms(const QString& keyword) {
    QStringList forms{keyword};
    forms.append(variants(keyword));
    const bool prefixed = characterCount(keyword) >= 4;
    for (const QString& form : wordForms(keyword)) {
        if (forms.contains(form) || (prefixed && form.startsWith(keyword))) continue;
        forms.append(form);
    }
    return forms;
}

QStringList words(const QString& question) {
    // Walked by UTF-16 unit, a surrogate pair taken whole: called for every text a search ranks.
    const QString lower = question.toLower();
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < lower.size();) {
        const qsizetype at = i;
        char32_t c = lower[i].unicode();
        if (lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower[i], lower[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        if (isWordCharacter(c)) {
            if (start < 0) start = at;
        } else if (start >= 0) {
            out.append(lower.mid(start, at - start));
            start = -1;
        }
    }
    if (start >= 0) out.append(lower.mid(start));
    return out;
}

std::optional<QString> ftsMatch(const QString& question) {
    // A NUL inside a phrase would cut the expression short in SQLite and leave the string open.
    QString text = searched(question);
    text.remove(QChar(0));
    QStringList terms;
    for (QString phrase : phrases(text)) terms.append("\"" + phrase.replace("\"", "\"\"") + "\"");
    for (const QString& keyword : keywords(text))
        for (const QString& form : searchForms(keyword)) terms.append(term(form));
    if (terms.isEmpty()) return std::nullopt;
    return terms.join(" OR ");
}

}  // namespace corpus::ResearchQuery
