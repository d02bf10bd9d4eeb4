/*
 * Declares the content widget of the cross-references popover together with its fixed texts and
 * size limits. A caller supplies the references in display order and two callbacks; the
 * constructor turns them into chips, and the accessors then expose what was built. Nothing is
 * updated afterwards, so new references need a new widget.
 */
#pragma once
#include "app/popovers/RefChip.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;
class QScrollArea;

namespace platform {
class Popover;
}

namespace app {

// A verse's cross-references as chips, strongest first; a chip previews its verse by the pointer.
class CrossRefsPopover : public QWidget {
    Q_OBJECT
public:
    struct Ref {
        std::int64_t verseID = 0;
        QString label;
        bool operator==(const Ref&) const = default;
    };

    static QString sourceLine() { return QStringLiteral("OpenBible.info cross-references"); }
    static QString caption() {
        return QStringLiteral("Strongest connections first (community-ranked). Click to preview.");
    }
    static QString emptyText() { return QStringLiteral("No cross-references are recorded for this verse."); }
    static constexpr int contentWidth = 430;
    // Used as it is, while contentWidth is multiplied by the interface factor.
    static constexpr int maxListHeight = 300;

    // `host` is the popover the chips keep open under their previews.
    CrossRefsPopover(const QString& reference, const QList<Ref>& refs, RefChip::FetchText fetchText,
                     RefChip::OnOpen onOpen, double factor, platform::Popover* host,
                     QWidget* parent = nullptr);

    QString title() const;
    QList<RefChip*> chips() const;
    QLabel* captionLabel() const { return caption_; }
    QLabel* emptyLabel() const { return empty_; }
    QScrollArea* list() const { return list_; }

private:
    QLabel* title_ = nullptr;
    // The caption and the list exist together, and the empty-state label exists only in their
    // place, so callers must expect null from these accessors.
    QLabel* caption_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* list_ = nullptr;
};

}  // namespace app
