#pragma once
#include <QLabel>

namespace app {

// A plain-text label that fits its text to the width it is given: at most `maxLines` lines, the last
// one cut with "…" (a single line is elided, however long its first word). It asks for the text's
// whole width but takes less when its column shrinks; the whole text is its tooltip when cut.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    bool isCut() const { return cut_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesAt(int width) const;
    void refit();

    QString full_;
    int maxLines_;
    bool cut_ = false;
};

}  // namespace app
