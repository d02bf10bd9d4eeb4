#include "platform/SingleInstance.h"
#include "platform/SystemSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrent>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

using namespace platform;

TEST(SingleInstance, SecondInstanceForwardsArgumentsAndReadsTheAnswer) {
    const QString name = "tovramere-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    first.setHandler([](const QStringList& args) { return "Opened " + args.value(0) + ".\nextra"; });

    SingleInstance second(name);
    EXPECT_FALSE(second.listen());  // the first one owns the name

    // The client blocks, so it runs off the main thread while the server answers here.
    auto answer = QtConcurrent::run([name] { return SingleInstance::forward(name, {"Romans 1", "é"}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.isFinished(); }, 10000));
    EXPECT_EQ(answer.result(), QString("Opened Romans 1. extra"));
}

// An answer that comes once the request's work is done, turns of the event loop later, still reaches
// the waiting launch, and only the first reply is written.
TEST(SingleInstance, ADeferredAnswerReachesTheLaunchThatWaits) {
    const QString name = "tovramere-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    first.setDeferredHandler([&first](const QStringList& args, SingleInstance::Reply reply) {
        QTimer::singleShot(200, &first, [args, reply] {
            reply("Opened " + args.value(0) + ".");
            reply("a second answer");
        });
    });
    auto answer = QtConcurrent::run([name] { return SingleInstance::forward(name, {"Psalms 23"}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.isFinished(); }, 10000));
    EXPECT_EQ(answer.result(), QString("Opened Psalms 23."));
}

TEST(SingleInstance, NoRunningInstanceGivesNoAnswer) {
    EXPECT_FALSE(
        SingleInstance::forward("tovramere-test-nobody-" + QUuid::createUuid().toString(), {"x"}, 300));
}

TEST(SingleInstance, DefaultNameLivesInThePrivateRuntimeFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString name = SingleInstance::defaultName();
    EXPECT_EQ(name, dir.path() + "/tovramere-study.socket");
    SingleInstance first(name);
    EXPECT_TRUE(first.listen());
    EXPECT_TRUE(QFile::exists(name));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SystemSearch, RecordingPublisherReplacesAndRemoves) {
    RecordingSystemSearch search;
    search.index({{"note:a.md", "notes", "A", "one"}, {"note:b.md", "notes", "B", "two"}});
    search.index({{"note:a.md", "notes", "A2", "three"}});
    ASSERT_EQ(search.items().size(), 2);
    EXPECT_EQ(search.items().last().title, "A2");
    search.remove({"note:b.md"});
    EXPECT_EQ(search.items().size(), 1);
    search.removeDomain("notes");
    EXPECT_TRUE(search.items().isEmpty());
}

TEST(SystemSearch, RecordingPublisherKeepsTheLastItemOfAnIdentifierInPublishingOrder) {
    RecordingSystemSearch search;
    search.index(
        {{"note:a.md", "notes", "A", ""}, {"note:b.md", "notes", "B", ""}, {"note:c.md", "notes", "C", ""}});
    // A batch naming one identifier twice: the later item wins, placed where it came.
    search.index({{"note:b.md", "notes", "B2", ""},
                  {"note:d.md", "notes", "D", ""},
                  {"note:b.md", "notes", "B3", ""}});
    QStringList titles;
    for (const SearchableItem& item : search.items()) titles.append(item.title);
    EXPECT_EQ(titles, QStringList({"A", "C", "D", "B3"}));
    search.remove({"note:a.md", "note:d.md"});
    titles.clear();
    for (const SearchableItem& item : search.items()) titles.append(item.title);
    EXPECT_EQ(titles, QStringList({"C", "B3"}));
}

namespace {

// A raw client in a forked child (only system calls there): connects to `path`, sends `request`,
// and exits 0 when the server closed without answering, 1 when it answered, 2 when it could not
// connect.
int refusedOrAnswered(const QByteArray& path, const QByteArray& request) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
    (void)::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    char byte = 0;
    return ::read(fd, &byte, 1) > 0 ? 1 : 0;
}

// Runs events until the child ends; its exit status, or -1.
int waitForChild(pid_t child, int timeoutMs = 30000) {
    int status = 0;
    const bool ended =
        testsupport::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, timeoutMs);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ServedInstance {
    QTemporaryDir dir;
    QString name;
    std::unique_ptr<SingleInstance> server;
    int handled = 0;
    ServedInstance() {
        name = dir.path() + "/socket";
        server = std::make_unique<SingleInstance>(name);
        server->setIdleTimeout(400);
        server->setHandler([this](const QStringList& args) {
            ++handled;
            return "Opened " + args.value(0) + ".";
        });
    }
    // A normal request from another thread, answered here.
    std::optional<QString> ask(const QString& what) {
        auto answer =
            QtConcurrent::run([n = name, what] { return SingleInstance::forward(n, {what}, 5000); });
        testsupport::waitUntil([&] { return answer.isFinished(); }, 15000);
        return answer.isFinished() ? answer.result() : std::nullopt;
    }
};

}  // namespace

// The socket is outside input: each hostile peer is cut off, and the server still answers the next
// normal request.
TEST(SingleInstanceServer, HostilePeersAreCutOffAndTheServerStays) {
    ServedInstance s;
    ASSERT_TRUE(s.server->listen());
    const QByteArray path = QFile::encodeName(s.name);
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    {  // 1 MB without a newline: dropped at the request limit, nothing buffered beyond it
        const pid_t child = ::fork();
        if (child == 0) ::_exit(refusedOrAnswered(path, QByteArray(1 << 20, 'x')));
        EXPECT_EQ(waitForChild(child), 0);
        EXPECT_EQ(s.server->openConnections(), 0);
    }
    {  // a half frame left open: closed after the idle wait
        const pid_t child = ::fork();
        if (child == 0) ::_exit(refusedOrAnswered(path, "[\"tovramere://verse/"));
        EXPECT_EQ(waitForChild(child), 0);
    }
    {  // 2,000 idle connections while this process may hold only a few dozen descriptors
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        const pid_t child = ::fork();
        if (child == 0) {
            rlimit more{4096, std::max<rlim_t>(saved.rlim_max, 4096)};
            ::setrlimit(RLIMIT_NOFILE, &more);
            for (int i = 0; i < 2000; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
                ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            }
            ::sleep(1);
            ::_exit(0);
        }
        const int open = int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
        rlimit low{rlim_t(open + 24), saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        int most = 0;
        testsupport::waitUntil(
            [&] {
                most = std::max(most, s.server->openConnections());
                return ::waitpid(child, nullptr, WNOHANG) == child;
            },
            60000);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_LE(most, SingleInstance::maxConnections);
        EXPECT_TRUE(s.server->isListening());
        EXPECT_TRUE(QFile::exists(s.name));
    }
    if (::geteuid() == 0) {  // a peer of another user, even with the socket opened to everyone
        ::chmod(QFile::encodeName(s.dir.path()).constData(), 0755);
        ::chmod(path.constData(), 0666);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(refusedOrAnswered(path, "[\"tovramere://verse/43003016\"]\n"));
        }
        EXPECT_EQ(waitForChild(child), 0);
    }
    EXPECT_EQ(s.handled, 0);
    testsupport::waitUntil([&] { return s.server->openConnections() == 0; }, 3000);
    EXPECT_EQ(s.ask("Romans 1"), QString("Opened Romans 1."));
    EXPECT_EQ(s.handled, 1);
}

TEST(SingleInstanceServer, WithoutARuntimeFolderTheSocketLivesInAPrivateFolder) {
    QTemporaryDir tmp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString name = SingleInstance::defaultName();
    const QString folder = QFileInfo(name).path();
    EXPECT_TRUE(folder.startsWith(tmp.path()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    // A folder planted under our name (a link, or one others can enter) is not used.
    const QString planted = tmp.path() + "/planted";
    QDir().mkpath(tmp.path() + "/elsewhere");
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", planted));
    EXPECT_FALSE(SingleInstance::ensurePrivateFolder(planted));
    QFile::remove(planted);
    QDir().mkpath(planted);
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    EXPECT_FALSE(SingleInstance::ensurePrivateFolder(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0700);
    EXPECT_TRUE(SingleInstance::ensurePrivateFolder(planted));

    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

// A vault's pass replaces its whole domain in one step; other domains stay as they were.
TEST(SystemSearch, ReplacingADomainKeepsTheOthers) {
    RecordingSystemSearch search;
    search.index(
        {{"note:a.md", "notes", "A", ""}, {"x:1", "other", "X", ""}, {"note:b.md", "notes", "B", ""}});
    search.replaceDomain("notes", {{"note:b.md", "notes", "B2", ""}, {"note:c.md", "notes", "C", ""}});
    QStringList titles;
    for (const SearchableItem& item : search.items()) titles.append(item.title);
    EXPECT_EQ(titles, QStringList({"X", "B2", "C"}));
    search.replaceDomain("notes", {});
    ASSERT_EQ(search.items().size(), 1);
    EXPECT_EQ(search.items().first().title, "X");
}
