/*
 * Builds the verse preview: a row with the label and the open button above the verse text, in a
 * widget of fixed width. The constructor creates the children, then applySizes sets their fonts
 * and the width, and runs again whenever the setting for the body size changes. The interface
 * factor is taken at construction and kept, so of the two sizes only the body size is followed
 * live.
 */
#include "app/popovers/RefPreviewContent.h"

#include "desk/ReadingPreferences.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/UIFont.h"
#include "platform/Settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace app {

// The verse is kept apart in plainText_ because text_ holds it as escaped markup, which text()
// must not return.
RefPreviewContent::RefPreviewContent(const QString& label, const QString& text, double factor,
                                     std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), factor_(factor), onOpen_(std::move(onOpen)), plainText_(text) {
    setObjectName(QStringLiteral("refPreviewContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("refPreviewLabel"));
    QPalette accent = label_->palette();
    // A label draws its text in the WindowText role, so the highlight colour is copied into that
    // role for this label alone.
    accent.setColor(QPalette::WindowText, accent.color(QPalette::Highlight));
    label_->setPalette(accent);
    open_ = new QPushButton(QStringLiteral("Open in Reader"), this);
    open_->setObjectName(QStringLiteral("refPreviewOpen"));
    open_->setFlat(true);
    open_->setCursor(Qt::PointingHandCursor);
    QPalette link = open_->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    open_->setPalette(link);
    connect(open_, &QPushButton::clicked, this, [this] {
        // A copy: the action may close the popover, which can replace this content.
        auto action = onOpen_;
        if (action) action();
    });
    row->addWidget(label_);
    row->addStretch(1);
    row->addWidget(open_);
    column->addLayout(row);

    // Rich text only for the extra leading of 3 between lines; the verse itself is escaped.
    text_ = new QLabel(
        QStringLiteral("<p style=\"line-height: 3px; -qt-line-height-type: line-distance;\">%1</p>")
            .arg(text.toHtmlEscaped()),
        this);
    text_->setTextFormat(Qt::RichText);
    text_->setObjectName(QStringLiteral("refPreviewText"));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(text_);

    // Must follow the creation of label_, open_ and text_, since it sets the fonts of all three.
    applySizes();
    // With this content as the context object, the connection ends when the content is destroyed,
    // so a replaced preview is not called again.
    connect(&platform::Settings::standard(), &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::ReadingPreferences::bodySizeKey)) applySizes();
    });
}

double RefPreviewContent::contentWidth(double factor, double bodySize) {
    // The larger ratio wins: factor 1 with body size 14 gives 320, body size 21 gives 320 × 1.5 =
    // 480, and factor 1.25 with body size 14 gives 400.
    return 320 * std::max(factor, bodySize / 14);
}

QString RefPreviewContent::label() const { return label_->text(); }
QString RefPreviewContent::text() const { return plainText_; }

// Label and button scale with the interface factor, the verse with the reading size, which is read
// from the settings at each call.
void RefPreviewContent::applySizes() {
    const double body = desk::ReadingPreferences::layoutBodySize(platform::Settings::standard());
    QFont title = uiFont(11 * factor_, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label_->setFont(title);
    open_->setFont(uiFont(10 * factor_, QFont::Normal));
    const QFont reading = DodozadAre::Fonts::reading(false, body + 1, QFont::Normal);
    text_->setFont(reading);
    // Rounded, not cut off: factor 1 with body size 15 gives about 342.86, hence 343.
    setFixedWidth(static_cast<int>(std::lround(contentWidth(factor_, body))));
}

}  // namespace app
