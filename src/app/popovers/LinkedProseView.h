#pragma once
#include "VaultKit/InlineMarkdown.h"

#include <QList>
#include <QTextBrowser>
#include <functional>

namespace app {

// Read-only, selectable corpus prose (a commentary note, an introduction) drawn from inline runs:
// verse links and web links are anchors whose clicks go to `onLink`, and the view is exactly as tall
// as its text at the width it is given, so it sits in an outer scroller without one of its own.
class LinkedProseView : public QTextBrowser {
    Q_OBJECT
public:
    explicit LinkedProseView(QWidget* parent = nullptr);

    // `lineSpacing` is extra space between lines, in points.
    void setRuns(const QList<VaultKit::InlineRun>& runs, const QFont& font, double lineSpacing);
    // The handler of every activated link (the href exactly as written).
    std::function<void(const QString&)> onLink;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The interface's accent colour, from the palette.
QColor accentColor(const QWidget* widget = nullptr);

}  // namespace app
