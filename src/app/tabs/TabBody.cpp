/*
 * Gives tab bodies their default behaviour, which is to keep the tab's id and ignore refreshes.
 * The placeholder adds a single centred label with the raw value of the tab's kind, and text()
 * reads it back from there.
 */
#include "app/tabs/TabBody.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

TabBody::TabBody(const QUuid& tabID, QWidget* parent) : QWidget(parent), tabID_(tabID) {}

void TabBody::refresh(const layout_model::Pane&, const layout_model::TabDescriptor&) {}

PlaceholderTabBody::PlaceholderTabBody(const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent) {
    setObjectName(QStringLiteral("placeholderTabBody"));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(layout_model::rawValue(tab.kind), this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label_);
}

QString PlaceholderTabBody::text() const { return label_->text(); }

}  // namespace app
