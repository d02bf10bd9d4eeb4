#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace desk {
class LayoutController;

// What a research row cites: the research question it answers and the callout it quotes, built
// only when a cite command is chosen.
struct CiteSpec {
    QPointer<LayoutController> controller;
    QString question;  // the query, trimmed of spaces and tabs
    std::function<QString()> block;
};

// What a research row shows; built by its caller for every hit.
struct ResearchRowSpec {
    QString source;                  // caption: where the hit comes from
    std::optional<QString> title;    // none for verse and commentary hits
    std::optional<QString> passage;  // an empty text counts as none
    double size = 14;                // the reading size ("bodySize")
    QStringList emphasis;            // terms whose words are drawn bold
    std::function<void()> open;      // a click anywhere on the texts
    std::optional<CiteSpec> cite;    // present when the hit can be cited
};

}  // namespace desk
