#pragma once
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace app {

// The head of a workbench entry: the title group (lemma, transliteration and number on one
// baseline) and the entry's controls (the word-note button and the status picker). They share one
// row when the whole row fits at its natural width; otherwise the controls go under the title,
// where the lemma may shrink to 0.6 of its size and the transliteration is cut at its end, while
// the number always keeps its full size.
class WorkbenchHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int stackSpacing = 8;
    static constexpr double lemmaMinimumScale = 0.6;

    // `lemmaFont`, `translitFont` and `numberFont` at the interface scale; the label colours are the
    // caller's.
    WorkbenchHeader(const QFont& lemmaFont, const QFont& translitFont, const QFont& numberFont,
                    QWidget* parent = nullptr);

    // The controls, left to right; the header takes them as children.
    void setControls(QWidget* noteButton, QWidget* picker);
    void setEntry(const QString& lemma, const QString& translit, const QString& number);

    // True when the controls sit under the title at the header's width.
    bool isStacked() const { return stacked_; }
    bool fitsOneRow(int width) const;

    QLabel* lemmaLabel() const { return lemma_; }
    QLabel* translitLabel() const { return translit_; }
    QLabel* numberLabel() const { return number_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the title group's parts go in `width`, their first baseline at `baseline`.
    struct TitleFit {
        double lemmaScale = 1;
        int lemmaWidth = 0;
        int translitWidth = 0;
        int ascent = 0;
        int height = 0;
    };
    TitleFit fitTitle(int width) const;
    int titleIdealWidth() const;
    int controlsWidth() const;
    int controlsHeight() const;
    void arrange();

    QFont lemmaFont_;      // the lemma's face for the entry shown (Hebrew in the Hebrew face)
    QFont lemmaBaseFont_;  // as given
    QFont translitFont_;
    QFont numberFont_;
    QString translitText_;
    QLabel* lemma_;
    QLabel* translit_;
    QLabel* number_;
    QWidget* noteButton_ = nullptr;
    QWidget* picker_ = nullptr;
    bool stacked_ = false;
};

}  // namespace app
