#pragma once
#include "app/popovers/CrossRefsPopover.h"
#include "app/popovers/PopoverAnchor.h"
#include "corpus/KJVStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Popover;
}

namespace app {

// The one cross-references popover of the application. Each presentation replaces its content
// and shows it at the new anchor without closing it first.
class CrossRefsPresenter : public QObject {
    Q_OBJECT
public:
    static CrossRefsPresenter& shared();

    // What the cross-reference and thread chips show of a verse: its text from the scripture store;
    // none for a verse it does not hold or a failing query.
    static std::optional<QString> verseText(std::int64_t verseID, const corpus::KJVStore& store);
    // Wraps an open action: closes the popover while the presenter exists, then opens.
    static RefChip::OnOpen closeThenOpen(CrossRefsPresenter* presenter, RefChip::OnOpen open);

    // Shows the references of the verse named `reference`; a chip's open action closes this popover
    // first.
    void present(const QString& reference, const QList<CrossRefsPopover::Ref>& refs,
                 RefChip::FetchText fetchText, RefChip::OnOpen onOpen, const PopoverAnchor& anchor);

    platform::Popover* popover();
    CrossRefsPopover* content() const;

private:
    CrossRefsPresenter() = default;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
