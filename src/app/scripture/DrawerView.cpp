#include "app/scripture/DrawerView.h"

#include "app/popovers/UIFont.h"
#include "app/sessions/SheetStyle.h"
#include "app/tabs/ClampedLabel.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace app {
namespace {

void tint(QLabel* label, double alpha, const QColor& color) {
    QColor ink = color.isValid() ? color : label->palette().color(QPalette::WindowText);
    ink.setAlphaF(ink.alphaF() * alpha);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
}

QLabel* text(const QString& value, const QFont& font, QWidget* parent, double alpha = 1.0,
             const QColor& color = {}) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(value);
    label->setFont(font);
    tint(label, alpha, color);
    return label;
}

// Text that gives way to a narrow column: cut with "…" at `maxLines`, never drawn past the edge.
ClampedLabel* clamped(const QString& value, int maxLines, const QFont& font, QWidget* parent,
                      double alpha = 1.0, const QColor& color = {}) {
    auto* label = new ClampedLabel(value, maxLines, parent);
    label->setFont(font);
    tint(label, alpha, color);
    return label;
}

// Columns take their designed widths when the pane has room and shrink to this when it has not,
// so that every section stays inside the pane.
constexpr int kNarrowestColumn = 96;

// A row of one column: its designed width when there is room, down to kNarrowestColumn when not.
class ColumnRow : public QWidget {
public:
    explicit ColumnRow(int width) : width_(width) {
        setMinimumWidth(kNarrowestColumn);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }

private:
    int width_;
};

// A person or place: the name cut with "…" to whatever width its column gives it (a column narrowed
// to fit the pane must never clip a name mid-letter), asking for the whole name's width.
class DrawerLinkButton : public QToolButton {
public:
    explicit DrawerLinkButton(const QString& name) : name_(name) {
        setText(name);
        // As wide as its name at most, narrower when the column is: never wider than the column.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    const QString& name() const { return name_; }
    QSize sizeHint() const override {
        const QSize shown = QToolButton::sizeHint();
        return {
            shown.width() - fontMetrics().horizontalAdvance(text()) + fontMetrics().horizontalAdvance(name_),
            shown.height()};
    }
    QSize minimumSizeHint() const override {
        return {std::min(sizeHint().width(), kNarrowestColumn / 2), QToolButton::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QToolButton::resizeEvent(event);
        refit();
    }
    void changeEvent(QEvent* event) override {
        QToolButton::changeEvent(event);
        if (event->type() == QEvent::FontChange) refit();
    }

private:
    void refit() {
        const int chrome = QToolButton::sizeHint().width() - fontMetrics().horizontalAdvance(text());
        const QString shown = fontMetrics().elidedText(name_, Qt::ElideRight, std::max(0, width() - chrome));
        if (shown != text()) setText(shown);
        setToolTip(shown == name_ ? QString() : name_);
    }
    QString name_;
};

// A column of rows that scrolls: it asks for its rows' width and its scroll bar's beside them. A
// scroll area's own hint leaves out a bar shown as needed, so a column of more rows than fit was
// given its rows' width and the bar took its room from them ("Aristar…" with the pane half empty).
class RowsColumn : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
        return hint;
    }
};

constexpr double kSecondary = 0.65;
constexpr double kTertiary = 0.6;

}  // namespace

DrawerView::DrawerView(desk::LayoutController& controller, platform::Settings& settings, std::int64_t book,
                       std::int64_t chapter, QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings), book_(book), chapter_(chapter) {
    setObjectName(QStringLiteral("drawerView"));
    setAccessibleName(QString::fromUtf8(accessibleLabel));
    setFixedHeight(stripHeight);
    setAutoFillBackground(true);
    applyMaterial();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("drawerScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    layout->addWidget(scroll_);
    scroll_->viewport()->installEventFilter(this);
    connect(&controller_, &desk::LayoutController::layoutChanged, this, &DrawerView::reload);
    connect(&settings_, &platform::Settings::changed, this, &DrawerView::reload);
    reload();
    // The sections' colours are set as they are made.
    platform::AppearanceFollower::follow(this, [this] {
        applyMaterial();
        const int scroll = scroll_->horizontalScrollBar()->value();
        reload();
        scroll_->horizontalScrollBar()->setValue(scroll);
    });
}

// The window colour, a little translucent. Read from around the drawer: its own is the old one.
void DrawerView::applyMaterial() {
    QPalette translucent = palette();
    QColor material =
        (parentWidget() ? parentWidget()->palette() : QApplication::palette()).color(QPalette::Window);
    material.setAlphaF(0.85);
    translucent.setColor(QPalette::Window, material);
    setPalette(translucent);
}

int DrawerView::sectionHeightNow() const {
    // The strip's own scroll bar, when the sections are wider than the pane, takes room from below:
    // the sections give it up rather than run under the bar or past the drawer's edge.
    const int room = scroll_ ? scroll_->viewport()->height() - 24 : sectionHeight;
    return std::clamp(room, 40, sectionHeight);
}

void DrawerView::fitSections() {
    const int height = sectionHeightNow();
    if (QWidget* strip = scroll_->widget())
        for (QWidget* box :
             strip->findChildren<QWidget*>(QStringLiteral("drawerSection"), Qt::FindDirectChildrenOnly))
            if (box->height() != height || box->minimumHeight() != height) box->setFixedHeight(height);
}

bool DrawerView::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) fitSections();
    return QWidget::eventFilter(watched, event);
}

double DrawerView::scaled(double base) const {
    return base * desk::factor(desk::currentUITextScale(settings_));
}

void DrawerView::setChapter(std::int64_t book, std::int64_t chapter) {
    if (book == book_ && chapter == chapter_) return;
    book_ = book;
    chapter_ = chapter;
    reload();
}

void DrawerView::reload() {
    content_ = desk::DrawerContent::load(controller_.stores().apparatus(), book_, chapter_);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("drawerSections"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(22);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Without the apparatus store nothing is drawn below the divider.
    if (content_.hasStore)
        for (const auto section : content_.sections())
            row->addWidget(this->section(section), 0, Qt::AlignTop);
    row->addStretch(1);
    scroll_->setWidget(strip);  // deletes the previous sections
    setVisible(true);
    scroll_->setVisible(content_.hasStore);
    setAutoFillBackground(content_.hasStore);
}

QWidget* DrawerView::section(desk::DrawerContent::Section kind) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("drawerSection"));
    box->setFixedHeight(sectionHeightNow());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* title =
        text(desk::DrawerContent::title(kind).toUpper(), uiFont(scaled(10), QFont::DemiBold), box, kTertiary);
    title->setObjectName(QStringLiteral("drawerSectionTitle"));
    column->addWidget(title);
    // Each column of rows scrolls inside the section; a bar shows when it holds more than fits.
    // People and places stand in two columns side by side, so that a chapter's places are not
    // pushed out of sight below its people.
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(14);
    int rowsWidth = 0;
    const auto rowsColumn = [&](const std::function<void(QVBoxLayout*)>& fill) {
        auto* scroll = new RowsColumn(box);
        scroll->setObjectName(QStringLiteral("drawerColumn"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto* rows = new QWidget;
        rows->setAutoFillBackground(false);
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        fill(list);
        // Rows at the top through a closing stretch, not the layout's own alignment: an aligned layout is
        // given the height of its size hint, which counts a wrapping row as one line, and squeezes it.
        list->addStretch(1);
        scroll->setWidget(rows);
        // Each column its rows' width: equal stretches would halve the room whatever the names.
        columns->addWidget(scroll);
        rowsWidth += rows->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                     (rowsWidth > 0 ? columns->spacing() : 0);
    };
    using Section = desk::DrawerContent::Section;
    switch (kind) {
        case Section::profiles:
            rowsColumn([&](QVBoxLayout* list) {
                for (const auto& profile : content_.profiles) list->addWidget(profileRow(profile));
            });
            break;
        case Section::topics:
            rowsColumn([&](QVBoxLayout* list) {
                for (const auto& tag : content_.topics) list->addWidget(topicRow(tag));
            });
            break;
        case Section::glosses:
            rowsColumn([&](QVBoxLayout* list) {
                for (const auto& gloss : content_.glosses) list->addWidget(glossRow(gloss));
            });
            break;
        case Section::peopleAndPlaces:
            if (!content_.people.isEmpty())
                rowsColumn([&](QVBoxLayout* list) {
                    for (const auto& person : content_.people)
                        list->addWidget(
                            linkRow(QStringLiteral("person"), person.name, person.id, std::nullopt));
                });
            if (!content_.places.isEmpty())
                rowsColumn([&](QVBoxLayout* list) {
                    for (const auto& place : content_.places)
                        list->addWidget(linkRow(QStringLiteral("mappin.and.ellipse"), place.name,
                                                std::nullopt, place.id));
                });
            break;
    }
    column->addLayout(columns, 1);
    box->setMinimumWidth(
        std::max(kNarrowestColumn * int(std::max(1, columns->count())), title->sizeHint().width()));
    // As wide as its rows, and never narrower than its heading ("PEOPLE & PLACES") where there is room.
    box->setMaximumWidth(std::max(rowsWidth, title->sizeHint().width()));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

QWidget* DrawerView::profileRow(const corpus::ApparatusProfile& profile) {
    auto* row = new ColumnRow(230);
    row->setObjectName(QStringLiteral("drawerProfileRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    // The reader's words only: the kind ("person", "place"), never the store's key.
    header->addWidget(clamped(profile.name, 1, uiFont(scaled(13), QFont::DemiBold), row));
    if (!profile.kind.isEmpty()) header->addWidget(text(profile.kind, uiFont(scaled(10)), row, kTertiary));
    header->addStretch(1);
    column->addLayout(header);
    if (profile.definition) {
        // Three lines at most, the last one ending in an ellipsis: a label cut by a height limit
        // would show half lines and run into the next profile.
        column->addWidget(clamped(*profile.definition, 3, uiFont(scaled(10.5)), row, kSecondary));
    }
    return row;
}

QWidget* DrawerView::topicRow(const corpus::TopicTag& tag) {
    auto* row = new ColumnRow(200);
    row->setObjectName(QStringLiteral("drawerTopicRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    const QColor accent = palette().color(QPalette::Highlight);
    header->addWidget(text(QStringLiteral("\u25B8"), uiFont(scaled(10.5)), row, 1.0, accent));
    // The thread's name; its key ("jesus-the-christ") is the store's, not the reader's.
    header->addWidget(clamped(tag.name.toUpper(), 1, uiFont(scaled(10.5), QFont::DemiBold), row), 1);
    column->addLayout(header);
    if (!tag.links.isEmpty()) column->addWidget(clamped(tag.links, 1, uiFont(scaled(10)), row, kSecondary));
    return row;
}

QWidget* DrawerView::glossRow(const corpus::GlossEntry& gloss) {
    auto* row = new ColumnRow(220);
    row->setObjectName(QStringLiteral("drawerGlossRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    line->addWidget(text(gloss.word.toUpper(), uiFont(scaled(10.5), QFont::Bold), row, 1.0,
                         palette().color(QPalette::Highlight)),
                    0, Qt::AlignTop);
    // Three lines at most beside the word, cut with "…": never drawn past the row into the next.
    line->addWidget(clamped(gloss.definition, 3, uiFont(scaled(10.5)), row, kSecondary), 1, Qt::AlignTop);
    return row;
}

QWidget* DrawerView::linkRow(const QString& symbol, const QString& name, std::optional<std::int64_t> person,
                             std::optional<std::int64_t> place) {
    auto* button = new DrawerLinkButton(name);
    button->setObjectName(person ? QStringLiteral("drawerPerson") : QStringLiteral("drawerPlace"));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(uiFont(scaled(10.5)));
    button->setMaximumWidth(180);
    button->setIcon(platform::SymbolIcon::icon(symbol, scaled(10.5), palette().color(QPalette::Highlight)));
    button->setCursor(Qt::PointingHandCursor);
    QPointer<desk::LayoutController> controller(&controller_);
    // The controller's change can replace this drawer: run the open on the next turn.
    connect(button, &QToolButton::clicked, this, [controller, person, place] {
        QTimer::singleShot(0, controller, [controller, person, place] {
            if (controller) controller->opener().openPersonOrPlace(person, place);
        });
    });
    return button;
}

}  // namespace app
