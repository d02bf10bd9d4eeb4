/*
 * Shows one topic as a header, up to two outline groups and the full thread, with a clickable chip
 * for each verse. The constructor reads the topic from the apparatus store once and builds all the
 * widgets, with fonts sized from the settings at that moment. Chips and the follow button act
 * through the controller: they make this view's pane active, sync the reader to its tab and then
 * move. Since that can delete the view, their callbacks hold copies and the controller, not the
 * view.
 */
#include "app/topics/TopicDetailView.h"

#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/RefPreviewContent.h"
#include "app/popovers/UIFont.h"
#include "corpus/ApparatusStore.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/StoreRegistry.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace app {

namespace {

// The label's text in the colour of another role of its palette, now and whenever the appearance
// changes.
void setRole(QLabel* label, QPalette::ColorRole role) {
    const auto apply = [label, role] {
        QPalette palette = label->palette();
        // Only WindowText is overwritten, so the entry for `role` can be read again at the next
        // appearance change, provided `role` is not WindowText itself.
        palette.setColor(QPalette::WindowText, palette.color(role));
        label->setPalette(palette);
    };
    platform::AppearanceFollower::applyAndFollow(label, apply);
}

QLabel* heading(const QString& text, double factor, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("topicHeading"));
    QFont font = uiFont(10 * factor, QFont::DemiBold);
    // Absolute spacing is in pixels, so it stays 1.1 while the font grows with the factor.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(font);
    setRole(label, QPalette::PlaceholderText);
    return label;
}

}  // namespace

// Only exactly one is singular: 1 gives "1 thread link", while 0 gives "0 thread links".
QString TopicDetailView::threadLinks(qsizetype links) {
    return QString::number(links) +
           (links == 1 ? QStringLiteral(" thread link") : QStringLiteral(" thread links"));
}

TopicDetailView::TopicDetailView(desk::LayoutController& controller, const platform::Settings& settings,
                                 const QUuid& paneID, const corpus::TopicSummary& topic, QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings), paneID_(paneID), topic_(topic) {
    setObjectName(QStringLiteral("topicDetail"));
    QList<corpus::TopicSection> sections;
    if (const corpus::ApparatusStore* store = controller.stores().apparatus()) {
        // The two reads fail separately, so a topic whose sections cannot be read still shows its
        // thread, and the other way round. Without a store both lists stay empty and only the
        // header appears, with "0 thread links".
        try {
            sections = store->topicSections(topic.id);
        } catch (const std::exception&) {
        }
        try {
            chain_ = store->topicVerses(topic.id);
        } catch (const std::exception&) {
        }
    }
    const double factor = desk::factor(desk::currentUITextScale(settings));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("topicDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* name = new QLabel(topic.name, content);
    name->setObjectName(QStringLiteral("topicName"));
    name->setFont(uiFont(17 * factor, QFont::DemiBold));
    // The name alone: the identifier is the name's slug ("Abraham abraham"), no news to the reader.
    auto* links = new QLabel(threadLinks(chain_.size()), content);
    links->setObjectName(QStringLiteral("topicLinkCount"));
    links->setFont(uiFont(10.5 * factor));
    follow_ = new QPushButton(QStringLiteral("Follow thread"), content);
    follow_->setObjectName(QStringLiteral("followThread"));
    follow_->setToolTip(QStringLiteral("Pin this thread — Ctrl+← and Ctrl+→ walk its links"));
    follow_->setFont(uiFont(11 * factor));
    connect(follow_, &QPushButton::clicked, this, &TopicDetailView::followThread);
    // Name and count have different font sizes (17 and 10.5 before scaling), so they are aligned
    // on their baselines to read as one line; the button is centred instead.
    header->addWidget(name, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(links, 0, Qt::AlignBaseline);
    header->addWidget(follow_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Splits the sections by source and keeps the store's order within each group. A section from
    // any other source is not shown.
    QList<corpus::TopicSection> torrey, nave;
    for (const corpus::TopicSection& section : sections) {
        if (section.source == QStringLiteral("torrey")) torrey.append(section);
        if (section.source == QStringLiteral("nave")) nave.append(section);
    }
    if (!torrey.isEmpty())
        column->addWidget(outlineGroup(QStringLiteral("TORREY'S OUTLINE"), torrey, content));
    if (!nave.isEmpty()) column->addWidget(outlineGroup(QStringLiteral("NAVE'S TOPICAL"), nave, content));
    if (!chain_.isEmpty()) {
        auto* thread = new QWidget(content);
        auto* stack = new QVBoxLayout(thread);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        // Labels join headings_ in the order they are shown, which headings() relies on: Torrey,
        // Nave, then the thread, less the groups that are empty.
        headings_.append(heading(QStringLiteral("THE THREAD — CANONICAL ORDER"), factor, thread));
        stack->addWidget(headings_.last());
        stack->addWidget(chipFlow(chain_, thread));
        column->addWidget(thread);
    }
    // Takes the spare height of a tall pane, so the groups stay together at the top.
    column->addStretch(1);
    // The page was created without a parent and belongs to the scroll area from here on. It is
    // handed over once its layout is set, as QScrollArea requires.
    scroll->setWidget(content);
}

QStringList TopicDetailView::headings() const {
    QStringList texts;
    for (QLabel* label : headings_) texts.append(label->text());
    return texts;
}

// Section labels and chips are sized from the layout's body size, not from the interface factor
// that the headings use. A body size of 20 gives labels of 17.2 and chips of 15.
double TopicDetailView::sectionLabelSize(const platform::Settings& settings) {
    return 0.86 * desk::ReadingPreferences::layoutBodySize(settings);
}

double TopicDetailView::chipSize(const platform::Settings& settings) {
    return 0.75 * desk::ReadingPreferences::layoutBodySize(settings);
}

// Runs during construction, so it may use only members that are already set, such as settings_ and
// controller_. It also appends its heading to headings_, which makes the order of the calls
// matter.
QWidget* TopicDetailView::outlineGroup(const QString& title, const QList<corpus::TopicSection>& sections,
                                       QWidget* parent) {
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    auto* group = new QWidget(parent);
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    headings_.append(heading(title, factor, group));
    stack->addWidget(headings_.last());
    for (const corpus::TopicSection& section : sections) {
        // Each section gets its own block, so that a label sits close to its chips (3) while
        // sections stay further apart (8).
        auto* block = new QWidget(group);
        auto* blockStack = new QVBoxLayout(block);
        blockStack->setContentsMargins(0, 0, 0, 0);
        blockStack->setSpacing(3);
        auto* label = new QLabel(section.label, block);
        label->setObjectName(QStringLiteral("topicSectionLabel"));
        label->setWordWrap(true);
        label->setFont(uiFont(sectionLabelSize(settings_), QFont::Medium));
        blockStack->addWidget(label);
        blockStack->addWidget(chipFlow(section.verseIDs, block));
        stack->addWidget(block);
    }
    return group;
}

QWidget* TopicDetailView::chipFlow(const QList<std::int64_t>& verseIDs, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* flow = new FlowLayout(4, host);
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const QFont font = uiFont(chipSize(settings_));
    // The chip callbacks capture these two by value instead of `this`. The controller has to
    // outlive the chips, since the pointer is not guarded.
    desk::LayoutController* controller = &controller_;
    const QUuid paneID = paneID_;
    const corpus::Canon& canon = controller_.reader().store().canon();
    for (std::int64_t verseID : verseIDs) {
        flow->addWidget(new RefChip(
            verseID, canon.shortVerseLabel(verseID), font, factor,
            [controller](std::int64_t id) {
                // The store is fetched from the reader on each call, so the text comes from the
                // one the reader has then, not the one present when the chip was built.
                return CrossRefsPresenter::verseText(id, controller->reader().store());
            },
            [controller, paneID](std::int64_t id) { openVerse(*controller, paneID, id); }, host));
    }
    return host;
}

void TopicDetailView::followThread() {
    if (chain_.isEmpty()) return;
    // Deferred: following moves the reader, which can bring the pane's scripture tab to the front and
    // so delete this view.
    QPointer<desk::LayoutController> controller(&controller_);
    // Copied because the view and its members may be gone when the timer fires.
    const corpus::TopicSummary topic = topic_;
    const QUuid paneID = paneID_;
    // The controller is the timer's context, so the call is dropped if the controller goes away.
    // With this view as the context, deleting the view would cancel the follow.
    QTimer::singleShot(0, controller, [controller, topic, paneID] {
        if (!controller) return;
        // As a chip of the thread opens its verse: from this pane, which the reader is in.
        controller->setActivePaneID(paneID);
        controller->navigator().syncReaderToActiveTab();
        controller->threads().followTopicFromStart(topic.id, topic.name);
    });
}

// Takes all it needs as arguments, so a chip's callback can run it without a pointer to the view.
void TopicDetailView::openVerse(desk::LayoutController& controller, const QUuid& paneID,
                                std::int64_t verseID) {
    // The pane is activated first because the sync works on the active tab; in the other order the
    // reader would be synced to whichever pane was active before.
    controller.setActivePaneID(paneID);
    controller.navigator().syncReaderToActiveTab();
    // The verse id packs book, chapter and verse into one number, and the navigator takes them
    // apart.
    const corpus::VerseRef to = corpus::VerseRef::decode(verseID);
    controller.navigator().navigate(to.book, to.chapter, to.verse, true);
}

}  // namespace app
