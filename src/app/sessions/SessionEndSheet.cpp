/*
 * Builds a small window-modal form that takes a free-text note and hands it to the session model
 * when the user ends the session. Fonts, the start line and the height of the note field are set
 * by one refresh path, run at construction, on a show made by the application and when the model
 * reports a change of active session. The sheet clears the note only on such a show, so a session
 * change while it is open keeps the typed text. The model is held through a weak pointer and
 * checked before use.
 */
#include "app/sessions/SessionEndSheet.h"

#include "app/sessions/SheetStyle.h"
#include "desk/SessionModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

SessionEndSheet::SessionEndSheet(desk::SessionModel& sessions, platform::Settings& settings, QWidget* parent)
    : QDialog(parent), sessions_(&sessions), settings_(settings) {
    setObjectName(QStringLiteral("sessionEndSheet"));
    setWindowTitle(QStringLiteral("End Study Session"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    title_ = new QLabel(QStringLiteral("End Study Session"), this);
    title_->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(title_);

    started_ = new QLabel(this);
    started_->setObjectName(QStringLiteral("startedLabel"));
    sessions::useSecondaryColour(started_);
    layout->addWidget(started_);

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setPlaceholderText(QStringLiteral("What did you find? (optional note)"));
    // Tab moves on to the buttons instead of putting a tab character in the note.
    note_->setTabChangesFocus(true);
    note_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text field would take Return for itself before the default button could react, so the
    // filter sees the key first.
    note_->installEventFilter(this);
    connect(note_->document(), &QTextDocument::contentsChanged, this, &SessionEndSheet::fitNoteField);
    layout->addWidget(note_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Cancel does not become the default when it gains focus, so End Session keeps that role.
    cancelButton_->setAutoDefault(false);
    endButton_ = new QPushButton(QStringLiteral("End Session"), this);
    endButton_->setObjectName(QStringLiteral("endSessionButton"));
    endButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(endButton_);
    layout->addLayout(buttons);

    connect(cancelButton_, &QPushButton::clicked, this, &SessionEndSheet::cancel);
    connect(endButton_, &QPushButton::clicked, this, &SessionEndSheet::endSession);
    connect(&sessions, &desk::SessionModel::activeSessionChanged, this, &SessionEndSheet::refresh);
    // Runs last, since it writes to the labels and the note field created above.
    refresh();
}

QString SessionEndSheet::note() const { return note_->toPlainText(); }

void SessionEndSheet::cancel() { reject(); }

void SessionEndSheet::endSession() {
    // The sheet does not check for an active session: with none, ending does nothing.
    if (sessions_) sessions_->end(note());
    accept();
}

void SessionEndSheet::refresh() {
    title_->setFont(sessions::scaledFont(settings_, sessions::titleSize, QFont::DemiBold));
    started_->setFont(sessions::scaledFont(settings_, sessions::bodySize));
    note_->setFont(sessions::scaledFont(settings_, sessions::bodySize));
    // The conditional gives a temporary optional, which the reference keeps alive to the end of
    // the function. A destroyed model counts as no session and hides the line.
    const auto& session = sessions_ ? sessions_->activeSession() : std::nullopt;
    started_->setVisible(session.has_value());
    if (session)
        started_->setText(QStringLiteral("Started ") + desk::SessionModel::shortTime(session->started) +
                          QStringLiteral(" · ") +
                          desk::formatSessionDuration(session->duration(sessions_->now())));
    fitNoteField();
}

void SessionEndSheet::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; skipping it keeps a half-written note.
    if (!event->spontaneous()) {
        note_->clear();
        refresh();
        note_->setFocus();
    }
    QDialog::showEvent(event);
}

bool SessionEndSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == note_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the keypad key. Shift, alone or with other modifiers, gives a new line;
        // without it the key ends the session.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                // A plain line feed: Qt's own Shift+Return would insert a Unicode line separator.
                note_->insertPlainText(QStringLiteral("\n"));
            } else {
                endSession();
            }
            // Marks the key as handled, so the field does not insert a line break of its own as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SessionEndSheet::fitNoteField() {
    // The field grows with its text from 3 to 6 lines, then scrolls.
    int lines = 0;
    // Counts lines as wrapped on screen, not paragraphs: one paragraph wrapped over four lines
    // adds 4. An empty block, or one not laid out yet, adds 1.
    for (QTextBlock block = note_->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    lines = std::clamp(lines, 3, 6);
    const int frame = note_->frameWidth() * 2;
    const int margins = static_cast<int>(note_->document()->documentMargin() * 2);
    // Adds what surrounds the text on both sides. With 3 lines of 16 pixels, a frame of 1 and a
    // document margin of 4, that is 48 + 2 + 8 = 58, plus the contents margins.
    note_->setFixedHeight(lines * note_->fontMetrics().lineSpacing() + frame + margins +
                          note_->contentsMargins().top() + note_->contentsMargins().bottom());
}

}  // namespace app
