#pragma once
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/RailTextView.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <optional>

namespace DodozadAre {

// One chapter without a scroll area of its own, as tall as its text, for the continuous reading
// view that stacks several chapters in one outer scroll area. Its height for a width comes from
// heightForWidth (cached by content and fitted measure); it focuses a verse by moving the outer
// scroll area. Rebuilds only when the content key changes. Main thread only.
class FixedChapterView : public QWidget {
    Q_OBJECT
public:
    struct Fields : ChapterContent {
        std::optional<std::int64_t> focusVerseID;
        QString focusNonce;
        bool markFocus = false;  // the focus marks its verse: a jump, not a position shown again
    };

    explicit FixedChapterView(Fields fields, ReadingTiming timing = {}, QWidget* parent = nullptr);

    void updateFields(Fields fields);
    const Fields& fields() const { return fields_; }
    RailTextView* textView() const { return textView_; }

    // The size for a proposed width: without a usable one (none, not finite, below 100) the
    // measure plus 96. None when the text cannot be laid out.
    std::optional<QSizeF> sizeThatFits(std::optional<double> proposedWidth);
    int heightCacheSize() const { return int(heightCache_.size()); }
    // How many times a height was computed by laying the text out (not from the cache).
    int heightLayouts() const { return heightLayouts_; }

    // The first focusing step, clip mode; hands over to the view's retries.
    static void focusVerse(QPointer<RailTextView> view, std::int64_t verse, bool mark = false);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Fields fields_;
    RailTextView* textView_;
    QString lastKey_;
    std::optional<QString> lastVerseFocus_;
    QHash<QString, double> heightCache_;
    int heightLayouts_ = 0;
};

}  // namespace DodozadAre
