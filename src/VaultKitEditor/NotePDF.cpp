#include "VaultKitEditor/NotePDF.h"

#include "VaultKit/LargeNote.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "platform/SaveFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace VaultKit {

namespace {

// Work on the whole note is done this many lines at a time, with a look at the cancel flag between
// two slices: a quit waits for one slice, not for the whole note.
constexpr int linesPerSlice = 256;

// The last line of the slice that begins with `first`.
QTextBlock sliceEnd(QTextBlock first) {
    for (int n = 1; n < linesPerSlice && first.next().isValid(); ++n) first = first.next();
    return first;
}

// A PDF maps a joined glyph ("fi") to no letters in its text layer, so copying or searching the
// exported note would miss "first". Latin text needs no shaping to be set correctly, and unshaped
// it joins no letters: each letter keeps its own glyph.
void keepLettersApart(QTextDocument& document, const std::function<void()>& checkCancel) {
    QTextCharFormat unshaped;
    unshaped.setFontStyleStrategy(QFont::PreferNoShaping);
    for (QTextBlock first = document.begin(); first.isValid();) {
        checkCancel();
        const QTextBlock last = sliceEnd(first);
        QTextCursor slice(&document);
        slice.setPosition(first.position());
        slice.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        slice.mergeCharFormat(unshaped);
        // The highlighter's styles sit on the lines' layouts, over the document's own formats.
        for (QTextBlock block = first;; block = block.next()) {
            QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
            for (QTextLayout::FormatRange& range : ranges)
                range.format.setFontStyleStrategy(QFont::PreferNoShaping);
            block.layout()->setFormats(ranges);
            if (block == last) break;
        }
        first = last.next();
    }
}

// Lays the document out slice by slice (it lays out lazily, as far as it is asked), so that the
// page count that follows finds the work done.
void layOut(QTextDocument& document, const std::function<void()>& checkCancel) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock first = document.begin(); first.isValid();) {
        checkCancel();
        const QTextBlock last = sliceEnd(first);
        layout->blockBoundingRect(last);
        first = last.next();
    }
}

QFont unjoined(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont marginFont() {
    QFont f(QStringLiteral("EB Garamond"));
    f.setPointSizeF(NotePDF::marginFontSize);
    if (QFontInfo(f).family() == f.family()) return f;
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPointSizeF(NotePDF::marginFontSize);
    return system;
}

// Draws `text` so that its line box ends at `bottom` (the box's lower edge, like a string drawn at
// a point in coordinates that grow upward).
void drawEndingAt(QPainter& painter, double x, double bottom, const QString& text) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(x, bottom - metrics.descent()), text);
}

}  // namespace

QPageSize NotePDF::paper() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        const QPageSize size = printer.defaultPageSize();
        if (size.isValid()) return size;
    }
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

QByteArray NotePDF::render(const QString& markdown, const QString& title,
                           const std::optional<QString>& fontFamily, double fontSize, const QPageSize& paper,
                           const std::atomic<bool>* cancel, const Progress& progress) {
    // Laying out a note beyond this takes minutes and gigabytes: refused before any work.
    if (LargeNote::isTooLargeToExport(markdown)) throw Failure(LargeNote::exportRefusal().toStdString());
    const std::function<void()> checkCancel = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed)) throw Cancelled();
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one device unit per point: the page geometry is in points
    writer.setPageSize(paper);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tovramere Study"));

    const QSizeF page = paper.size(QPageSize::Point);
    const double width = page.width() - leftMargin - rightMargin;
    const double height = page.height() - topMargin - bottomMargin;
    if (width <= 0 || height <= 0) throw Failure("the print operation failed");

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setDocumentMargin(0);
    document.setPlainText(markdown);
    checkCancel();
    const MarkdownHighlighter highlighter(ReferenceParser(), fontSize, fontFamily, 1.0);
    document.setDefaultFont(highlighter.baseFont());
    checkCancel();
    highlighter.highlight(document, std::nullopt, EditorPalette::light(),
                          MarkdownHighlighter::Shapes::ownStep, cancel);
    keepLettersApart(document, checkCancel);
    // The layout cuts the text into pages itself, moving a line that would straddle a page edge
    // onto the next page.
    document.setPageSize(QSizeF(width, height));
    layOut(document, checkCancel);
    const int pages = std::max(1, document.pageCount());
    checkCancel();

    QPainter painter;
    if (!painter.begin(&writer)) throw Failure("the print operation failed");
    const QFont numberFont = unjoined(marginFont());
    for (int index = 0; index < pages; ++index) {
        checkCancel();
        if (index > 0 && !writer.newPage()) throw Failure("the print operation failed");
        painter.save();
        painter.translate(leftMargin, topMargin - index * height);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines lie wholly on one page; a clip one point inside the page keeps the lines either
        // side of it (and their invisible text) out of this page.
        const QRectF area(0, index * height, width, height);
        context.clip = area.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(area);
        MarkdownHighlighter::paintCallouts(painter, document, context.clip, EditorPalette::light());
        document.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(numberFont);
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.45f));
        if (!title.isEmpty()) drawEndingAt(painter, leftMargin, titleFromTop, title);
        const QString number = QString::number(index + 1);
        const double numberWidth = QFontMetricsF(numberFont, &writer).horizontalAdvance(number);
        drawEndingAt(painter, (page.width() - numberWidth) * 0.5, page.height() - numberFromBottom, number);
        if (progress) progress(index + 1, pages);
    }
    if (!painter.end()) throw Failure("the print operation failed");
    buffer.close();
    if (bytes.isEmpty()) throw Failure("the print operation failed");
    return bytes;
}

void NotePDF::exportPDF(const QString& markdown, const QString& title, const QString& destination,
                        const std::optional<QString>& fontFamily, double fontSize) {
    const QByteArray bytes = render(markdown, title, fontFamily, fontSize, paper());
    try {
        platform::SaveFile::write(destination, bytes);
    } catch (const platform::FileWriteError&) {
        throw Failure("the print operation failed");
    }
}

QString NotePDF::defaultFileName(const QString& notePath) {
    QString path = notePath;
    while (path.endsWith(u'/')) path.chop(1);
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    if (name.isEmpty()) name = QStringLiteral("Note");
    return name + QStringLiteral(".pdf");
}

}  // namespace VaultKit
