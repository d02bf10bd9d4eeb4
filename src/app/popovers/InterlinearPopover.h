#pragma once
#include "app/popovers/InterlinearCell.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QAbstractButton;

namespace app {

// A verse word by word: each English word in a box with its lemmas, transliterations and Strong's
// numbers; a number opens its entry in the word workbench.
class InterlinearPopover : public QWidget {
    Q_OBJECT
public:
    using OpenWorkbench = std::function<void(const QString& strongs)>;

    static QString caption() {
        return QStringLiteral("Click a Strong’s number to open it in the Word Workbench.");
    }
    static QString emptyText() {
        return QStringLiteral("No word-level alignment is available for this verse.");
    }
    static constexpr int contentWidth = 520;
    static constexpr int maxListHeight = 380;

    InterlinearPopover(const QString& reference, const QString& sourceLabel,
                       const QList<InterlinearCell>& cells, OpenWorkbench onOpenWorkbench, double factor,
                       QWidget* parent = nullptr);

    QList<QAbstractButton*> numberButtons() const;
    QList<QLabel*> lemmaLabels() const;
    QLabel* captionLabel() const { return caption_; }
    QLabel* emptyLabel() const { return empty_; }

private:
    struct BoxFonts;
    QWidget* wordBox(const InterlinearCell& cell, const BoxFonts& fonts);

    OpenWorkbench onOpenWorkbench_;
    QLabel* caption_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace app
