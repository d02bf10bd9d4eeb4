#include "app/popovers/RawAnchorLinks.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QUrl>

namespace app {

RawAnchorLinks* RawAnchorLinks::install(QTextBrowser* browser, std::function<void(const QString&)> onLink) {
    return new RawAnchorLinks(browser, std::move(onLink));
}

RawAnchorLinks::RawAnchorLinks(QTextBrowser* browser, std::function<void(const QString&)> onLink)
    : QObject(browser), browser_(browser), onLink_(std::move(onLink)) {
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->viewport()->installEventFilter(this);
    connect(browser_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { activated(url.toString(QUrl::FullyEncoded)); });
}

bool RawAnchorLinks::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the browser, which decides at the release whether the press became a click.
    if (watched == browser_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ =
            mouse->button() == Qt::LeftButton ? browser_->anchorAt(mouse->position().toPoint()) : QString();
    } else if (watched == browser_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A press that ended as a selection, not a click, must not name a later keyboard activation.
        QMetaObject::invokeMethod(
            this, [this] { pressed_.clear(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void RawAnchorLinks::activated(const QString& encoded) {
    QString href = std::exchange(pressed_, QString());
    if (href.isEmpty()) {
        // From the keyboard: the browser selected the anchor it activates.
        const QTextCursor cursor = browser_->textCursor();
        if (cursor.hasSelection() && cursor.charFormat().isAnchor()) href = cursor.charFormat().anchorHref();
    }
    if (href.isEmpty()) href = encoded;
    if (onLink_) onLink_(href);
}

}  // namespace app
