#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace desk {

// The data modules: databases that exist as a built-in copy among the application's resources, as an
// external copy in the modules folder, or both — the external copy wins. The type holds the fixed
// module table, path resolution (read once by the store registry at launch) and the file operations
// on the modules folder; an instance, one per window on the main thread, publishes which external
// copies exist. Stores keep reading the file they opened at launch, so every change shows at the next.
//
// The modules folder holds "<id>.sqlite" (the external copy) and, for a downloaded module, its sidecar
// "<id>.json" with the catalog version and digest. A new copy reaches its name by one rename, so a
// failing install leaves the previous copy and sidecar as they were.
class ModuleManager : public QObject {
    Q_OBJECT
public:
    struct Module {
        QString id;
        QString name;
        QString detail;
        QString markerTable;
        bool operator==(const Module&) const = default;
    };

    // The sidecar of a downloaded module.
    struct InstalledMeta {
        QString version;
        QString sha256;    // the catalog's text, letter case kept
        double installed;  // seconds since 2001-01-01 00:00:00 UTC
        bool operator==(const InstalledMeta&) const = default;

        // Absent unless all three keys are there with their JSON types; other keys are ignored.
        static std::optional<InstalledMeta> decode(const QByteArray& json);
        QByteArray encoded() const;
        // Seconds since 2001-01-01 UTC of the current time.
        static double now();
    };

    // The rows of one module's items: one parent row per item, the item's content rows, and the
    // external-content full-text index over those rows.
    struct ItemPackSpec {
        QString parentTable;
        QString childTable;
        QString keyColumn;
        QString columns;
        std::optional<QString> ftsTable;
        QString ftsColumns;  // the indexed columns, as the module's builder declares them
        bool operator==(const ItemPackSpec&) const = default;
    };

    // A file that is not a module database of the expected kind.
    class ImportError : public std::exception {
    public:
        enum class Kind { notSQLite, wrongContents };
        static ImportError notSQLite() { return ImportError(Kind::notSQLite, {}); }
        static ImportError wrongContents(const QString& table) {
            return ImportError(Kind::wrongContents, table);
        }
        Kind kind() const { return kind_; }
        const QString& table() const { return table_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        ImportError(Kind kind, QString table);
        Kind kind_;
        QString table_;
        std::string what_;
    };

    // A merge that SQLite (or the pack) refused: "Install failed: <message>".
    class MergeError : public std::exception {
    public:
        explicit MergeError(QString message);
        const QString& message() const { return message_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        QString message_;
        std::string what_;
    };

    // A file-system step that failed (create, move, copy, delete), with the system's reason.
    struct FileError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Asked between steps of long work; true stops it before anything is changed.
    using CancelCheck = std::function<bool()>;

    explicit ModuleManager(QObject* parent = nullptr);

    static const QList<Module>& modules();
    static std::optional<Module> module(const QString& id);
    static const QHash<QString, ItemPackSpec>& mergeSpecs();

    // ---- the instance (main thread) ----
    const QSet<QString>& externalIDs() const { return externalIDs_; }
    int revision() const { return revision_; }

    // Lists the modules folder again; never fails, and always raises the revision.
    void refresh();
    // Moves a verified download into place as "<id>.sqlite", writes its sidecar and refreshes.
    // Throws FileError; on failure the previous copy and sidecar stay.
    void install(const QString& file, const Module& module, const QString& version, const QString& sha256);
    // Deletes the external copy and its sidecar, then refreshes. Throws FileError.
    void removeExternal(const QString& id);
    // Size of the external copy, when `id` is in externalIDs.
    std::optional<std::int64_t> externalInfo(const QString& id) const;
    // Merges a verified item pack into the module's external copy and refreshes. Throws MergeError
    // or FileError; the pack may remain on failure (the caller removes it).
    void mergeItemPack(const QString& pack, const Module& module, const QString& itemID);

    // ---- the type: file system and SQLite only, any thread ----
    // "<modules folder>/<id>.sqlite" when it exists, else the built-in resource; the research index
    // is opened from the modules folder directly and is never resolved here.
    static std::optional<QString> path(const QString& id);
    // The copy of a module that is in use (the external one, else the built-in one), the research
    // index included; for reading what the copy holds.
    static std::optional<QString> copyInUse(const QString& id);
    static std::optional<InstalledMeta> installedMeta(const QString& id);
    // Throws ImportError unless `file` is an SQLite database holding `markerTable`.
    static void validate(const QString& file, const QString& markerTable);
    static std::optional<std::int64_t> fileSize(const QString& path);
    static std::optional<std::int64_t> builtInSize(const QString& id);
    static void removeMeta(const QString& id);

    // The file work of install and merge without the refresh, for a worker thread. A cancel check
    // that answers true before the final step leaves everything as it was and returns false.
    static bool installFile(const QString& file, const Module& module, const QString& version,
                            const QString& sha256, const CancelCheck& cancelled = {});
    static bool mergeItemPackFile(const QString& pack, const Module& module, const QString& itemID,
                                  const CancelCheck& cancelled = {});

    // Adds the module's full-text index to a database that lacks it (a pack that becomes the module's
    // copy, and the launch-time fix-up of an external commentary); throws MergeError.
    static void addFullTextIndex(const QString& file, const ItemPackSpec& spec);
    // The item identifiers in the database that path resolution gives for `moduleID`.
    static QSet<QString> installedItemIDs(const QString& moduleID);
    // Adds the full-text index to an external commentary copy that lacks it. Reports nothing.
    static void migrateCommentaryFTS();

signals:
    // After every refresh (revision raised).
    void changed();

private:
    QSet<QString> externalIDs_;
    int revision_ = 0;
};

}  // namespace desk
