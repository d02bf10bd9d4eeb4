/*
 * Shows stored study sessions as a scrolling list of rows, each with a button that puts the desk
 * back to the layout saved with that session. A refresh reads the store into a list kept by the
 * sheet, builds a new widget of rows from it and swaps that into the scroll area. It runs at
 * construction and again before each show made by the application, so the list does not follow
 * changes to the store while the sheet stays open. A missing model, a missing store and a failed
 * read all end in the same empty message.
 */
#include "app/sessions/SessionHistorySheet.h"

#include "app/sessions/SheetStyle.h"
#include "desk/SessionModel.h"
#include "layout_model/Layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace app {
namespace {

// The width a row's text may take: the sheet less the list's insets and the Resume button.
constexpr int kRowTextWidth = SessionHistorySheet::sheetWidth - 2 * 12 - 2 * 8 - 90;

}  // namespace

SessionHistorySheet::SessionHistorySheet(desk::SessionModel& sessions, platform::Settings& settings,
                                         QWidget* parent)
    : QDialog(parent), sessions_(&sessions), settings_(settings) {
    setObjectName(QStringLiteral("sessionHistorySheet"));
    setWindowTitle(QStringLiteral("Study Sessions"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    title_ = new QLabel(QStringLiteral("Study Sessions"), this);
    title_->setObjectName(QStringLiteral("titleLabel"));
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    header->addWidget(doneButton_, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sessionList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling, a row has to fit the fixed sheet width; this is why notes are
    // broken and cut to a set width in makeRow.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);

    connect(doneButton_, &QPushButton::clicked, this, &SessionHistorySheet::close);
    // Fills the list at once, so shownSessions() has its content even before the first show.
    refresh();
}

void SessionHistorySheet::close() { accept(); }

// The layout is applied only if it decodes, the model still exists and a handler is set in
// applyLayout. The sheet closes in every case, with no message when nothing was applied.
void SessionHistorySheet::resume(const corpus::StudySession& session) {
    // A snapshot taken while the desk was gone ("{}") or one that no longer validates changes nothing.
    if (const auto layout = layout_model::Layout::decodeValidated(session.layoutJSON.toUtf8()))
        if (sessions_ && sessions_->applyLayout) sessions_->applyLayout(*layout);
    accept();
}

void SessionHistorySheet::refresh() {
    title_->setFont(sessions::scaledFont(settings_, sessions::titleSize, QFont::DemiBold));
    // Emptied first, so that without a model or a store the rows of an earlier refresh do not
    // stay.
    shown_.clear();
    if (sessions_ && sessions_->store()) {
        try {
            shown_ = sessions_->store()->recent(listLimit, false);
        } catch (const std::exception&) {
            shown_.clear();  // a read error shows as no sessions
        }
    }

    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(0);
    if (shown_.isEmpty()) {
        auto* empty =
            new QLabel(QStringLiteral("No sessions yet. Start one from the Session menu."), content);
        empty->setObjectName(QStringLiteral("emptyLabel"));
        sessions::useSecondaryColour(empty);
        rows->addWidget(empty);
    } else {
        // The model is not checked again here: the list can only have entries if it was there for
        // the read above. One time is taken for all rows, so running durations are measured to the
        // same moment.
        const double now = sessions_->now();
        for (const corpus::StudySession& session : shown_) rows->addWidget(makeRow(session, now));
    }
    // The scroll area stretches its content to the full height; the stretch takes up the spare
    // room and keeps a short list at the top.
    rows->addStretch(1);
    scroll_->setWidget(content);  // deletes the previous rows
}

QWidget* SessionHistorySheet::makeRow(const corpus::StudySession& session, double now) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sessionRow"));
    row->setProperty("sessionID", QVariant::fromValue<qint64>(session.id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* started = new QLabel(sessions::abbreviatedDateTime(session.started), row);
    started->setObjectName(QStringLiteral("startedLabel"));
    QFont startedFont = started->font();
    startedFont.setWeight(QFont::Medium);
    started->setFont(startedFont);
    text->addWidget(started);

    auto* duration = new QLabel(desk::formatSessionDuration(session.duration(now)), row);
    duration->setObjectName(QStringLiteral("durationLabel"));
    duration->setFont(sessions::scaledFont(settings_, sessions::captionSize));
    sessions::useSecondaryColour(duration);
    text->addWidget(duration);

    // A session without a note gets no label, so its row is shorter.
    if (!session.note.isEmpty()) {
        const QFont font = sessions::scaledFont(settings_, sessions::bodySize);
        auto* note = new QLabel(row);
        note->setObjectName(QStringLiteral("noteLabel"));
        // Plain text keeps a note that contains markup from being rendered as rich text.
        note->setTextFormat(Qt::PlainText);
        note->setFont(font);
        // The lines are broken here, not by the label, so the cut can end in an ellipsis. The
        // width is 460 - 24 - 16 - 90 = 330 pixels. The tooltip keeps the full note.
        note->setText(sessions::clampedLines(session.note, font, kRowTextWidth, noteLines).join(u'\n'));
        note->setToolTip(session.note);
        text->addWidget(note);
    }
    layout->addLayout(text, 1);

    auto* resumeButton = new QPushButton(QStringLiteral("Resume"), row);
    resumeButton->setObjectName(QStringLiteral("resumeButton"));
    resumeButton->setToolTip(QStringLiteral("Restore this session's layout and music"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Return could
    // trigger a row's Resume.
    resumeButton->setAutoDefault(false);
    layout->addWidget(resumeButton, 0, Qt::AlignTop);
    // The session is captured by copy, because the parameter refers to an entry of the list that
    // the next refresh replaces.
    connect(resumeButton, &QPushButton::clicked, this, [this, session] { resume(session); });
    return row;
}

void SessionHistorySheet::showEvent(QShowEvent* event) {
    // Reads the store again only for shows made by the application, not when the window system
    // restores the window.
    if (!event->spontaneous()) refresh();
    QDialog::showEvent(event);
}

}  // namespace app
