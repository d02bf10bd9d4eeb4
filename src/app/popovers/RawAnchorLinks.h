#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QTextBrowser;

namespace app {

// Hands a text browser's activated links to `onLink` as their hrefs exactly as written. The
// browser's own signal carries a QUrl, which reads the numeric host of "verse://45005005" as an IPv4
// address: a verse link clicked through it names no verse. Clicks take the href under the pointer at
// the press; a link activated from the keyboard takes the href of the selected anchor.
class RawAnchorLinks : public QObject {
    Q_OBJECT
public:
    static RawAnchorLinks* install(QTextBrowser* browser, std::function<void(const QString&)> onLink);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RawAnchorLinks(QTextBrowser* browser, std::function<void(const QString&)> onLink);
    void activated(const QString& encoded);

    QTextBrowser* browser_;
    std::function<void(const QString&)> onLink_;
    QString pressed_;
};

}  // namespace app
