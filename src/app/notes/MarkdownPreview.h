#pragma once
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace VaultKit {
class MarkdownTextView;
}

namespace app {

// A note rendered for reading: a read-only MarkdownTextView in a centred column on the editor's
// page colour, all markup concealed. An update restyles only when the text or the style key
// (size and family) changed, and goes back to the top only for a new text.
class MarkdownPreview : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownPreview(QWidget* parent = nullptr);

    // "14.0|Georgia", or "14.0|sys" for the system font.
    static QString styleKey(double fontSize, const std::optional<QString>& family);

    void update(const QString& text, double fontSize, const std::optional<QString>& family);
    VaultKit::MarkdownTextView* textView() const { return view_; }
    QString currentStyleKey() const;
    int renderCount() const { return renderCount_; }

private:
    void render(const QString& text, double fontSize, const std::optional<QString>& family);
    // The page colour follows the appearance, and so do the colours of the rendered text.
    void applyColors();

    VaultKit::MarkdownTextView* view_;
    int renderCount_ = 0;
    std::optional<std::pair<double, std::optional<QString>>> rendered_;
};

}  // namespace app
