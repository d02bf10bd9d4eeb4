#pragma once
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <optional>

namespace app {

// Corpus prose (dictionary and lexicon articles, library sections) as linked text: scripture
// references and Markdown links become anchors, light Markdown is honoured, line breaks stay as
// written. It opens no link itself (the tab decides through `linkClicked`); a click reports the
// link as written, because QUrl would read "verse://45001017" as an address.
//
// Two ways to sit in a tab. By default it never scrolls and grows to the height of its text, so it
// sits in the tab's own scroll area beside other widgets; that lays the whole text out, which is
// right for articles. A scrolling view (`setScrolling`) scrolls its own text in a centred column
// and lays it out lazily, a screen ahead of what is shown, so even a long library section opens at
// once; its heading is the first paragraph and its footer widget rides under the end of the text.
class ProseView : public QTextBrowser {
    Q_OBJECT
public:
    // A line above the prose, in its own font, `gap` pixels over the text.
    struct Heading {
        QString text;
        QFont font;
        int gap = 0;
    };

    explicit ProseView(QWidget* parent = nullptr);

    // `font` for the text, `lineSpacing` pixels between lines.
    void setProse(const QString& text, const QFont& font, double lineSpacing,
                  const std::optional<Heading>& heading = std::nullopt);
    QString prose() const { return prose_; }
    QString heading() const { return heading_; }

    // Scrolls its own text in a column at most `columnWidth` wide, centred, `padding` around it.
    void setScrolling(int columnWidth, int padding);
    bool isScrolling() const { return scrolling_; }
    // A widget kept `gap` pixels under the end of the text (scrolling views only).
    void setFooter(QWidget* footer, int gap);
    QWidget* footer() const { return footer_; }
    void scrollToTop();
    // Marks every word that begins with one of `terms` (lower case) on a tint of the accent, kept
    // over a change of text or appearance until marked again; an empty list clears the marks.
    // Returns how many words are marked.
    qsizetype markTerms(const QStringList& terms);
    // The marked words, in order (tests).
    QStringList markedWords() const;
    // Scrolls so that the first marked word stands a little below the top; false without marks.
    bool scrollToFirstMark();
    // Scrolls to where the marked words stand closest together, one group of prefixes per searched
    // word (`desk::MatchCluster`): a phrase deep in the text before a lone word near its top.
    // False without marks.
    bool scrollToBestMark(const QList<QStringList>& termGroups);
    // The background the marks are drawn on.
    QColor markColor() const;

    bool hasHeightForWidth() const override { return !scrolling_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkClicked(const QString& href);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeColumn();
    void placeFooter();
    // The links are tinted with the accent when the text is laid: a change of appearance lays it
    // again, keeping the scroll position and the selection.
    void applyAppearance();
    void applyMarks();
    // Puts the line holding the document position `position` a little below the top.
    void scrollToPosition(int position);

    QString prose_;
    QString heading_;
    QFont font_;
    double lineSpacing_ = 0;
    std::optional<Heading> headingStyle_;
    bool hasProse_ = false;
    QString pressedAnchor_;
    QPointF pressPosition_;
    bool scrolling_ = false;
    int columnWidth_ = 0;
    int padding_ = 0;
    QPointer<QWidget> footer_;
    int footerGap_ = 0;
    // The height of the text laid out so far, as the lazy layout reports it.
    double laidHeight_ = 0;
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
    QStringList markTerms_;
};

}  // namespace app
