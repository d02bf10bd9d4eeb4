/*
 * Decides what a cite menu offers and carries out the choice. `items` builds the entries from the
 * latest note and the question, and `perform` takes the chosen target to one of three writes:
 * append to a note, append to the study log, or create a note and open it. Nothing is kept between
 * calls: vault, shown notes and last note path are read from the controller when `perform` runs,
 * so they may differ from what the menu was built on.
 */
#include "desk/CiteMenuModel.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/StudyLogDate.h"
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "platform/AppNotifications.h"

#include <QVariantMap>

namespace desk::CiteMenuModel {
namespace {

// Only spaces and tabs count as blank here: a question of line breaks is still a question.
bool blankOfSpacesAndTabs(const QString& text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

}  // namespace

// The extension is cut at the last dot, so "Study Notes/Romans.v2.md" shows as "Romans.v2". A dot
// in first place is no extension: ".draft" keeps its whole name instead of becoming empty.
std::optional<ActiveNote> activeNote(const std::optional<QString>& path) {
    if (!path) return std::nullopt;
    const QString name = path->section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return ActiveNote{*path, dot > 0 ? name.left(dot) : name};
}

// The study log is offered in every case. A question brings the question note and rules out the
// plain new note, which appears only when there is neither a question nor an active note; with a
// note and no question the menu has two items.
QList<Item> items(const std::optional<ActiveNote>& note, const std::optional<QString>& question) {
    QList<Item> out;
    if (note)
        out.append(
            {Target::activeNote, QStringLiteral("Cite to “") + note->displayName + QStringLiteral("”")});
    out.append({Target::studyLog, QStringLiteral("Cite to Today’s Study Log")});
    const bool asksQuestion = question && !blankOfSpacesAndTabs(*question);
    if (asksQuestion)
        out.append({Target::questionNote, QStringLiteral("Cite in a New Note for This Question")});
    if (!asksQuestion && !note) out.append({Target::newNote, QStringLiteral("Cite in a New Note")});
    return out;
}

void appendToNote(const QString& block, const QString& relPath, const ShownNotes& shown,
                  VaultKit::VaultModel* vault) {
    // Tested before the line breaks are added, because the wrapped snippet is never empty and
    // would otherwise add blank lines to the note.
    if (block.isEmpty()) return;
    deliverToNote(u'\n' + block + u'\n', relPath, shown, vault);
}

void deliverToNote(const QString& snippet, const QString& relPath, const ShownNotes& shown,
                   VaultKit::VaultModel* vault) {
    // Exactly one route is taken. The view saves its own text, so writing the file as well would
    // compete with that save.
    if (shown.contains(relPath)) {
        platform::AppNotifications::shared().post(
            QStringLiteral("appendToNote"),
            {{QStringLiteral("relPath"), relPath}, {QStringLiteral("snippet"), snippet}});
        return;
    }
    // A tab that is not on screen reads the file again when it is shown.
    if (vault) vault->appendToNote(relPath, snippet);
}

void appendToStudyLog(const QString& block, const QString& heading, VaultKit::VaultModel* vault,
                      const QDateTime& now) {
    if (block.isEmpty() || !vault) return;
    namespace day = VaultKit::StudyLogDate;
    // Time, long date and day all come from the one `now`, so an entry made around midnight cannot
    // carry the time of one day and land in the log of another.
    const QString entry = QStringLiteral("\n## ") + day::shortTime(now) + QStringLiteral(" · ") + heading +
                          QStringLiteral("\n\n") + block + u'\n';
    // The local day, as every other study-log writer names it.
    vault->appendStudyLog(entry, day::longDate(now), day::day(now));
}

std::optional<QString> createNoteAndCite(const QString& title, const QString& block,
                                         LayoutController& controller) {
    VaultKit::VaultModel* vault = controller.vault();
    if (!vault) return std::nullopt;
    // Scaffold and block in one write before the tab opens, so the tab loads the finished note.
    const auto path = vault->createNote(QStringLiteral("Research"), VaultKit::NoteScaffold::fileName(title),
                                        VaultKit::NoteScaffold::questionNote(title) + block + u'\n');
    // When the vault creates no note, no tab is opened. On success the tab opens the path the
    // vault returned, not one rebuilt from the title.
    if (!path) return std::nullopt;
    controller.opener().openNote(*path);
    return path;
}

void perform(Target target, const QString& block, const QString& heading,
             const std::optional<QString>& question, LayoutController& controller) {
    switch (target) {
        case Target::activeNote:
            // With no last note there is nothing to append to, and the block is dropped without a
            // message.
            if (const auto note = activeNote(controller.lastNoteRelPath()))
                appendToNote(block, note->relPath, controller.shownNotes(), controller.vault());
            return;
        case Target::studyLog:
            appendToStudyLog(block, heading, controller.vault());
            return;
        case Target::questionNote:
            createNoteAndCite(question.value_or(QString()), block, controller);
            return;
        case Target::newNote:
            createNoteAndCite(heading, block, controller);
            return;
    }
}

}  // namespace desk::CiteMenuModel
