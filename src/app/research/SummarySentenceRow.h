#pragma once
#include <QStringList>
#include <QTextEdit>
#include <functional>

namespace app {

// One kept sentence of a research summary: its text in the reading font, then the labels of the
// rows it cites in the accent colour, wrapped to as many lines as it needs. The texts are inserted
// as plain runs with char formats (a model's reply is never read as markup). A click runs `open`.
class SummarySentenceRow : public QTextEdit {
    Q_OBJECT
public:
    SummarySentenceRow(const QString& sentence, const QStringList& labels, double bodySize, double scale,
                       std::function<void()> open, QWidget* parent = nullptr);

    QString sentenceText() const { return sentence_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString sentence_;
    std::function<void()> open_;
};

}  // namespace app
