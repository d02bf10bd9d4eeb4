/*
 * Builds the sidebar list from the stores that are present and turns clicks and drags on its rows
 * into new tabs. The constructor lays out a header, a stretch and a hint; render() then compares
 * entries() with the list last shown, reuses or creates row widgets between header and stretch,
 * and reapplies fonts and colours. It runs again on layoutChanged and when the text scale setting
 * changes. Rows hold their own hover and press state, paint themselves, and ask detail() for a
 * tooltip through their parent rail. A click travels from the row's addRequested signal to the
 * controller on a later turn of the event loop.
 */
#include "app/shell/ModuleRail.h"

#include "DodozadAre/ChromeColors.h"
#include "app/panes/DragSource.h"
#include "app/popovers/UIFont.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "desk/UITextScale.h"
#include "layout_model/DragPayload.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace app {

using layout_model::TabKind;

namespace {

// Sizes at scale 1. They are multiplied by the interface scale where they are used, so a row's 12
// becomes 15 at a factor of 1.25.
constexpr double headerBase = 10;
constexpr double hintBase = 9;
constexpr double rowBase = 12;
constexpr double hoverSymbolBase = 11;

// "A, B and C"; past `most` names, the first ones and how many more.
QString namesList(const QStringList& names, qsizetype most) {
    // One place of `most` goes to the "and N more" part, so most - 1 names are spelled out. With
    // five names and most = 3 this gives "A, B and 3 more"; with exactly three it falls through to
    // "A, B and C".
    if (names.size() > most)
        return names.mid(0, most - 1).join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(names.size() - (most - 1));
    // value(0) yields an empty string for an empty list, which lets describe() in detail() switch
    // to its fallback text.
    if (names.size() <= 1) return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// An id without a display name here is shown as it stands, so a new source still appears in the
// tooltip.
QString topicSourceName(const QString& id) {
    if (id == QLatin1String("nave")) return QStringLiteral("Nave's");
    if (id == QLatin1String("torrey")) return QStringLiteral("Torrey's");
    if (id == QLatin1String("easton")) return QStringLiteral("Easton's");
    return id;
}

}  // namespace

// Runs the detail queries for the whole list at once. The filled detail takes part in Module's
// equality, so these results don't compare equal to the entries() list that render() keeps.
QList<ModuleRail::Module> ModuleRail::modules(desk::StoreRegistry& stores) {
    QList<Module> list = entries(stores);
    for (Module& module : list) module.detail = detail(module.kind, stores);
    return list;
}

// The append order is the order on screen. Scripture, Notes Browser and Research are added without
// a condition, so the list is never empty and the first render() always finds a difference from
// the empty modules_.
QList<ModuleRail::Module> ModuleRail::entries(desk::StoreRegistry& stores) {
    const desk::StoreRegistry::Present present = stores.present();
    QList<Module> list{{TabKind::scripture, QStringLiteral("Scripture"), QStringLiteral("book"), {}}};
    if (present.commentary)
        list.append(
            {TabKind::commentary, QStringLiteral("Commentary"), QStringLiteral("text.book.closed"), {}});
    if (present.geo) list.append({TabKind::map, QStringLiteral("Atlas"), QStringLiteral("map"), {}});
    if (present.dictionary)
        list.append(
            {TabKind::dictionary, QStringLiteral("Dictionary"), QStringLiteral("character.book.closed"), {}});
    if (present.strongs)
        list.append({TabKind::workbench, QStringLiteral("Word Workbench"), QStringLiteral("scroll"), {}});
    // One store feeds two rows, so both appear or disappear together.
    if (present.apparatus) {
        list.append({TabKind::people, QStringLiteral("People & Places"), QStringLiteral("person.2"), {}});
        list.append({TabKind::topics, QStringLiteral("Topics"), QStringLiteral("tag"), {}});
    }
    if (present.library)
        list.append({TabKind::library, QStringLiteral("Library"), QStringLiteral("books.vertical"), {}});
    list.append({TabKind::notes, QStringLiteral("Notes Browser"), QStringLiteral("folder"), {}});
    list.append({TabKind::search, QStringLiteral("Research"), QStringLiteral("magnifyingglass"), {}});
    return list;
}

// Store-backed kinds go through describe(), which treats an empty result and a thrown
// std::exception alike: both give the fallback. That keeps a failed query from escaping into the
// event handler that asks for the tooltip. Kinds that the rail doesn't list give an empty string.
QString ModuleRail::detail(TabKind kind, desk::StoreRegistry& stores) {
    // Each detail line says what the open store holds; a failing query leaves the line generic.
    const auto describe = [](auto&& read, const QString& fallback) {
        try {
            const QString text = read();
            return text.isEmpty() ? fallback : text;
        } catch (const std::exception&) {
            return fallback;
        }
    };
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("The King James Version, typeset to be read");
        case TabKind::commentary:
            return describe(
                [&stores] {
                    QStringList names;
                    if (corpus::CommentaryStore* store = stores.commentary())
                        for (const corpus::CommentarySource& s : store->sources()) names << s.shortName;
                    // More than four names are replaced by a count, so five sources read "5
                    // classic commentators". Because of that test, namesList() is called here with
                    // four names at most and never shortens them.
                    return names.size() > 4 ? QStringLiteral("%1 classic commentators").arg(names.size())
                                            : namesList(names, 4);
                },
                QStringLiteral("Classic commentators"));
        case TabKind::map:
            return QStringLiteral("The biblical world, mapped");
        case TabKind::dictionary:
            return describe(
                [&stores] {
                    QStringList names;
                    if (corpus::DictionaryStore* store = stores.dictionary())
                        for (const corpus::DictionarySource& s : store->sources()) names << s.shortName;
                    return names.join(QStringLiteral(", "));
                },
                QStringLiteral("Bible dictionaries"));
        case TabKind::workbench:
            return QStringLiteral("Greek and Hebrew, word by word");
        case TabKind::people:
            return QStringLiteral("Profiles, places, and the timeline");
        case TabKind::topics:
            return describe(
                [&stores]() -> QString {
                    // A null store returns an empty string, which describe() turns into the
                    // fallback. Otherwise the count comes first and the sources are added if there
                    // are any, as in "120 topical threads — Nave's and Torrey's".
                    corpus::ApparatusStore* store = stores.apparatus();
                    if (!store) return {};
                    QStringList sources;
                    for (const QString& id : store->topicSources()) sources << topicSourceName(id);
                    // The size is taken from the whole topic index, which makes this the costly
                    // line that the tooltip delays until it is wanted.
                    const QString count =
                        QStringLiteral("%1 topical threads").arg(stores.topicIndex().size());
                    return sources.isEmpty() ? count : count + QStringLiteral(" — ") + namesList(sources, 3);
                },
                QStringLiteral("Topical threads"));
        case TabKind::library:
            return describe(
                [&stores] {
                    QStringList titles;
                    if (corpus::LibraryStore* store = stores.library())
                        for (const corpus::LibraryWork& w : store->works()) titles << w.title;
                    return namesList(titles, 3);
                },
                QStringLiteral("Classic works"));
        case TabKind::notes:
            return QStringLiteral("Browse and search the vault");
        case TabKind::search:
            return QStringLiteral("Scripture, notes, and dictionaries");
        default:
            return {};
    }
}

// The header, stretch and hint must be in the column before the first render(), which inserts rows
// from index 1 and styles both labels. The stretch keeps the rows at the top and the hint at the
// bottom.
ModuleRail::ModuleRail(desk::LayoutController& controller, platform::Settings& settings, QWidget* parent)
    : QWidget(parent), controller_(&controller), settings_(settings) {
    setObjectName(QStringLiteral("moduleRail"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    header_ = new QLabel(QStringLiteral("MODULES"), this);
    header_->setObjectName(QStringLiteral("moduleRailHeader"));
    column_->addWidget(header_);
    column_->addStretch(1);
    hint_ = new QLabel(QStringLiteral("Drag into a pane,\nor click to add"), this);
    hint_->setObjectName(QStringLiteral("moduleRailHint"));
    hint_->setContentsMargins(12, 12, 12, 12);
    column_->addWidget(hint_);
    connect(&controller, &desk::LayoutController::layoutChanged, this, &ModuleRail::render);
    // Other settings don't affect the rail, so their changes are filtered out by key.
    connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::uiTextScaleKey)) render();
    });
    render();
    platform::AppearanceFollower::follow(this, [this] { applyColors(); });
}

// Returns null when no row of that kind is shown, as happens when its store isn't present.
ModuleRail::Row* ModuleRail::row(TabKind kind) const {
    for (Row* r : rows_)
        if (r->module().kind == kind) return r;
    return nullptr;
}

// Works in two parts: the row widgets are rearranged only if the list differs, while fonts,
// colours, scale and tooltips are refreshed each time. Does nothing once the controller is gone,
// since the stores are reached through it.
void ModuleRail::render() {
    if (!controller_) return;
    const QList<Module> wanted = entries(controller_->stores());
    if (wanted != modules_) {
        // Starts with the old rows as candidates. Each one that is matched is taken out of `kept`,
        // so what remains after the loop is exactly the rows whose modules are no longer wanted.
        QList<Row*> kept = rows_;
        rows_.clear();
        for (const Module& module : wanted) {
            Row* r = nullptr;
            // Both sides come from entries(), so their detail is empty and the match rests on
            // kind, name and icon.
            for (Row* old : kept)
                if (old->module() == module) r = old;
            if (r) {
                kept.removeOne(r);
            } else {
                r = new Row(module, this);
                const TabKind kind = module.kind;
                QPointer<desk::LayoutController> controller = controller_;
                // The tab is added on a later turn of the event loop, after the row's mouse
                // handler has returned, because a layout change can run render() and retire rows.
                // The controller is the timer's context and is held by a QPointer, so a request
                // still pending when it is destroyed does nothing.
                connect(r, &Row::addRequested, this, [controller, kind] {
                    QTimer::singleShot(0, controller, [controller, kind] {
                        if (controller) controller->addTab(kind);
                    });
                });
            }
            rows_.append(r);
        }
        // Hidden at once so the row leaves the screen and the layout's space now, while
        // deleteLater() puts off its destruction until control is back in the event loop.
        for (Row* gone : kept) {
            gone->hide();
            gone->deleteLater();
        }
        // Index 0 is the header, so row i belongs at i + 1. Taking each row out before putting it
        // back moves kept rows to their new place; for a new row the removal has no effect.
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            column_->removeWidget(rows_[i]);
            column_->insertWidget(int(i) + 1, rows_[i]);
        }
        modules_ = wanted;
    }

    // Sizes follow the interface scale read at every render.
    const double f = desk::factor(desk::currentUITextScale(settings_));
    header_->setFont(uiFont(headerBase * f, QFont::DemiBold));
    // Letter spacing isn't part of what uiFont() is asked for, so it is set on a copy of the font
    // and that copy is put back.
    QFont headerFont = header_->font();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    header_->setFont(headerFont);
    header_->setContentsMargins(12, 12, 12, 4);
    hint_->setFont(uiFont(hintBase * f, QFont::Normal));
    applyColors();
    for (Row* r : rows_) {
        r->setScale(f);
        // Read again when next shown: the stores may have changed since.
        r->setToolTip({});
    }
}

// Each label starts from the rail's current palette and changes just the text colour, so calling
// this again picks up a new appearance instead of building on old colours. Rows need nothing here,
// as they read their palette while painting.
void ModuleRail::applyColors() {
    const QPalette pal = palette();
    QPalette headerPalette = pal;
    headerPalette.setColor(QPalette::WindowText, DodozadAre::chrome::secondary(pal));
    header_->setPalette(headerPalette);
    QPalette hintPalette = pal;
    hintPalette.setColor(QPalette::WindowText, DodozadAre::chrome::tertiary(pal));
    hint_->setPalette(hintPalette);
}

ModuleRail::Row::Row(const Module& module, QWidget* parent) : QWidget(parent), module_(module) {
    setObjectName(QStringLiteral("moduleRow.") + layout_model::rawValue(module.kind));
    setAccessibleName(module_.name + QStringLiteral(" module"));
    // Has Qt repaint the row as the pointer enters and leaves.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The detail line asks the stores (a topic count reads every topic), so it is worked out the first
// time the pointer rests on the row rather than for every row whenever the rail renders.
bool ModuleRail::Row::event(QEvent* event) {
    // The text is set before the base class handles the event, so the same hover shows it. A
    // filled tooltip isn't asked for again until render() empties it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty())
        if (auto* rail = qobject_cast<ModuleRail*>(parentWidget()); rail && rail->controller_)
            setToolTip(detail(module_.kind, rail->controller_->stores()));
    return QWidget::event(event);
}

// An unchanged scale returns early, so the frequent calls from render() cost no new layout. A new
// one changes both the size hint and the painting, hence both updates.
void ModuleRail::Row::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    updateGeometry();
    update();
}

QString ModuleRail::Row::dragText() const { return layout_model::DragPayload::moduleText(module_.kind); }

QFont ModuleRail::Row::nameFont() const { return uiFont(rowBase * scale_, QFont::Normal); }

// The sum must mirror paintEvent(): margin 4, padding 12, symbol slot 18, gap 8, name, gap 8, plus
// symbol, padding 12, margin 4. A name 80 wide with a plus of 13 needs 66 + 80 + 13 = 159. The
// plus is counted even when it isn't drawn, so hovering doesn't move anything, and rounding up
// keeps a fraction from cutting the name.
QSize ModuleRail::Row::sizeHint() const {
    const QFontMetricsF metrics(nameFont());
    const double line = std::max<double>(metrics.height(), platform::SymbolIcon::sideFor(rowBase * scale_));
    const double width = 4 + 12 + 18 + 8 + metrics.horizontalAdvance(module_.name) + 8 +
                         platform::SymbolIcon::sideFor(hoverSymbolBase * scale_) + 12 + 4;
    return {int(std::ceil(width)), int(std::ceil(line + 10))};
}

void ModuleRail::Row::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF box = QRectF(rect()).adjusted(4, 0, -4, 0);
    if (hovered_) {
        QPainterPath path;
        path.addRoundedRect(box, 5, 5);
        QColor fill = pal.color(QPalette::WindowText);
        fill.setAlphaF(0.06);
        painter.fillPath(path, fill);
    }
    const double symbol = platform::SymbolIcon::sideFor(rowBase * scale_);
    double x = box.left() + 12;
    // The symbol is centred in a slot of fixed width 18, so names line up whatever the scale of
    // the symbol.
    platform::SymbolIcon::paint(painter,
                                QRectF(x + (18 - symbol) / 2, (height() - symbol) / 2, symbol, symbol),
                                module_.icon, DodozadAre::chrome::accent(pal));
    x += 18 + 8;
    painter.setFont(nameFont());
    painter.setPen(DodozadAre::chrome::primary(pal));
    const double plus = platform::SymbolIcon::sideFor(hoverSymbolBase * scale_);
    const double right = box.right() - 12;
    // The name's space ends 8 before the plus. At width 159 with a plus of 13, x is 42 and right
    // is 143, which leaves 143 - 13 - 8 - 42 = 80. The max() keeps the width from going negative
    // in a very narrow row.
    painter.drawText(QRectF(x, 0, std::max(0.0, right - plus - 8 - x), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, module_.name);
    if (hovered_)
        platform::SymbolIcon::paint(painter, QRectF(right - plus, (height() - plus) / 2, plus, plus),
                                    QStringLiteral("plus.circle.fill"), DodozadAre::chrome::secondary(pal));
}

void ModuleRail::Row::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void ModuleRail::Row::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}

// A left press is only remembered here; whether it becomes a drag or a click is decided by the
// move and release handlers. Other buttons go to the base class.
void ModuleRail::Row::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressAt_ = event->position().toPoint();
}

void ModuleRail::Row::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        DragSource::isDragMove(pressAt_, event->position().toPoint())) {
        // Cleared before the drag begins, so that a release arriving afterwards doesn't also count
        // as a click and add a second tab.
        pressed_ = false;
        DragSource::exec(this, dragText());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ModuleRail::Row::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both press and release of the left button on this row, so sliding off before
    // letting go cancels it. The result is worked out before pressed_ is reset.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit addRequested();
}

}  // namespace app
