#include "app/notes/NoteTypeAhead.h"

#include "VaultKitEditor/MarkdownTextView.h"
#include "desk/SharedNote.h"

#include <QApplication>
#include <QKeyEvent>

#include <utility>

namespace app {

namespace {

VaultKit::MarkdownTextView* noteEditor(QWidget* widget) {
    auto* view = qobject_cast<VaultKit::MarkdownTextView*>(widget);
    return view && !view->isReadOnly() ? view : nullptr;
}

// Typing, as opposed to a command: text, or a key that edits text.
bool isTyping(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
            return true;
        default:
            return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

}  // namespace

NoteTypeAhead::NoteTypeAhead(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(longestHoldMs);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(nullptr); });
    connect(&desk::SharedNotes::shared(), &desk::SharedNotes::focusRequested, this, &NoteTypeAhead::begin);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!holding_) return;
        if (auto* editor = noteEditor(now); editor && editor != focusAtStart_) finish(editor);
    });
}

NoteTypeAhead::~NoteTypeAhead() { qApp->removeEventFilter(this); }

void NoteTypeAhead::begin() {
    focusAtStart_ = QApplication::focusWidget();
    deadline_.start();
    if (holding_) return;
    holding_ = true;
    // The key being handled asked for the note (Return in a title field): it is not held as it
    // passes on to the field's parents.
    asking_ = delivering_;
}

bool NoteTypeAhead::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The key that asked for the note, passed on from the widget that ignored it to its
        // parents: not held. A later key to that widget is.
        auto* parent = qobject_cast<QWidget*>(watched);
        auto* child = qobject_cast<QWidget*>(asking_.receiver.data());
        if (holding_ && event == asking_.event && parent && child && parent->isAncestorOf(child)) {
            asking_.receiver = watched;
            return false;
        }
        delivering_ = {event, watched};
    }

    if (!holding_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        finish(nullptr);  // the reader points somewhere: the keys go where they were going first
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isTyping(*key)) return false;
    held_.push_back({watched, std::unique_ptr<QKeyEvent>(key->clone())});
    return true;
}

void NoteTypeAhead::finish(QWidget* editor) {
    if (!std::exchange(holding_, false)) return;
    deadline_.stop();
    asking_ = {};
    for (HeldKey& key : std::exchange(held_, {})) {
        QObject* receiver = editor ? editor : key.receiver.data();
        if (receiver) QCoreApplication::sendEvent(receiver, key.event.get());
    }
}

}  // namespace app
