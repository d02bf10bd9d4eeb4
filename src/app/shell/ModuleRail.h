#pragma once
#include "layout_model/TabKind.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace desk {
class LayoutController;
class StoreRegistry;
}  // namespace desk

namespace platform {
class Settings;
}

namespace app {

// The window's sidebar: one row per kind of tab the desk offers, gated by the stores that opened.
// A click adds a tab of that kind to the active pane; dragging a row onto a pane opens it there, or
// in a new pane split off at the edge where it is dropped. The list is recomputed from the stores
// whenever the desk publishes a change; a row keeps its widget while its kind stays in the list.
// A row's detail line (its tooltip) is read from the stores only when first shown.
class ModuleRail : public QWidget {
    Q_OBJECT
public:
    struct Module {
        layout_model::TabKind kind;
        QString name;
        QString icon;
        QString detail;
        bool operator==(const Module&) const = default;
    };

    class Row;

    ModuleRail(desk::LayoutController& controller, platform::Settings& settings, QWidget* parent = nullptr);

    // The entries for the open stores, in rail order. The detail lines name what is installed.
    static QList<Module> modules(desk::StoreRegistry& stores);
    // The same entries without their detail lines, which cost store queries.
    static QList<Module> entries(desk::StoreRegistry& stores);
    // One entry's detail line: a row's tooltip, asked for when the tooltip is first shown.
    static QString detail(layout_model::TabKind kind, desk::StoreRegistry& stores);
    const QList<Module>& shownModules() const { return modules_; }
    QList<Row*> rows() const { return rows_; }
    Row* row(layout_model::TabKind kind) const;
    QLabel* header() const { return header_; }
    QLabel* hint() const { return hint_; }

private:
    void render();
    // The header and hint colours, from the rail's palette; again when the appearance changes.
    void applyColors();

    QPointer<desk::LayoutController> controller_;
    platform::Settings& settings_;
    QList<Module> modules_;
    QList<Row*> rows_;
    QVBoxLayout* column_;
    QLabel* header_;
    QLabel* hint_;
};

// One module row: the symbol, the name and, under the pointer, a "plus.circle.fill".
class ModuleRail::Row : public QWidget {
    Q_OBJECT
public:
    Row(const Module& module, QWidget* parent);
    const Module& module() const { return module_; }
    bool isHovered() const { return hovered_; }
    void setScale(double scale);
    double scale() const { return scale_; }
    // The drag text: "module:" and the kind's raw value.
    QString dragText() const;
    QSize sizeHint() const override;
    // The whole name fits: the rail is never narrower than its longest row.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void addRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont nameFont() const;

    Module module_;
    bool hovered_ = false;
    double scale_ = 1.0;
    bool pressed_ = false;
    QPoint pressAt_;
};

}  // namespace app
