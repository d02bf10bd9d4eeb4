#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace platform {
class Settings;
}

namespace app {

// The verse preview: the reference with "Open in Reader" beside it, and the verse in the reading
// face at the reading size + 1. Its width grows with the interface scale or the reading size,
// whichever is larger; both sizes follow the setting "bodySize" while it is shown.
class RefPreviewContent : public QWidget {
    Q_OBJECT
public:
    RefPreviewContent(const QString& label, const QString& text, double factor, std::function<void()> onOpen,
                      QWidget* parent = nullptr);

    static QString notFoundText() { return QStringLiteral("This verse could not be found."); }
    // 320 × the larger of the interface factor and bodySize ÷ 14.
    static double contentWidth(double factor, double bodySize);

    QString label() const;
    QString text() const;
    QLabel* textLabel() const { return text_; }
    QPushButton* openButton() const { return open_; }

private:
    void applySizes();

    double factor_;
    std::function<void()> onOpen_;
    QString plainText_;
    QLabel* label_;
    QPushButton* open_;
    QLabel* text_;
};

}  // namespace app
