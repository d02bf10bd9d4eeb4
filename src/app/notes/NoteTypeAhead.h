#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace app {

// Keys typed between an action that opens a note for writing (a new note, Today's Note, a note
// from the folder tree) and the moment its editor has the keyboard. That moment comes a little
// later than the action: the note's pane settles first, and the window manager hands the keyboard
// back from a popover or a menu when it gets to it; meanwhile the keys would reach whatever had
// the keyboard before (the tree's type-ahead, a closed popover's field, a toolbar button). They are
// held instead and given to the note's editor, in the order typed, as it takes the keyboard. When
// no editor takes it soon (or the reader clicks), they go where they were going.
//
// States: idle; holding (from the request until an editor takes the keyboard, a click, or
// `longestHoldMs`). Only plain typing is held (keys with Ctrl, Alt or Meta pass at once).
class NoteTypeAhead : public QObject {
    Q_OBJECT
public:
    static constexpr int longestHoldMs = 1000;

    explicit NoteTypeAhead(QObject* parent = nullptr);
    ~NoteTypeAhead() override;

    // A note was asked to take the keyboard: typing is held until its editor has it.
    void begin();
    bool isHolding() const { return holding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the hold: the keys go to `editor`, or with none to where each was going.
    void finish(QWidget* editor);

    struct HeldKey {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    std::vector<HeldKey> held_;
    // The last key press seen (held or passed) and where it was, and the one being handled when the
    // hold began.
    struct KeySeen {
        const QEvent* event = nullptr;
        QPointer<QObject> receiver;
    };
    KeySeen delivering_, asking_;
    bool holding_ = false;
    QPointer<QWidget> focusAtStart_;
    QTimer deadline_;
};

}  // namespace app
