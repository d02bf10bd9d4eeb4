// The research screenshot run: the research tab on a question, something opened beside it, one
// picture of the window's content.
#include "desk/LayoutController.h"
#include "layout_model/Layout.h"
#include "tools/probes/ProbeText.h"
#include "tools/probes/ResearchProbe.h"

#include <QFile>
#include <algorithm>

namespace desk {
namespace {

// Gives 0 when the hit has no opening verse, so openCommentarySource still gets a number.
std::int64_t verseIDOf(const corpus::CommentaryHit& hit) { return hit.openingVerseID().value_or(0); }

}  // namespace

// Opens the search first and leaves the rest to a delayed call. The lambda copies both strings
// because the parameters are references that may be gone by the time it runs.
void ResearchProbe::openResearchShot(const QString& query, const QString& imagePath) {
    if (!controller_) return;
    controller_->opener().openSearch(query);
    env_.after(shotScriptDelayMs, this, [this, query, imagePath] { researchShotScript(query, imagePath); });
}

// The second pane is optional: without -researchShotOpen, or with no active pane, control drops
// straight to the delayed capture at the end.
void ResearchProbe::researchShotScript(const QString& query, const QString& imagePath) {
    const QString openFlag = QStringLiteral("-researchShotOpen");
    // The controller is checked again because this runs after a delay. Without one there is no
    // active pane, so the block below is skipped and its uses of controller_ need no check of
    // their own.
    const auto active = controller_ ? controller_->activePane() : std::nullopt;
    if (hasFlag(env_.arguments, openFlag) && active) {
        const QString open = flagValue(env_.arguments, openFlag).value_or(QStringLiteral("commentary"));
        const ResearchResults results = research(query);
        const QUuid companion = controller_->opener().companionPane(active->id, false);
        log(QStringLiteral("shot: open ") + open + QStringLiteral(" beside=") +
            companion.toString(QUuid::WithoutBraces).toUpper().left(4) + QStringLiteral(" panes=") +
            QString::number(controller_->layout().panes().size()));
        // Both named choices also need a verse hit. With "compare" or "verse" but no verses, with
        // the default "commentary", or with any other word, the last branch opens the first
        // commentary hit. If there is none, nothing is opened and the picture is still taken.
        if (open == u"compare" && !results.verses.isEmpty()) {
            const std::int64_t verseID = results.verses.first().id;
            controller_->opener().openCommentaryCompare(verseID, std::nullopt, companion);
            if (const auto find = flagValue(env_.arguments, QStringLiteral("-researchShotFind"))) {
                // The layout is read after openCommentaryCompare, and the text goes to the first
                // commentary tab in the companion pane. If the pane or the tab is not found, the
                // text is dropped without a log line.
                if (const auto pane = controller_->layout().pane(companion)) {
                    const auto tab = std::find_if(pane->tabs.cbegin(), pane->tabs.cend(), [](const auto& t) {
                        return t.kind == layout_model::TabKind::commentary;
                    });
                    if (tab != pane->tabs.cend())
                        controller_->setTabState(tab->id, QStringLiteral("compareFind"), *find);
                }
            }
            log(QStringLiteral("shot: opened compare on ") + QString::number(verseID));
        } else if (open == u"verse" && !results.verses.isEmpty()) {
            const std::int64_t verseID = results.verses.first().id;
            controller_->navigator().focusVerse(verseID, companion);
            log(QStringLiteral("shot: opened verse ") + QString::number(verseID));
        } else if (!results.commentary.isEmpty()) {
            const corpus::CommentaryHit& hit = results.commentary.first();
            controller_->opener().openCommentarySource(hit.source, verseIDOf(hit), companion);
            log(QStringLiteral("shot: opened commentary ") + hit.source);
        }
    }
    env_.after(shotCaptureDelayMs, this, [this, imagePath] { captureAndExit(imagePath); });
}

void ResearchProbe::captureAndExit(const QString& imagePath) {
    captureWindow(imagePath);
    // The exit code is 0 whether or not a picture was written, so only the "capture: " log lines
    // tell the two apart.
    env_.exit(0);
}

ResearchProbe::WindowPicture ResearchProbe::windowPicture() const { return {}; }

void ResearchProbe::captureWindow(const QString& path) const {
    const QString prefix = QStringLiteral("capture: ");
    const WindowPicture picture = windowPicture();
    log(prefix + QStringLiteral("windows=") + QString::number(picture.windows) + QStringLiteral(" visible=") +
        QString::number(picture.visible));
    if (picture.outcome == WindowPicture::Outcome::noView) {
        log(prefix + QStringLiteral("no window/view/rep"));
        return;
    }
    if (picture.outcome == WindowPicture::Outcome::noPng) {
        log(prefix + QStringLiteral("no png"));
        return;
    }
    const QByteArray& png = picture.png;
    // Returns the error text, or nothing on success. A short write counts as a failure, and the
    // error is read once more after close() because closing flushes buffered bytes and can itself
    // fail.
    const auto write = [&png](const QString& target) -> std::optional<QString> {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
        if (file.write(png) != png.size()) return file.errorString();
        file.close();
        if (file.error() != QFileDevice::NoError) return file.errorString();
        return std::nullopt;
    };
    if (const auto error = write(path))
        log(prefix + QStringLiteral("outside write failed: ") + *error);
    else
        log(prefix + QStringLiteral("wrote ") + path);
    // The copy is tried even when the first write failed, and each result gets its own log line.
    const QString copy = ProbeText::temporaryCopyPath(path);
    if (copy.isEmpty()) {
        log(prefix + QStringLiteral("temp write failed: no private temporary folder"));
        return;
    }
    if (const auto error = write(copy))
        log(prefix + QStringLiteral("temp write failed: ") + *error);
    else
        log(prefix + QStringLiteral("wrote ") + copy);
}

}  // namespace desk
