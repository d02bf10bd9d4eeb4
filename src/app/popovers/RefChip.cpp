#include "app/popovers/RefChip.h"

#include "app/popovers/RefPreviewPresenter.h"
#include "corpus/VerseRef.h"
#include "platform/Popover.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace app {

RefChip::RefChip(std::int64_t verseID, const QString& label, const QFont& font, double factor,
                 FetchText fetchText, OnOpen onOpen, QWidget* parent)
    : QAbstractButton(parent),
      verseID_(verseID),
      factor_(factor),
      fetchText_(std::move(fetchText)),
      onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("refChip"));
    setText(label);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &RefChip::showPreview);
}

const QHash<std::int64_t, QString>& RefChip::bookAbbreviations() {
    static const QHash<std::int64_t, QString> table = [] {
        static const char* const names[] = {
            "Gen",   "Exod",    "Lev",     "Num",    "Deut",  "Josh",  "Judg",  "Ruth", "1 Sam", "2 Sam",
            "1 Kgs", "2 Kgs",   "1 Chr",   "2 Chr",  "Ezra",  "Neh",   "Esth",  "Job",  "Ps",    "Prov",
            "Eccl",  "Song",    "Isa",     "Jer",    "Lam",   "Ezek",  "Dan",   "Hos",  "Joel",  "Amos",
            "Obad",  "Jonah",   "Mic",     "Nah",    "Hab",   "Zeph",  "Hag",   "Zech", "Mal",   "Matt",
            "Mark",  "Luke",    "John",    "Acts",   "Rom",   "1 Cor", "2 Cor", "Gal",  "Eph",   "Phil",
            "Col",   "1 Thess", "2 Thess", "1 Tim",  "2 Tim", "Titus", "Phlm",  "Heb",  "Jas",   "1 Pet",
            "2 Pet", "1 John",  "2 John",  "3 John", "Jude",  "Rev"};
        QHash<std::int64_t, QString> map;
        for (std::int64_t i = 0; i < 66; ++i) map.insert(i + 1, QString::fromLatin1(names[i]));
        return map;
    }();
    return table;
}

QString RefChip::shortLabel(std::int64_t verseID, const QList<corpus::Book>& books) {
    const auto [book, chapter, verse] = corpus::VerseRef::decode(verseID);
    QString name = QStringLiteral("?");
    for (const corpus::Book& b : books) {
        if (b.num == book) {
            // Every chip of a view in one style: the short form of every book, not only of the
            // long names ("Ps 118:6" beside "Jer 1:19", never "Psalms 118:6" beside it).
            const auto& table = bookAbbreviations();
            const auto it = table.constFind(book);
            name = it != table.cend() ? *it : b.name;
            break;
        }
    }
    return QStringLiteral("%1 %2:%3").arg(name).arg(chapter).arg(verse);
}

void RefChip::setHostPopover(platform::Popover* popover) { host_ = popover; }

void RefChip::showPreview() {
    std::optional<QString> text = fetchText_ ? fetchText_(verseID_) : std::nullopt;
    const std::int64_t id = verseID_;
    OnOpen open = onOpen_;
    std::function<void()> onClose;
    if (host_) {
        host_->setBehavior(platform::Popover::Behavior::applicationDefined);
        QPointer<platform::Popover> host = host_;
        onClose = [host] {
            // After the click that closed the preview has been seen by every popover: that click
            // must not also close the host.
            if (host)
                QTimer::singleShot(0, host, [host] {
                    if (host) host->setBehavior(platform::Popover::Behavior::transient);
                });
        };
    }
    RefPreviewPresenter::show(
        label(), text.value_or(RefPreviewContent::notFoundText()), factor_,
        [open, id] {
            if (open) open(id);
        },
        std::move(onClose), this);
}

QSize RefChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void RefChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.1);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setPen(accent);
    painter.setFont(font());
    painter.drawText(
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::AlignCenter, text());
}

}  // namespace app
