#pragma once
#include <QFont>
#include <QString>
#include <QTextBrowser>

namespace app {

// Corpus prose (dictionary and lexicon articles, library sections) as linked text: scripture
// references and Markdown links become anchors, light Markdown is honoured, line breaks stay as
// written. It opens no link itself (the tab decides through `anchorClicked`), scrolls never and
// grows to the height of its text, so it sits in the tab's own scroll area beside other widgets.
// A click on a link reports the link as written: QUrl would read "verse://45001017" as an address.
class ProseView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ProseView(QWidget* parent = nullptr);

    // `font` for the text, `lineSpacing` pixels between lines.
    void setProse(const QString& text, const QFont& font, double lineSpacing);
    QString prose() const { return prose_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkClicked(const QString& href);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString prose_;
    QString pressedAnchor_;
    QPointF pressPosition_;
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
};

}  // namespace app
