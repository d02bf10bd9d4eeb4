/*
 * Turns inline Markdown into a flat list of styled runs. parse() starts Reader::read() on the
 * whole text; read() walks a range, gathers ordinary characters, and calls itself on the inside of
 * an emphasis or a link label with the style or destination added. The find helpers only look
 * ahead for a closing position and change nothing. Runs come out in text order, and a false from a
 * nested read() passes up to parse(), which then drops what was gathered.
 */
#include "VaultKit/InlineMarkdown.h"

namespace VaultKit {
namespace {

bool isAsciiPunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') ||
           (u >= '{' && u <= '~');
}

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

class Reader {
public:
    explicit Reader(QStringView text) : s_(text) {}

    // Reads from begin up to but not including end; intents and link are what the enclosing levels
    // passed down. Depth starts at 0, so 32 levels of nesting pass and the 33rd fails, which also
    // bounds the recursion.
    bool read(qsizetype begin, qsizetype end, unsigned intents, const QString& link, int depth) {
        if (depth > InlineMarkdown::maxDepth) return false;
        QString plain;
        // Has to run before a styled piece is appended or read, or the plain text ahead of it
        // would land after it.
        auto flush = [&] {
            if (!plain.isEmpty()) append(plain, intents, link);
            plain.clear();
        };
        qsizetype i = begin;
        while (i < end) {
            const QChar c = s_[i];
            if (c == u'\\' && i + 1 < end && isAsciiPunctuation(s_[i + 1])) {
                plain += s_[i + 1];
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype n = runLength(i, end, u'`');
                const qsizetype close = findBacktickRun(i + n, end, n);
                if (close < 0) return false;
                flush();
                append(s_.sliced(i + n, close - i - n).toString(), intents | InlineRun::code, link);
                i = close + n;
                continue;
            }
            if (c == u'[') {
                const qsizetype closeBracket = findCloseBracket(i + 1, end);
                if (closeBracket >= 0 && closeBracket + 1 < end && s_[closeBracket + 1] == u'(') {
                    // The first ")" ends the destination, with no regard to escapes or inner
                    // parentheses.
                    const qsizetype closeParen =
                        s_.sliced(closeBracket + 2, end - closeBracket - 2).indexOf(u')');
                    if (closeParen < 0) return false;
                    const qsizetype destEnd = closeBracket + 2 + closeParen;
                    flush();
                    const QString dest = s_.sliced(closeBracket + 2, destEnd - closeBracket - 2).toString();
                    // A link inside the label replaces this destination for its own text.
                    if (!read(i + 1, closeBracket, intents, dest, depth + 1)) return false;
                    i = destEnd + 1;
                    continue;
                }
                // Only the bracket becomes text; the rest is scanned next, so the "a" of "[*a*]"
                // is still emphasis.
                plain += c;
                ++i;
                continue;
            }
            if (c == u'*' || c == u'_') {
                const qsizetype n = runLength(i, end, c);
                const qsizetype width = n >= 2 ? 2 : 1;
                const qsizetype close = findCloser(i, end, c, width);
                if (close >= 0) {
                    flush();
                    const unsigned style = width == 2 ? InlineRun::strong : InlineRun::emphasis;
                    if (!read(i + width, close, intents | style, link, depth + 1)) return false;
                    i = close + width;
                    continue;
                }
                // The whole run goes in at once, so its later characters are not tried as openers.
                plain += s_.sliced(i, n);
                i += n;
                continue;
            }
            plain += c;
            ++i;
        }
        flush();
        return true;
    }

    QList<InlineRun> runs;

private:
    void append(const QString& text, unsigned intents, const QString& link) {
        if (text.isEmpty()) return;
        // Neighbours with equal style and destination merge: "[a](x)[b](x)" yields one run "ab".
        if (!runs.isEmpty() && runs.last().intents == intents && runs.last().link == link) {
            runs.last().text += text;
            return;
        }
        runs.append(InlineRun{text, link, intents});
    }

    qsizetype runLength(qsizetype i, qsizetype end, QChar c) const {
        qsizetype n = 0;
        while (i + n < end && s_[i + n] == c) ++n;
        return n;
    }

    qsizetype findBacktickRun(qsizetype from, qsizetype end, qsizetype n) const {
        qsizetype i = from;
        while (i < end) {
            if (s_[i] != u'`') {
                ++i;
                continue;
            }
            const qsizetype m = runLength(i, end, u'`');
            // Only a run of the same length closes: in "``a`b``" the single backtick is skipped
            // and the content is "a`b".
            if (m == n) return i;
            i += m;
        }
        return -1;
    }

    // The "]" that closes a "[" (nested brackets counted, escapes and code spans skipped).
    qsizetype findCloseBracket(qsizetype from, qsizetype end) const {
        int depth = 0;
        for (qsizetype i = from; i < end; ++i) {
            const QChar c = s_[i];
            if (c == u'\\' && i + 1 < end) {
                ++i;
            } else if (c == u'`') {
                const qsizetype n = runLength(i, end, u'`');
                const qsizetype close = findBacktickRun(i + n, end, n);
                if (close < 0) return -1;
                i = close + n - 1;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']') {
                if (depth == 0) return i;
                --depth;
            }
        }
        return -1;
    }

    // A delimiter opens when followed by a non-space and closes when preceded by one; "_" also
    // needs no letter outside it, so snake_case words stay text.
    qsizetype findCloser(qsizetype open, qsizetype end, QChar c, qsizetype width) const {
        const qsizetype inner = open + width;
        if (inner >= end || s_[inner].isSpace()) return -1;
        if (c == u'_' && open > 0 && isWordChar(s_[open - 1])) return -1;
        // Starting one past inner demands at least one character of content, so "****" stays text.
        for (qsizetype i = inner + 1; i < end; ++i) {
            const QChar d = s_[i];
            if (d == u'\\') {
                ++i;
                continue;
            }
            if (d == u'`') {
                const qsizetype n = runLength(i, end, u'`');
                const qsizetype close = findBacktickRun(i + n, end, n);
                if (close < 0) return -1;
                i = close + n - 1;
                continue;
            }
            if (d != c) continue;
            const qsizetype n = runLength(i, end, c);
            // A single delimiter needs a run of exactly one, so in "*a **b** c*" the search passes
            // both double runs and closes at the last star, leaving "b" to be read as strong
            // inside the emphasis.
            const bool fits = width == 2 ? n >= 2 : n == 1;
            const bool afterText = !s_[i - 1].isSpace();
            const bool wordAfter = c == u'_' && i + width < end && isWordChar(s_[i + width]);
            if (fits && afterText && !wordAfter) return i;
            i += n - 1;  // a longer or shorter run is nested emphasis or text
        }
        return -1;
    }

    // A view of the caller's text, used only while parse() runs; the runs hold their own copies.
    QStringView s_;
};

}  // namespace

// Empty text gives an empty list, not nullopt.
std::optional<QList<InlineRun>> InlineMarkdown::parse(QStringView text) {
    Reader reader(text);
    if (!reader.read(0, text.size(), 0, QString(), 0)) return std::nullopt;
    return reader.runs;
}

QString InlineMarkdown::plainText(const QList<InlineRun>& runs) {
    QString out;
    for (const InlineRun& run : runs) out += run.text;
    return out;
}

}  // namespace VaultKit
