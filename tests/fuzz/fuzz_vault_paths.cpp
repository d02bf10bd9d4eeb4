// Any text as a dropped "vaultnote:" payload, a rename name, a folder name or a folder path: the
// vault model's operations either refuse it or act inside the temporary vault, never on a hidden
// item and never outside.
#include "VaultKit/VaultModel.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// One instance serves the whole process, and the model keeps its state between inputs, so each run
// has to put the vault back as it found it.
struct World {
    QTemporaryDir root;
    QString vaultFolder, outside;
    std::unique_ptr<VaultKit::VaultModel> model;
};

void fail(const char* what, const QString& input, const QString& detail) {
    std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(input), qPrintable(detail));
    std::abort();
}

// Makes the parent folders first, because QFile does not create them when it opens a file for
// writing.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// Runs the event loop in slices of up to 5 ms until the model reports that no scan is running, so
// that the next step starts from a finished scan.
void settle(VaultKit::VaultModel& model) {
    while (model.isScanning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

World& world() {
    static World* w = [] {
        // QCoreApplication keeps references to argc and argv for its whole life, so they must be
        // static rather than locals of the lambda.
        static int argc = 1;
        static char name[] = "fuzz_vault_paths";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* made = new World;
        platform::Resources::setFolderOverride(QStringLiteral(TOVRAMERE_RESOURCES));
        // Both redirections come before the model is made, so that its settings and support files
        // land under the temporary root.
        platform::AppPaths::setApplicationSupportOverride(made->root.path() + "/support");
        platform::Settings::resetStandard(made->root.path() + "/settings.json");
        made->vaultFolder = made->root.path() + "/vault";
        made->outside = made->root.path() + "/outside";
        write(made->vaultFolder + "/Notes/Note.md", "# Note\n\n[[Note]]");
        write(made->vaultFolder + "/Dest/Keep.md", "keep");
        write(made->outside + "/Secret.md", "secret");
        // A link inside the vault that leads out of it: anything created through "Out" turns up
        // under "outside/" in the listing.
        QFile::link(made->outside, made->vaultFolder + "/Out");
        made->model = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        made->model->openVault(made->vaultFolder);
        settle(*made->model);
        return made;
    }();
    return *w;
}

// Every item below the temporary root (links not followed), relative to it.
QStringList items(const QString& root) {
    QStringList out;
    // Hidden and System bring in dot files and dangling links, which would otherwise escape the
    // comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    VaultKit::VaultModel& model = *w.model;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList before = items(w.root.path());

    // Checks what the last operation left: nothing new outside the vault, nothing new hidden in it.
    const auto check = [&](const char* operation) {
        for (const QString& item : items(w.root.path())) {
            if (before.contains(item)) continue;
            // "support/" is allowed because the application support folder was redirected there.
            if (!item.startsWith(QStringLiteral("vault/")) && !item.startsWith(QStringLiteral("support/")))
                fail(operation, text, QStringLiteral("outside the vault: ") + item);
            // Looking at the last component is enough, since every folder is an item of its own:
            // for "vault/.a/b" the entry "vault/.a" fails.
            if (item.startsWith(QStringLiteral("vault/")) &&
                item.mid(6).split(u'/').constLast().startsWith(u'.'))
                fail(operation, text, QStringLiteral("hidden: ") + item);
        }
    };

    if (const auto relPath = VaultKit::VaultModel::dragPayloadPath(QStringLiteral("vaultnote:") + text)) {
        if (const auto moved = model.moveNote(*relPath, QStringLiteral("Dest"))) {
            check("move of a dropped note");
            // Moves the note back so that the rename below finds it at its usual path.
            QFile::rename(w.vaultFolder + "/" + *moved, w.vaultFolder + "/" + *relPath);
        }
        // Reached after a refusal as well: a refused move must leave nothing behind either.
        check("move of a dropped note");
        // Here the dropped path serves as the destination folder instead of the source.
        model.moveNote(QStringLiteral("Notes/Note.md"), *relPath);
        check("move onto a dropped folder");
    }
    if (const auto renamed = model.renameNote(QStringLiteral("Notes/Note.md"), text)) {
        check("rename");
        if (*renamed != QStringLiteral("Notes/Note.md"))
            QFile::rename(w.vaultFolder + "/" + *renamed, w.vaultFolder + "/Notes/Note.md");
    }
    check("rename");
    model.createFolder(QString(), text);
    check("folder name");
    // Now the input is the parent path and the name is fixed, the reverse of the call above.
    model.createFolder(text, QStringLiteral("F"));
    check("folder path");
    model.createNoteInFolder(text, QStringLiteral("T"), QStringLiteral("x"));
    check("note in folder");

    // Back to the starting vault for the next input.
    write(w.vaultFolder + "/Notes/Note.md", "# Note\n\n[[Note]]");
    // The list is sorted, so a folder precedes its contents. Once "vault/A" is gone, the entry
    // "vault/A/F" no longer exists and its removal does nothing.
    for (const QString& item : items(w.root.path())) {
        if (before.contains(item) || !item.startsWith(QStringLiteral("vault/"))) continue;
        const QString path = w.root.path() + "/" + item;
        // isDir() is also true for a link to a folder, and a recursive removal would empty the
        // link's target; a link is therefore removed as a single file.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    model.clearConflictMessage();
    settle(model);
    return 0;
}
