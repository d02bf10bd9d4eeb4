#pragma once
#include <QAbstractButton>
#include <QUuid>

class QVariantAnimation;

namespace app {

// The close button of a chip: an "xmark" that keeps its place, seen only while its chip is hovered
// or active, so the chip never changes width on hover.
class TabCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabCloseButton(QWidget* parent = nullptr);
    void setGlyph(double glyphPoints, double side);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double glyph_ = 9.5;
    double side_ = 15;
    double opacity_ = 0;
};

// One tab in a pane's strip: the kind's symbol, the title and the close button on a rounded fill
// (stronger when active, faint when hovered). A click selects the tab, dragging it carries the tab's
// id; the chip only reports these, the pane acts on them.
class TabChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString symbol;
        bool active = false;
        bool hovered = false;
        double scale = 1.0;
        bool operator==(const Look&) const = default;
    };

    explicit TabChip(const QUuid& tabID, QWidget* parent = nullptr);

    QUuid tabID() const { return tabID_; }
    void setLook(const Look& look);
    const Look& look() const { return look_; }
    TabCloseButton* closeButton() const { return close_; }
    // What the close button shows once its fade is over: 1 while hovered or active, else 0.
    double closeOpacityTarget() const { return look_.hovered || look_.active ? 1.0 : 0.0; }

    QSize sizeHint() const override;
    // In a strip too narrow for every whole title, a chip gives way down to its symbol, a readable
    // beginning of its title with "…" (leastTitle) and its close button; the strip scrolls beyond.
    QSize minimumSizeHint() const override;
    // The width of the chip with only the first letter of its title: a lone chip in a pane too
    // narrow even for its readable width gives way down to this rather than being cut.
    int narrowestWidth() const;
    // The title as drawn at the chip's present width.
    QString shownTitle() const;
    // The shortest form of a title a chip gives way to: short titles whole, longer ones their first
    // words with "…"; the active chip's whole unless it is very long.
    static QString leastTitle(const QString& title, bool active);
    static constexpr qsizetype titleChars = 10;
    static constexpr qsizetype activeTitleChars = 28;

signals:
    void hoverChanged(bool inside);
    void closeClicked();
    void dragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void nextCheckState() override {}

private:
    QFont titleFont() const;
    void placeClose();
    void animateHover();

    QUuid tabID_;
    Look look_;
    TabCloseButton* close_;
    QPoint pressAt_;
    bool pressed_ = false;
    double hoverLevel_ = 0;  // the hover highlight and the close button fade with it
    QVariantAnimation* hoverAnimation_;
};

}  // namespace app
