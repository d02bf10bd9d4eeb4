#include "app/modules/ModulesSheet.h"

#include "DodozadAre/Tokens.h"
#include "app/sessions/SheetStyle.h"
#include "desk/UITextScale.h"
#include "modules/ModuleRowText.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

using Kind = modules::ModuleCatalog::Phase::Kind;
using Phase = modules::ModuleCatalog::Phase;

// The system's orange and green, a little deeper in the light appearance so they read on white.
QColor orange() {
    return DodozadAre::Tokens::appearanceOf(QApplication::palette()) == DodozadAre::Appearance::dark
               ? QColor("#FF9F0A")
               : QColor("#C76A00");
}
QColor green() {
    return DodozadAre::Tokens::appearanceOf(QApplication::palette()) == DodozadAre::Appearance::dark
               ? QColor("#32D74B")
               : QColor("#248A3D");
}
QColor accent() {
    return DodozadAre::Tokens::accent().resolve(DodozadAre::Tokens::appearanceOf(QApplication::palette()));
}
QColor secondary() { return QApplication::palette().color(QPalette::PlaceholderText); }

void tint(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QHBoxLayout* hstack(QWidget* widget, int spacing) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A small indeterminate indicator.
QProgressBar* busyIndicator(QWidget* parent) {
    auto* busy = new QProgressBar(parent);
    busy->setObjectName("busy");
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(16, 8);
    return busy;
}

}  // namespace

ModulesSheet::ModulesSheet(desk::ModuleManager& manager, modules::ModuleCatalog& catalog,
                           platform::Settings& settings, QWidget* parent)
    : QDialog(parent), manager_(&manager), catalog_(&catalog), settings_(settings) {
    setObjectName("modulesSheet");
    setWindowTitle("Data Modules");
    setWindowModality(Qt::WindowModal);
    // The sheet grows with the interface text and may be resized; rows wrap their texts so that the
    // buttons always stay in view.
    const double scale = desk::factor(desk::currentUITextScale(settings));
    setMinimumWidth(int(std::lround(480 * std::min(scale, 1.4))));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildHeader());
    layout->addWidget(buildCatalogAddress());
    layout->addWidget(divider(this));
    layout->addWidget(buildModuleList(), 1);
    layout->addWidget(divider(this));
    layout->addWidget(buildFooter());

    connect(&manager, &desk::ModuleManager::changed, this, &ModulesSheet::rebuild);
    connect(&catalog, &modules::ModuleCatalog::entriesChanged, this, &ModulesSheet::rebuild);
    connect(&catalog, &modules::ModuleCatalog::bundledHashesChanged, this, &ModulesSheet::rebuild);
    connect(&catalog, &modules::ModuleCatalog::fetchStateChanged, this, &ModulesSheet::updateCatalogStatus);
    connect(&catalog, &modules::ModuleCatalog::phaseChanged, this, &ModulesSheet::onPhaseChanged);
    rebuild();
    updateCatalogStatus();
    resize(std::max(int(std::lround(sheetWidth * scale)), sizeHint().width()),
           int(std::lround(560 * std::max(1.0, scale))));
    // The rows' colours are set as they are made.
    platform::AppearanceFollower::follow(this, [this] {
        const int offset = scroll_->verticalScrollBar()->value();
        rebuild();
        updateCatalogStatus();
        tint(relaunchNote_, secondary());
        if (addressProblem_) tint(addressProblem_, orange());
        rowsLayout_->activate();
        scroll_->verticalScrollBar()->setValue(offset);
    });
}

ModulesSheet::~ModulesSheet() = default;

QWidget* ModulesSheet::buildHeader() {
    auto* header = new QWidget(this);
    auto* headerLayout = hstack(header, 8);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    title_ = label("Data Modules", 15, "titleLabel", QFont::DemiBold);
    headerLayout->addWidget(title_);
    headerLayout->addStretch();
    done_ = new QPushButton("Done", header);
    done_->setObjectName("doneButton");
    done_->setFont(sessions::scaledFont(settings_, 10.5));
    done_->setDefault(true);
    done_->setAutoDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    headerLayout->addWidget(done_);
    return header;
}

// Where the modules come from: a reader pointed at a catalog by their church or group sets it here.
QWidget* ModulesSheet::buildCatalogAddress() {
    auto* address = new QWidget(this);
    address->setObjectName("catalogAddress");
    auto* addressColumn = new QVBoxLayout(address);
    addressColumn->setContentsMargins(16, 0, 16, 10);
    addressColumn->setSpacing(4);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(8);
    QLabel* addressLabel = label("Catalog address", 10.5, "catalogAddressLabel");
    addressRow->addWidget(addressLabel);
    addressField_ = new QLineEdit(address);
    addressField_->setObjectName("catalogAddressField");
    addressField_->setFont(sessions::scaledFont(settings_, 10.5));
    addressField_->setPlaceholderText("https://example.org/modules.json");
    addressField_->setText(settings_.stringValue(modules::ModuleCatalog::catalogURLKey).trimmed());
    addressLabel->setBuddy(addressField_);
    addressRow->addWidget(addressField_, 1);
    QPushButton* useAddress = smallButton("Use", "useCatalogAddress");
    addressRow->addWidget(useAddress);
    addressColumn->addLayout(addressRow);
    addressProblem_ = label(QString(), 10, "catalogAddressProblem");
    addressProblem_->setWordWrap(true);
    addressProblem_->hide();
    addressColumn->addWidget(addressProblem_);
    connect(useAddress, &QPushButton::clicked, this, &ModulesSheet::applyCatalogAddress);
    // Return in the field sets the address; it must not reach "Done", the sheet's default button.
    addressField_->installEventFilter(this);
    return address;
}

QScrollArea* ModulesSheet::buildModuleList() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("moduleList");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_ = scroll;
    scroll->setMinimumHeight(listMinimumHeight);
    rows_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(16, 8, 16, 8);
    rowsLayout_->setSpacing(6);
    scroll->setWidget(rows_);
    return scroll;
}

// The footer's texts wrap rather than being cut at the sheet's edge.
QWidget* ModulesSheet::buildFooter() {
    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 10, 16, 10);
    footerLayout->setSpacing(4);
    catalogStatus_ = new QWidget(footer);
    catalogStatus_->setObjectName("catalogStatus");
    footerLayout->addWidget(catalogStatus_);
    relaunchNote_ = label("Downloads apply after relaunch", 10.5, "relaunchNote");
    relaunchNote_->setWordWrap(true);
    relaunchNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // the full width, set to the right
    tint(relaunchNote_, secondary());
    footerLayout->addWidget(relaunchNote_);
    return footer;
}

QLabel* ModulesSheet::label(const QString& text, double size, const QString& name, QFont::Weight weight) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setFont(sessions::scaledFont(settings_, size, weight));
    return l;
}

QPushButton* ModulesSheet::smallButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // Buttons grow with the interface text like the rows they act on.
    button->setFont(sessions::scaledFont(settings_, 9.5));
    return button;
}

QWidget* ModulesSheet::row(const QString& moduleID) const {
    return rows_->findChild<QWidget*>("moduleRow." + moduleID, Qt::FindDirectChildrenOnly);
}

QString ModulesSheet::heldKey(const QWidget* row) {
    const QString name = row->objectName();
    if (name.startsWith("moduleRow.")) return name;
    // Item identifiers are unique within their module only.
    if (name.startsWith("itemRow.") && row->parentWidget())
        return row->parentWidget()->objectName() + "/" + name;
    return {};
}

void ModulesSheet::rememberHeights() {
    for (QWidget* w : rows_->findChildren<QWidget*>()) {
        const QString key = heldKey(w);
        if (!key.isEmpty()) heldHeights_[key] = std::max(heldHeights_.value(key), w->height());
    }
}

void ModulesSheet::holdHeight(QWidget* row) {
    if (const int h = heldHeights_.value(heldKey(row))) row->setMinimumHeight(h);
}

bool ModulesSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == addressField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyCatalogAddress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ModulesSheet::resizeEvent(QResizeEvent* event) {
    // Another width wraps the texts anew: heights held for the old one no longer apply.
    heldHeights_.clear();
    for (QWidget* w : rows_->findChildren<QWidget*>())
        if (!heldKey(w).isEmpty()) w->setMinimumHeight(0);
    QDialog::resizeEvent(event);
}

void ModulesSheet::applyCatalogAddress() {
    const QString text = addressField_->text().trimmed();
    if (!text.isEmpty()) {
        if (const auto problem = modules::ModuleCatalog::catalogAddressProblem(text)) {
            addressProblem_->setText(*problem);
            tint(addressProblem_, orange());
            addressProblem_->show();
            return;
        }
    }
    addressProblem_->hide();
    settings_.setValue(modules::ModuleCatalog::catalogURLKey, text);
    if (!catalog_) return;
    if (catalog_->fetchState().kind == modules::ModuleCatalog::FetchState::Kind::loading) {
        // The running fetch asks the old address: stop it, then ask the new one.
        disconnect(refetchAfterCancel_);
        refetchAfterCancel_ = connect(catalog_, &modules::ModuleCatalog::fetchFinished, this, [this] {
            disconnect(refetchAfterCancel_);
            QMetaObject::invokeMethod(this, &ModulesSheet::fetch, Qt::QueuedConnection);
        });
        catalog_->cancelRefresh();
        return;
    }
    if (text.isEmpty()) {
        updateCatalogStatus();
        return;
    }
    fetch();
}

void ModulesSheet::rebuild() {
    if (!manager_ || !catalog_) return;
    rememberHeights();
    const int offset = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // A button of a row that goes (Cancel at a download's end) would hand the focus on to the list's
    // first control, and the list would scroll up to show it: the list keeps the focus instead.
    if (QWidget* focus = QApplication::focusWidget(); focus && scroll_ && rows_->isAncestorOf(focus))
        scroll_->setFocus(Qt::OtherFocusReason);
    shown_.clear();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deferred (its own button may have asked for this), and nameless until it goes.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    for (const desk::ModuleManager::Module& module : desk::ModuleManager::modules())
        rowsLayout_->addWidget(makeRow(module));
    rowsLayout_->addStretch();
    if (scroll_) {
        rowsLayout_->activate();
        scroll_->verticalScrollBar()->setValue(offset);
        // The list's height settles when the scroll area takes the new rows' layout: the place is
        // set again then, should the range have shrunk and grown back on the way.
        QTimer::singleShot(0, this, [this, offset, list = QPointer<QScrollArea>(scroll_)] {
            if (list) list->verticalScrollBar()->setValue(offset);
        });
    }
}

QWidget* ModulesSheet::makeRow(const desk::ModuleManager::Module& module) {
    auto* rowWidget = new QWidget(rows_);
    rowWidget->setObjectName("moduleRow." + module.id);
    holdHeight(rowWidget);
    auto* column = new QVBoxLayout(rowWidget);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);

    const bool external = manager_->externalIDs().contains(module.id);
    const bool builtIn = desk::ModuleManager::builtInSize(module.id).has_value();
    const auto found = catalog_->entries().constFind(module.id);
    const modules::ModuleCatalog::Entry* entry = found == catalog_->entries().constEnd() ? nullptr : &*found;
    const modules::ModuleCatalog::Phase phase = catalog_->phase(module.id);
    const QSet<QString> present =
        entry && entry->items ? desk::ModuleManager::installedItemIDs(module.id) : QSet<QString>();

    auto* top = new QWidget(rowWidget);
    auto* topLayout = hstack(top, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = label(module.name, 13, "name", QFont::Medium);
    name->setWordWrap(true);
    texts->addWidget(name);
    QLabel* detail = label(modules::ModuleRowText::detailText(module, entry), 10.5, "detail");
    detail->setWordWrap(true);
    tint(detail, secondary());
    texts->addWidget(detail);
    QLabel* status = label(modules::ModuleRowText::statusLine(module, *manager_), 10, "status");
    status->setWordWrap(true);
    tint(status, external ? accent() : secondary());
    texts->addWidget(status);
    if (phase.kind == Kind::failed) {
        QLabel* failure = label(phase.text, 10, "failure");
        failure->setWordWrap(true);
        tint(failure, orange());
        texts->addWidget(failure);
    }
    topLayout->addLayout(texts, 1);
    topLayout->addWidget(
        makePhaseGroup(module.id, phase,
                       [&] { return makeActions(module, entry, external, builtIn, present); }),
        0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(top);

    if (entry && entry->items) {
        const QList<modules::ModuleCatalog::Item>& items = *entry->items;
        qsizetype missing = 0;
        for (const modules::ModuleCatalog::Item& item : items) missing += !present.contains(item.id);
        const bool open = expanded_.contains(module.id);
        auto* toggle = new QToolButton(rowWidget);
        toggle->setObjectName("itemsToggle");
        toggle->setAutoRaise(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const QColor colour = missing > 0 ? accent() : secondary();
        const QFont chevronFont = sessions::scaledFont(settings_, 9, QFont::DemiBold);
        toggle->setIcon(platform::SymbolIcon::icon(open ? "chevron.down" : "chevron.right",
                                                   chevronFont.pointSizeF(), colour,
                                                   platform::SymbolIcon::Weight::semibold));
        toggle->setText(modules::ModuleRowText::itemPackSummary(items.size(), missing));
        toggle->setFont(sessions::scaledFont(settings_, 10.5));
        tint(toggle, colour);
        const QString id = module.id;
        connect(toggle, &QToolButton::clicked, this, [this, id] {
            if (!expanded_.remove(id)) expanded_.insert(id);
            heldHeights_.remove("moduleRow." + id);  // the list opens or closes: the row may shrink
            QMetaObject::invokeMethod(this, &ModulesSheet::rebuild, Qt::QueuedConnection);
        });
        column->addWidget(toggle, 0, Qt::AlignLeft);
        if (open)
            for (const modules::ModuleCatalog::Item& item : items) {
                QWidget* itemRow = makeItemRow(item, *entry, present.contains(item.id));
                column->addWidget(itemRow);  // parented here, so that its key names its module
                holdHeight(itemRow);
            }
    }
    return rowWidget;
}

QWidget* ModulesSheet::makeItemRow(const modules::ModuleCatalog::Item& item,
                                   const modules::ModuleCatalog::Entry& entry, bool installed) {
    const QString key = modules::ModuleCatalog::itemKey(entry.id, item.id);
    const modules::ModuleCatalog::Phase phase = catalog_->phase(key);
    auto* itemRow = new QWidget;
    itemRow->setObjectName("itemRow." + item.id);
    auto* layout = hstack(itemRow, 12);
    layout->setContentsMargins(14, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = label(item.name, 10.5, "name");
    name->setWordWrap(true);
    texts->addWidget(name);
    if (phase.kind == Kind::failed) {
        QLabel* failure = label(phase.text, 10, "failure");
        failure->setWordWrap(true);
        tint(failure, orange());
        texts->addWidget(failure);
    }
    layout->addLayout(texts, 1);
    layout->addWidget(makePhaseGroup(key, phase, [&]() -> QWidget* {
        if (installed) {
            QLabel* done = label("Installed", 10, "installed");
            tint(done, secondary());
            return done;
        }
        QPushButton* download =
            smallButton("Download (" + modules::ModuleCatalog::byteCount(item.bytes) + ")", "download");
        QPointer<modules::ModuleCatalog> catalog = catalog_;
        QPointer<desk::ModuleManager> manager = manager_;
        connect(download, &QPushButton::clicked, this, [catalog, manager, item, entry] {
            if (catalog && manager) catalog->downloadItem(item, entry, manager);
        });
        return download;
    }));
    return itemRow;
}

QWidget* ModulesSheet::makePhaseGroup(const QString& key, const modules::ModuleCatalog::Phase& phase,
                                      const std::function<QWidget*()>& actions) {
    Shown& shown = shown_[key];
    shown.kind = phase.kind;
    auto* group = new QWidget;
    switch (phase.kind) {
        case Kind::downloading: {
            auto* layout = hstack(group, 8);
            auto* bar = new QProgressBar(group);
            bar->setObjectName("progress");
            bar->setRange(0, 1000);
            bar->setValue(int(std::lround(std::clamp(phase.fraction, 0.0, 1.0) * 1000)));
            bar->setTextVisible(false);
            bar->setFixedWidth(progressWidth);
            QLabel* percent = label(
                QLocale().toString(std::lround(phase.fraction * 100)) + QLocale().percent(), 10.5, "percent");
            QFont mono = percent->font();
            mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            percent->setFont(mono);
            tint(percent, secondary());
            QLabel* amount = label(modules::ModuleCatalog::progressText(phase), 10, "progressText");
            tint(amount, secondary());
            // The percentage and the amount keep the width of their widest text for the whole
            // download, so the row's own texts beside them never wrap anew as the figures change
            // (and every row below stays where it is).
            percent->setFixedWidth(QFontMetrics(percent->font())
                                       .horizontalAdvance(QLocale().toString(100) + QLocale().percent()));
            const QFontMetrics amountMetrics(amount->font());
            int widest = amountMetrics.horizontalAdvance(amount->text());
            const qint64 total = std::max(phase.total, phase.received);
            for (double secondsLeft : {59.0, 3540.0})
                widest =
                    std::max(widest, amountMetrics.horizontalAdvance(modules::ModuleCatalog::progressText(
                                         Phase::downloading(1, total, total, secondsLeft))));
            amount->setFixedWidth(widest);
            QPushButton* cancel = smallButton("Cancel", "cancel");
            QPointer<modules::ModuleCatalog> catalog = catalog_;
            connect(cancel, &QPushButton::clicked, this, [catalog, key] {
                if (catalog) catalog->cancel(key);
            });
            auto* meter = new QVBoxLayout;
            meter->setSpacing(1);
            auto* barLine = new QHBoxLayout;
            barLine->setSpacing(8);
            barLine->addWidget(bar);
            barLine->addWidget(percent);
            meter->addLayout(barLine);
            meter->addWidget(amount);
            layout->addLayout(meter);
            layout->addWidget(cancel);
            shown.bar = bar;
            shown.percent = percent;
            shown.amount = amount;
            break;
        }
        case Kind::verifying: {
            auto* layout = hstack(group, 6);
            layout->addWidget(busyIndicator(group));
            QLabel* verifying = label("Verifying…", 10.5, "verifying");
            tint(verifying, secondary());
            layout->addWidget(verifying);
            break;
        }
        case Kind::installed: {
            auto* layout = hstack(group, 4);
            const QFont font = sessions::scaledFont(settings_, 10.5);
            auto* icon = new QLabel(group);
            icon->setPixmap(platform::SymbolIcon::pixmap("checkmark.circle", font.pointSizeF(), green(),
                                                         platform::SymbolIcon::Weight::regular,
                                                         devicePixelRatioF()));
            QLabel* badge = label("Installed — relaunch to use", 10.5, "installedBadge");
            tint(badge, green());
            layout->addWidget(icon);
            layout->addWidget(badge);
            break;
        }
        case Kind::idle:
        case Kind::failed: {
            auto* layout = hstack(group, 8);
            layout->addWidget(actions());
            break;
        }
    }
    return group;
}

QWidget* ModulesSheet::makeActions(const desk::ModuleManager::Module& module,
                                   const modules::ModuleCatalog::Entry* entry, bool external, bool builtIn,
                                   const QSet<QString>& present) {
    auto* actions = new QWidget;
    actions->setObjectName("actions");
    auto* layout = hstack(actions, 8);
    QPointer<modules::ModuleCatalog> catalog = catalog_;
    QPointer<desk::ModuleManager> manager = manager_;
    if (entry) {
        const modules::ModuleCatalog::Entry copy = *entry;
        const auto download = [this, catalog, manager, copy](QPushButton* button) {
            connect(button, &QPushButton::clicked, this, [catalog, manager, copy] {
                if (catalog && manager) catalog->download(copy, manager);
            });
        };
        if (entry->items) {
            qsizetype missing = 0;
            for (const modules::ModuleCatalog::Item& item : *entry->items)
                missing += !present.contains(item.id);
            if (missing >= 2 && entry->itemsOnly != true) {
                QPushButton* all = smallButton(
                    "Download all (" + modules::ModuleCatalog::byteCount(entry->bytes) + ")", "downloadAll");
                download(all);
                layout->addWidget(all);
            }
        } else if (catalog_->updateAvailable(module.id, *manager_)) {
            const QString verb = !external && !builtIn ? "Download" : "Update";
            QPushButton* button =
                smallButton(verb + " (" + modules::ModuleCatalog::byteCount(entry->bytes) + ")", "download");
            download(button);
            layout->addWidget(button);
        }
    }
    if (external) {
        QPushButton* remove = smallButton("Remove", "remove");
        connect(remove, &QPushButton::clicked, this, [this, module] { askRemoval(module); });
        layout->addWidget(remove);
    } else if (!builtIn && !entry) {
        QLabel* missing = label("Not installed", 10.5, "notInstalled");
        tint(missing, orange());
        layout->addWidget(missing);
    }
    return actions;
}

void ModulesSheet::askRemoval(const desk::ModuleManager::Module& module) {
    pendingRemoval_ = module;
    if (confirmation_) confirmation_->deleteLater();
    auto* box =
        new QMessageBox(QMessageBox::Warning, "Data Modules",
                        "Remove the external copy of " + module.name + "?", QMessageBox::Cancel, this);
    box->setObjectName("removalConfirmation");
    box->setInformativeText("The bundled copy (if this build carries one) takes over after relaunch.");
    QPushButton* remove = box->addButton("Remove", QMessageBox::DestructiveRole);
    remove->setObjectName("confirmRemove");
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        if (box->clickedButton() == remove && pendingRemoval_ && manager_) {
            try {
                manager_->removeExternal(pendingRemoval_->id);
            } catch (const std::exception&) {
                // A failed removal is silent: the row stays as it was.
            }
        }
        pendingRemoval_.reset();
    });
    confirmation_ = box;
    box->open();
}

void ModulesSheet::updateCatalogStatus() {
    if (!catalog_) return;
    qDeleteAll(catalogStatus_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete catalogStatus_->layout();
    auto* layout = hstack(catalogStatus_, 6);
    const modules::ModuleCatalog::FetchState& state = catalog_->fetchState();
    if (!catalog_->catalogURL() && state.kind != modules::ModuleCatalog::FetchState::Kind::loading) {
        // Nothing to retry: say what a catalog is for and where its address goes.
        QLabel* text = label(
            "No module catalog is set. Enter a catalog's address above to download "
            "modules and updates; the modules bundled with the app work without one.",
            10.5, "catalogText");
        text->setWordWrap(true);
        tint(text, secondary());
        layout->addWidget(text, 1);
        for (QWidget* child : catalogStatus_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
        return;
    }
    switch (state.kind) {
        case modules::ModuleCatalog::FetchState::Kind::idle:
        case modules::ModuleCatalog::FetchState::Kind::loaded: {
            QLabel* text = label(QString("Catalog: %1 modules available").arg(catalog_->entries().size()),
                                 10.5, "catalogText");
            text->setWordWrap(true);
            tint(text, secondary());
            layout->addWidget(text, 1);
            break;
        }
        case modules::ModuleCatalog::FetchState::Kind::loading: {
            layout->addWidget(busyIndicator(catalogStatus_));
            QLabel* text = label("Checking the module catalog…", 10.5, "catalogText");
            tint(text, secondary());
            layout->addWidget(text);
            break;
        }
        case modules::ModuleCatalog::FetchState::Kind::failed: {
            QLabel* text = label("Catalog unavailable — " + state.text, 10.5, "catalogText");
            text->setWordWrap(true);
            tint(text, orange());
            layout->addWidget(text, 1);
            QPushButton* retry = smallButton("Retry", "retry");
            connect(retry, &QPushButton::clicked, this, &ModulesSheet::fetch);
            layout->addWidget(retry);
            break;
        }
    }
    for (QWidget* child : catalogStatus_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

void ModulesSheet::onPhaseChanged(const QString& key) {
    if (!catalog_) return;
    const modules::ModuleCatalog::Phase phase = catalog_->phase(key);
    const auto shown = shown_.constFind(key);
    // A progress report moves the bar in place; any other change shows other controls.
    if (shown != shown_.constEnd() && shown->kind == Kind::downloading && phase.kind == Kind::downloading &&
        shown->bar && shown->percent) {
        shown->bar->setValue(int(std::lround(std::clamp(phase.fraction, 0.0, 1.0) * 1000)));
        shown->percent->setText(QLocale().toString(std::lround(phase.fraction * 100)) + QLocale().percent());
        if (shown->amount) shown->amount->setText(modules::ModuleCatalog::progressText(phase));
        return;
    }
    if (shown == shown_.constEnd() && phase.kind == Kind::idle) return;
    rebuild();
}

void ModulesSheet::fetch() {
    if (!catalog_) return;
    fetchStarted_ = true;
    catalog_->refresh();
}

void ModulesSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) fetch();
}

void ModulesSheet::done(int result) {
    // The fetch belongs to the showing; downloads belong to the catalog and go on.
    if (fetchStarted_ && catalog_) catalog_->cancelRefresh();
    fetchStarted_ = false;
    if (confirmation_) confirmation_->close();
    QDialog::done(result);
}

}  // namespace app
