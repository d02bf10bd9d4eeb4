/*
 * Lays out the study of a clicked word, either as a short explanation when no entries were
 * resolved or as one block per entry with dividers between them. The constructor picks the case
 * and adds the optional phrase line; entryBlock() builds the lemma header, a definition of limited
 * height, and a footer with the count and buttons. Sizes are computed once from the factor given
 * at construction, while colours keep following the appearance. The Workbench button hands the
 * entry's id to the callback supplied by the owner.
 */
#include "app/popovers/WordStudyPopover.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/PopoverText.h"
#include "app/popovers/UIFont.h"
#include "desk/LayoutController.h"
#include "desk/ResearchCite.h"
#include "platform/AppearanceFollower.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace app {
namespace {

// The Strong's number on a faint accent capsule.
class NumberCapsule : public QLabel {
public:
    // Plain text format keeps the label from guessing that an id is markup. The fixed size policy
    // holds the capsule to its text plus margins, so the header row cannot stretch it.
    NumberCapsule(const QString& id, const QFont& font, QWidget* parent) : QLabel(id, parent) {
        setObjectName(QStringLiteral("wordStudyNumber"));
        setTextFormat(Qt::PlainText);
        setFont(font);
        setContentsMargins(6, 2, 6, 2);
        followStyleColor(this, TextStyle::accent);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // The fill is painted first and the label's text over it. The radius is half the height, so a
    // capsule 20 high gets ends of radius 10, which are full half circles.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Taken from the palette at each paint, so the tint keeps up with palette changes without
        // a follower.
        painter.setBrush(styleColor(palette(), TextStyle::accent, 0.12));
        const QRectF bounds(rect());
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        // The painter has to end here, because QLabel::paintEvent opens its own and a widget can
        // have only one active painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    followStyleColor(line, TextStyle::quaternary);
    return line;
}

}  // namespace

// phrase_ stays null when there are no entries or the resolution has no phrase, so callers of
// phraseLabel() must check it.
WordStudyPopover::WordStudyPopover(desk::WordStudyResolution resolution, OpenWorkbench onOpenWorkbench,
                                   desk::LayoutController* controller, double factor, QWidget* parent)
    : QWidget(parent),
      resolution_(std::move(resolution)),
      onOpenWorkbench_(std::move(onOpenWorkbench)),
      controller_(controller) {
    setObjectName(QStringLiteral("wordStudyPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    if (resolution_.entries.isEmpty()) {
        auto* empty = new QVBoxLayout;
        empty->setSpacing(6);
        auto* word = styledLabel(QStringLiteral("“") + resolution_.clickedWord + QStringLiteral("”"),
                                 uiFont(14 * factor, QFont::DemiBold), TextStyle::primary, this);
        word->setObjectName(QStringLiteral("wordStudyClickedWord"));
        empty->addWidget(word);
        auto* explanation =
            styledLabel(emptyExplanation(), uiFont(10.5 * factor), TextStyle::secondary, this);
        explanation->setObjectName(QStringLiteral("wordStudyExplanation"));
        explanation->setWordWrap(true);
        empty->addWidget(explanation);
        column->addLayout(empty);
    } else {
        if (resolution_.phraseDisplay) {
            // One label, two styles: the lead-in in the secondary colour, the phrase in medium weight.
            // The phrase is the tagging's own text, escaped before it goes into the markup.
            phrase_ = new QLabel(this);
            phrase_->setObjectName(QStringLiteral("wordStudyPhrase"));
            phrase_->setTextFormat(Qt::RichText);
            const QString phrase = resolution_.phraseDisplay->toHtmlEscaped();
            // The lead-in colour is written into the markup, where a palette change cannot reach
            // it, so the whole text is rebuilt whenever the appearance changes.
            platform::AppearanceFollower::applyAndFollow(phrase_, [this, phrase] {
                const QColor lead = styleColor(palette(), TextStyle::secondary);
                // Both values go into one arg() call, which fills the places in a single pass.
                // With two chained calls, a "%2" inside the first value would be taken for a place
                // to fill. HexArgb keeps the colour's alpha as well.
                phrase_->setText(QStringLiteral("<span style=\"color:%1\">Translated here as </span>"
                                                "<span style=\"font-weight:500\">“%2”</span>")
                                     .arg(lead.name(QColor::HexArgb), phrase));
            });
            phrase_->setFont(uiFont(10.5 * factor));
            phrase_->setWordWrap(true);
            column->addWidget(phrase_);
        }
        // The divider goes before each entry except the first, so three entries get two dividers
        // and a single entry gets none.
        bool first = true;
        for (const auto& resolved : resolution_.entries) {
            if (!first) column->addWidget(divider(this));
            first = false;
            column->addWidget(entryBlock(resolved, factor));
        }
    }
    // At a factor of 1.25 this is round(360 * 1.25) = 450. entryBlock() repeats the same formula,
    // so both must change together.
    setFixedWidth(static_cast<int>(std::lround(contentWidth * factor)));
}

QWidget* WordStudyPopover::entryBlock(const desk::WordStudyResolution::ResolvedEntry& resolved,
                                      double factor) {
    const corpus::StrongsEntry& entry = resolved.entry;
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("wordStudyEntry"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* lemma = styledLabel(entry.lemma, serifFont(24 * factor), TextStyle::primary, block);
    lemma->setObjectName(QStringLiteral("wordStudyLemma"));
    head->addWidget(lemma, 0, Qt::AlignBaseline);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QFont italic = uiFont(12 * factor);
    italic.setItalic(true);
    names->addWidget(styledLabel(entry.translit, italic, TextStyle::primary, block));
    // Pronunciation and part of speech are left out when empty, so that no blank line takes up
    // height.
    if (!entry.pronounce.isEmpty())
        names->addWidget(styledLabel(entry.pronounce, uiFont(9.5 * factor), TextStyle::tertiary, block));
    head->addLayout(names);
    head->addStretch(1);
    head->addWidget(new NumberCapsule(entry.id, monospacedFont(10.5 * factor), block), 0, Qt::AlignTop);
    stack->addLayout(head);

    if (!entry.partOfSpeech.isEmpty())
        stack->addWidget(styledLabel(entry.partOfSpeech, uiFont(9.5 * factor), TextStyle::secondary, block));

    auto* definition =
        styledLabel(entry.definition, DodozadAre::Fonts::reading(false, 14 * factor, QFont::Normal),
                    TextStyle::primary, block);
    definition->setObjectName(QStringLiteral("wordStudyDefinition"));
    definition->setWordWrap(true);
    definition->setTextInteractionFlags(Qt::TextSelectableByMouse);
    definition->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* scroll = new QScrollArea(block);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(definition);
    // 28 is the column's left and right margins of 14 each, which do not scale: 360 - 28 = 332 at
    // factor 1, and 450 - 28 = 422 at 1.25. A change to those margins has to be made here too.
    const int inner = static_cast<int>(std::lround(contentWidth * factor)) - 28;
    // The scroll bar's width is taken off before measuring, so the height still suffices if the
    // bar takes room from the text. With a bar 16 wide at factor 1, the text is measured at 316.
    const int wanted = definition->heightForWidth(inner - scroll->verticalScrollBar()->sizeHint().width());
    // Short definitions get just the height they need and long ones scroll: at factor 1 a wanted
    // height of 40 stays 40, while 300 is cut to 120. The lower bound of 1 covers a measurement of
    // zero or the -1 Qt uses for no answer.
    scroll->setFixedHeight(std::min(static_cast<int>(std::lround(120 * factor)), std::max(wanted, 1)));
    stack->addWidget(scroll);

    auto* foot = new QHBoxLayout;
    auto* count = styledLabel(QString::number(resolved.count) + QStringLiteral("× in the KJV"),
                              uiFont(9.5 * factor), TextStyle::secondary, block);
    count->setObjectName(QStringLiteral("wordStudyCount"));
    foot->addWidget(count);
    foot->addStretch(1);
    // CiteMenu takes the controller by reference, so it is built only while there is one.
    if (controller_) {
        // The callback captures its own copy of the entry, although entry is a reference here, and
        // builds the citation only when it is called.
        auto* cite = new CiteMenu(
            *controller_, QStringLiteral("Strong’s ") + entry.id + u' ' + entry.lemma, std::nullopt, false,
            [entry] { return desk::ResearchCite::citeLexiconBlock(entry); }, block);
        cite->setFont(uiFont(11 * factor));
        platform::AppearanceFollower::applyAndFollow(
            cite, [this, cite] { cite->setLabelColor(styleColor(palette(), TextStyle::secondary)); });
        foot->addWidget(cite);
    }
    auto* open = new QPushButton(QStringLiteral("Open in Workbench"), block);
    open->setObjectName(QStringLiteral("wordStudyOpenWorkbench"));
    open->setFont(uiFont(11 * factor));
    open->setCursor(Qt::PointingHandCursor);
    const QString id = entry.id;
    connect(open, &QPushButton::clicked, this, [this, id] {
        auto action = onOpenWorkbench_;  // a copy: opening closes the popover, which may replace this content
        if (action) action(id);
    });
    foot->addWidget(open);
    stack->addLayout(foot);
    return block;
}

// Finds the buttons by the object name set in entryBlock(); the two strings must stay equal or the
// list comes back empty.
QList<QPushButton*> WordStudyPopover::workbenchButtons() const {
    return findChildren<QPushButton*>(QStringLiteral("wordStudyOpenWorkbench"));
}

// entryBlock() gives the cite menus no name, so this lookup relies on CiteMenu carrying the name
// itself.
QList<CiteMenu*> WordStudyPopover::citeMenus() const {
    return findChildren<CiteMenu*>(QStringLiteral("citeMenu"));
}

}  // namespace app
