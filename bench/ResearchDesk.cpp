/*
 * Sets up a research search over the built databases in a temporary application-support folder and
 * passes questions to it. The constructor sets the process-wide folders first, then builds the
 * store registry, with a copied semantic index if one was given. A registry exists even when the
 * semantic search did not come up, so callers check failure before they ask.
 */
#include "ResearchDesk.h"

#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

QString ResearchDesk::resourceDir() { return QStringLiteral(TOVRAMERE_RESOURCE_DIR); }

QString ResearchDesk::evaluationIndex() { return resourceDir() + "/../research/research.sqlite"; }

QStringList ResearchDesk::evaluationQuestions() {
    QFile file(QStringLiteral(TOVRAMERE_SOURCE_DIR "/data/research-eval/questions.json"));
    QStringList out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QJsonValue& q : QJsonDocument::fromJson(file.readAll()).object().value("questions").toArray())
        out.append(q.toObject().value("question").toString());
    return out;
}

ResearchDesk::ResearchDesk(const std::optional<QString>& index) {
    platform::AppPaths::setApplicationSupportOverride(home.path());
    platform::Resources::setFolderOverride(resourceDir());
    scripture = std::make_unique<corpus::KJVStore>(resourceDir() + "/kjv_core.sqlite");
    if (!index) {
        registry = std::make_unique<desk::StoreRegistry>(true);
        return;
    }
    QDir().mkpath(platform::AppPaths::modulesFolder());
    // Copied before the registry is built below, so that the index is in place when the semantic
    // search starts.
    if (!QFile::copy(*index, platform::AppPaths::modulesFolder() + "/research.sqlite")) {
        failure = "cannot install " + *index;
        registry = std::make_unique<desk::StoreRegistry>(true);
        return;
    }
    registry = std::make_unique<desk::StoreRegistry>(false);
    // The wait below looks every 20 ms until the search is ready or reports a failure; a null
    // search ends it at once.
    semantic::SemanticSearch* search = registry->semantic();
    while (search && !search->isReady() && !search->failureMessage()) QThread::msleep(20);
    if (!search)
        failure = QStringLiteral("no semantic search");
    else if (search->failureMessage())
        failure = *search->failureMessage();
}

desk::ResearchResults ResearchDesk::research(const QString& question) const {
    return registry->research(question, *scripture, {});
}
