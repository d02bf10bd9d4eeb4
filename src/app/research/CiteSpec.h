#pragma once
#include <QPointer>
#include <QString>

#include <functional>

namespace desk {
class LayoutController;
}

namespace app {

// What a research row cites: the research question it answers and the callout it quotes, built
// only when a cite command is chosen.
struct CiteSpec {
    QPointer<desk::LayoutController> controller;
    QString question;  // the query, trimmed of spaces and tabs
    std::function<QString()> block;
};

}  // namespace app
