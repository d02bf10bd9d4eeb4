#pragma once
#include "corpus/ScriptureTypes.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Popover;
}

namespace app {

// One verse as a small accent capsule; pressing it shows the verse's preview by the pointer.
class RefChip : public QAbstractButton {
    Q_OBJECT
public:
    using FetchText = std::function<std::optional<QString>(std::int64_t)>;
    using OnOpen = std::function<void(std::int64_t)>;

    RefChip(std::int64_t verseID, const QString& label, const QFont& font, double factor, FetchText fetchText,
            OnOpen onOpen, QWidget* parent = nullptr);

    // The popover the chip sits in: it stays open (application-defined) under the chip's preview and
    // closes on outside clicks again once the preview has closed.
    void setHostPopover(platform::Popover* popover);

    std::int64_t verseID() const { return verseID_; }
    QString label() const { return text(); }
    void showPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int horizontalPadding = 7;
    static constexpr int verticalPadding = 3;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t verseID_;
    double factor_;
    FetchText fetchText_;
    OnOpen onOpen_;
    QPointer<platform::Popover> host_;
};

}  // namespace app
