/*
 * Lays out the popover body from top to bottom in the constructor: header, optional identification
 * line, links, divider, verse count and verse list. The build helpers create the larger parts with
 * this widget as parent or ancestor, and the constructor puts them into its layout. The static
 * functions work out the identification text without needing a widget. Each click handler copies
 * the one callback it needs, so the Actions object need not outlive construction.
 */
#include "app/atlas/PlacePopoverContent.h"

#include "DodozadAre/AtlasData.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/UIFont.h"
#include "desk/VerseCountText.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// A flat, borderless button stands in for a text link, so it keeps button focus and the clicked
// signal. The object name lets a widget be looked up by its role.
QPushButton* link(const QString& text, const QFont& font, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    button->setStyleSheet(
        "QPushButton { border: none; padding: 0; text-align: left; color: palette(link); }");
    return button;
}

// Edits a copy of the widget's palette and sets it back. Labels draw their text with WindowText,
// so this colours them without a style sheet.
void tint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

std::optional<int> PlacePopoverContent::confidencePercent(double confidence) {
    // Written as a negated less-than so that NaN also ends here and never reaches the integer cast
    // below.
    if (!(confidence < 0.999)) return std::nullopt;
    // Truncated, not rounded: 0.996 gives 99, so an uncertain place never reads as 100%.
    return int(std::trunc(confidence * 100));
}

// A modern name equal to the place's own name adds nothing, so it yields the empty text on which
// the constructor leaves the line out.
QString PlacePopoverContent::identification(const corpus::GeoPlace& place) {
    if (place.modernName.isEmpty() || place.modernName == place.name) return {};
    QString text = "identified with " + place.modernName;
    if (const auto percent = confidencePercent(place.confidence))
        text += " · " + QString::number(*percent) + "% confidence";
    return text;
}

PlacePopoverContent::PlacePopoverContent(const corpus::GeoPlace& place, const QList<std::int64_t>& verses,
                                         const QList<Article>& articles, Actions actions, double factor,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName("placePopoverContent");
    setFixedWidth(contentWidth);
    const QPalette palette = QApplication::palette();
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    const QColor accent = DodozadAre::Tokens::accent().resolve(DodozadAre::Tokens::appearanceOf(palette));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    // The header layout comes back without a parent, and adding it here hands it to this widget's
    // layout.
    layout->addLayout(buildHeader(place, factor, secondary));

    const QString identified = identification(place);
    if (!identified.isEmpty()) {
        auto* line = new QLabel(identified, this);
        line->setObjectName("identification");
        line->setWordWrap(true);
        line->setFont(uiFont(10.5 * factor));
        tint(line, secondary);
        layout->addWidget(line);
    }
    layout->addWidget(buildLinks(articles, actions, factor));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // Counts all verses, not just the listed ones: with 75 verses it counts 75 above 60 rows and a
    // closing line for the other 15.
    auto* count = new QLabel(desk::verseCountText(verses.size()), this);
    count->setObjectName("verseCount");
    count->setFont(uiFont(10 * factor, QFont::DemiBold));
    tint(count, accent);
    layout->addWidget(count);
    layout->addWidget(buildVerseList(verses, actions, factor, secondary));
}

// The place's name and kind.
QHBoxLayout* PlacePopoverContent::buildHeader(const corpus::GeoPlace& place, double factor,
                                              const QColor& secondary) {
    auto* header = new QHBoxLayout;
    // An uncertain identification says so in its title, as its hollow marker does on the map.
    const QString name =
        place.confidence < DodozadAre::AtlasPlace::uncertainBelow ? place.name + "?" : place.name;
    auto* title = new QLabel(place.article.isEmpty() ? name : place.article + " " + name, this);
    title->setObjectName("title");
    title->setFont(DodozadAre::Fonts::readingFont(false, 17, QFont::DemiBold));
    title->setWordWrap(true);
    header->addWidget(title, 1, Qt::AlignBaseline);
    auto* kind = new QLabel(place.kind.toUpper(), this);
    kind->setObjectName("kind");
    QFont kindFont = uiFont(9 * factor, QFont::DemiBold);
    kindFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    kind->setFont(kindFont);
    tint(kind, secondary);
    header->addWidget(kind, 0, Qt::AlignBaseline);
    return header;
}

// The links wrap when the dictionaries' short names do not fit on one line.
QWidget* PlacePopoverContent::buildLinks(const QList<Article>& articles, const Actions& actions,
                                         double factor) {
    auto* actionsHost = new QWidget(this);
    auto* actionsRow = new FlowLayout(10, actionsHost);
    QPushButton* note = link("Study Note", uiFont(10.5 * factor, QFont::Medium), "studyNote", this);
    // The callback is copied into the handler and tested there, because calling an empty
    // std::function throws.
    connect(note, &QPushButton::clicked, this, [open = actions.onStudyNote] {
        if (open) open();
    });
    actionsRow->addWidget(note);
    for (const Article& article : articles) {
        QPushButton* button =
            link(article.shortName, uiFont(10.5 * factor), "article." + article.source, this);
        // The article is captured by value, since the list belongs to the caller and a click comes
        // long after construction.
        connect(button, &QPushButton::clicked, this, [open = actions.onOpenArticle, article] {
            if (open) open(article.source, article.slug);
        });
        actionsRow->addWidget(button);
    }
    return actionsHost;
}

QScrollArea* PlacePopoverContent::buildVerseList(const QList<std::int64_t>& verses, const Actions& actions,
                                                 double factor, const QColor& secondary) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("verseList");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    const QFont linkFont = uiFont(11 * factor);
    for (qsizetype i = 0; i < std::min<qsizetype>(verses.size(), maxVerseRows); ++i) {
        const std::int64_t id = verses[i];
        // Without a label callback the row shows the bare verse id.
        QPushButton* row =
            link(actions.label ? actions.label(id) : QString::number(id), linkFont, "verse", list);
        connect(row, &QPushButton::clicked, this, [open = actions.onOpenVerse, id] {
            if (open) open(id);
        });
        rows->addWidget(row);
    }
    // Exactly 60 verses get no closing line; 61 give "…and 1 more".
    if (verses.size() > maxVerseRows) {
        auto* more = new QLabel("…and " + QString::number(verses.size() - maxVerseRows) + " more", list);
        more->setObjectName("more");
        more->setFont(uiFont(10 * factor));
        QColor tertiary = secondary;
        tertiary.setAlphaF(0.6);
        tint(more, tertiary);
        rows->addWidget(more);
    }
    // Takes up spare height so that a short list stays at the top instead of spreading out.
    rows->addStretch();
    scroll->setWidget(list);
    // Measured only after the rows are in, because the height comes from their size hint. A short
    // list gets just the height it needs; a longer one stops at 190 and scrolls.
    scroll->setFixedHeight(std::min(listMaximumHeight, list->sizeHint().height()));
    return scroll;
}

}  // namespace app
