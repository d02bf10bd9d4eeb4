#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// One running instance per user: the first launch listens on a local socket; a later launch with a
// tovramere:// URL or an intent verb forwards its arguments there, prints the answer and exits.
// Wire format: the client writes its arguments as one UTF-8 JSON array followed by "\n"; the server
// answers one UTF-8 line (the text the intent shows the user; may be empty) and closes.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` distinguishes instances (tests pass a unique one); the socket lives in the temporary folder.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; false when another instance already listens (or the socket cannot be made).
    bool listen();
    // Sends `arguments` to the running instance and waits for its answer line. Absent when no instance
    // answers within `timeoutMs`.
    static std::optional<QString> forward(const QString& name, const QStringList& arguments,
                                          int timeoutMs = 5000);

    // The handler that answers a forwarded request (set by the application).
    using Handler = std::function<QString(const QStringList& arguments)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // The user's socket: in the private runtime folder when there is one, else a per-user name in
    // the temporary folder.
    static QString defaultName();
    const QString& name() const { return name_; }

signals:
    void received(const QStringList& arguments);

private:
    void onConnection();

    QString name_;
    QLocalServer server_;
    Handler handler_;
};

}  // namespace platform
