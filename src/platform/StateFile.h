#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The application's own JSON state files (settings, the launch layout, the study desk) as read at
// start. They are the reader's data: a file that cannot be used is never written over.
//
//   missing     nothing there: start fresh, save normally.
//   read        a regular file was read whole (at most maxBytes).
//   unreadable  something is there but cannot be read (no permission, a folder, a FIFO, a socket,
//               a read error): run on defaults and never save over it this session.
//   tooLarge    a regular file beyond maxBytes: treated like one that does not parse.
//
// Opening never blocks (a FIFO has no writer to wait for) and follows a symbolic link, so a
// dotfiles setup keeps working; writes go to the link's target through SaveFile.
class StateFile {
public:
    static constexpr qint64 maxBytes = 32 * 1024 * 1024;

    enum class Status { missing, read, unreadable, tooLarge };
    struct Contents {
        Status status = Status::missing;
        QByteArray bytes;
        QString reason;  // why it could not be read
    };
    static Contents read(const QString& path);

    // Moves a file that was read but cannot be used to "<name>.damaged-<yyyyMMdd-HHmmss>" beside the
    // file the path leads to (a symbolic link stays and later writes recreate its target). Returns
    // the new path; none when it could not be moved (the caller must then not write either).
    static std::optional<QString> moveAside(const QString& path,
                                            const QDateTime& when = QDateTime::currentDateTime());
    static QString damagedName(const QString& fileName, const QDateTime& when);

    // One member of a top-level JSON object as written in the file. `value` is absent when the
    // member's text does not decode on its own (a number beyond a double's range, say): such a
    // member is ignored by readers but written back byte for byte.
    struct Member {
        QString key;
        QByteArray raw;
        std::optional<QJsonValue> value;
        bool operator==(const Member&) const = default;
    };
    // The members of a JSON object document in file order, the last of a repeated key kept; none
    // when the text is not one object.
    static std::optional<QList<Member>> parseObjectMembers(const QByteArray& json);
    // An object document of the members, sorted by key, each value compact (or its raw text).
    static QByteArray encodeObjectMembers(const QList<Member>& members);

    // Removes the temporary files SaveFile leaves beside its targets when the process is killed
    // mid-write (".<name>.XXXXXX", regular files only) from `folder`. Only for the application's
    // own folders, at start, before anything writes there. Returns the number removed.
    static int removeStaleTemporaries(const QString& folder);
};

// One line for the reader about a state file that could not be used, posted once per file and
// kept for windows that open later. Main thread.
class StateNotices : public QObject {
    Q_OBJECT
public:
    static StateNotices& shared();
    void report(const QString& message);
    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }

signals:
    void reported(const QString& message);

private:
    QStringList messages_;
};

}  // namespace platform
