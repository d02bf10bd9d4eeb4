#pragma once
#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// The research search on the real databases of build/resources, in a temporary application-support
// folder: without the semantic search (interface-test registry), or with the research index at
// `index` installed as the reader's module and warmed up before the first question.
struct ResearchDesk {
    QTemporaryDir home;
    std::unique_ptr<corpus::KJVStore> scripture;
    std::unique_ptr<desk::StoreRegistry> registry;
    // Set when the semantic search was asked for and did not become ready.
    std::optional<QString> failure;

    explicit ResearchDesk(const std::optional<QString>& index = std::nullopt);
    desk::ResearchResults research(const QString& question) const;

    static QString resourceDir();
    // The natural-length questions of the research evaluation set (data/research-eval).
    static QStringList evaluationQuestions();
    // build/research/research.sqlite, the evaluation copy every build of the data makes.
    static QString evaluationIndex();
};
