#include "desk/AppRouter.h"

#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultPath.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/ReaderModel.h"
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

#include <sys/stat.h>

namespace desk {
namespace {

// The part of a link after "tovramere://", or none when the text is not such a link. Links are read from the
// raw text: QUrl would turn a numeric host into an IPv4 address.
std::optional<QStringView> schemeRest(QStringView url) {
    const QStringView prefix = u"tovramere://";
    if (!url.startsWith(prefix)) return std::nullopt;
    return url.mid(prefix.size());
}

}  // namespace

const QString AppRouter::searchableItemActionType = QStringLiteral("app.tovramere.searchable-item");
const QString AppRouter::searchableItemIdentifierKey = QStringLiteral("searchableItemIdentifier");

AppRouter::AppRouter()
    : passageStart([](const QString& text) -> std::optional<PassageStart> {
          const VaultKit::ReferenceParser parser(VaultKit::BookTable::shared());
          const auto ref = parser.parse(text, VaultKit::RefKind::prose, {0, text.size()});
          if (!ref) return std::nullopt;
          // A chapter reads from verse 1 to the chapter's end marker.
          const bool wholeChapter =
              corpus::VerseID::verse(ref->start) == 1 && corpus::VerseID::verse(ref->end) == 999;
          return PassageStart{ref->start, !wholeChapter};
      }) {}

AppRouter& AppRouter::shared() {
    static AppRouter router;
    return router;
}

bool AppRouter::isSafeNotePath(const QString& path) {
    // An empty path would name the vault folder itself; the others could leave the vault.
    if (path.isEmpty() || path.startsWith(u'/')) return false;
    for (const QStringView component : QStringView(path).split(u'/'))
        if (component == u"..") return false;
    return true;
}

bool AppRouter::acceptsNoteLink(const QString& path) const {
    if (!isSafeNotePath(path) || path.contains(QChar(0))) return false;
    if (path.toUtf8().size() > maxNotePathBytes) return false;
    if (!path.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) return false;
    if (!controller || !controller->vault() || !controller->vault()->vaultURL()) return false;
    const auto file = VaultKit::VaultPath::resolve(*controller->vault()->vaultURL(), path);
    struct stat st {};
    if (!file || ::stat(QFile::encodeName(*file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (controller->opener().isNoteOpen(path)) return true;  // shown again in its tab
    qsizetype tabs = 0;
    for (const layout_model::Pane& pane : controller->layout().panes()) tabs += pane.tabs.size();
    return tabs < DeskPersistence::maxDeskTabs;
}

void AppRouter::openNoteFromOutside(const QString& path) {
    // Every link that became a tab is saved with the desk: only real notes of the vault get one.
    if (!acceptsNoteLink(path)) return;
    if (openNote) openNote(path);
    linkAnswer_ = QStringLiteral("Opened the note “") + path + QStringLiteral("”.");
}

void AppRouter::handleURL(const QString& url) {
    const auto rest = schemeRest(url);
    if (!rest) return;
    // The host runs to the first "/", "?" or "#".
    qsizetype hostEnd = 0;
    while (hostEnd < rest->size() && !QStringView(u"/?#").contains(rest->at(hostEnd))) ++hostEnd;
    const QStringView host = rest->first(hostEnd);
    if (host.isEmpty()) return;
    if (host == u"verse")
        handleVerseLink(rest->mid(hostEnd));
    else if (host == u"note")
        handleNoteLink(rest->mid(hostEnd));
}

void AppRouter::handleVerseLink(QStringView rest) {
    // The path ends at the query or fragment; its last component (a trailing "/" is not one) is the id.
    qsizetype pathEnd = 0;
    while (pathEnd < rest.size() && rest.at(pathEnd) != u'?' && rest.at(pathEnd) != u'#') ++pathEnd;
    QStringView path = rest.first(pathEnd);
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    const QStringView last = path.mid(path.lastIndexOf(u'/') + 1);
    if (last.isEmpty()) return;
    const QString component = QUrl::fromPercentEncoding(last.toUtf8());
    const auto id = corpus::StrictInteger::parse(component);
    if (!id || !controller) return;
    if (*id >= corpus::VerseID::firstCanonical && *id <= corpus::VerseID::lastCanonical) {
        if (controller->navigator().navigateToVerseID(*id) && controller) {
            landing_ = Landing{controller->navigator().currentVerseID(), false};
            linkAnswer_ = QStringLiteral("Opened ") +
                          whereReaderIs(controller->navigator(), readerPlace(*controller), *landing_) + u'.';
        }
    }
}

void AppRouter::handleNoteLink(QStringView rest) {
    if (!rest.isEmpty() && rest.front() == u'/') rest = rest.mid(1);  // tovramere://note/?p=…
    if (rest.isEmpty() || rest.front() != u'?') return;
    QStringView query = rest.mid(1);
    const qsizetype fragment = query.indexOf(u'#');
    if (fragment >= 0) query = query.first(fragment);
    if (query.isEmpty()) return;
    // Items are split by hand: QUrlQuery cannot tell "p" (no value) from "p=" (empty value), and a "+" stays
    // a plus, as in the link the vault wrote.
    for (const QStringView item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView name = equals < 0 ? item : item.first(equals);
        if (QUrl::fromPercentEncoding(name.toUtf8()) != u"p") continue;
        if (equals < 0) return;  // the first "p" has no value
        // Strict UTF-8: bytes that are no text name no note (lenient decoding would invent one).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8(QByteArray::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
        if (utf8.hasError()) return;
        openNoteFromOutside(path);
        return;
    }
}

void AppRouter::handleActivity(const UserActivity& activity) {
    const QVariant value = activity.userInfo.value(searchableItemIdentifierKey);
    if (value.typeId() != QMetaType::QString) return;
    const QString identifier = value.toString();
    if (!identifier.startsWith(QStringLiteral("note:"))) return;
    openNoteFromOutside(identifier.mid(5));
}

std::optional<QString> AppRouter::openPassage(const QString& text) {
    if (!controller) return std::nullopt;
    const auto start = passageStart ? passageStart(text) : std::nullopt;
    if (!start) return std::nullopt;
    // A reference that names no chapter to move to was not read, whatever the reader shows.
    if (!controller->navigator().navigateToVerseID(start->verseID) || !controller) return std::nullopt;
    landing_ = Landing{controller->navigator().currentVerseID(), !start->namesVerse};
    return whereReaderIs(controller->navigator(), readerPlace(*controller), *landing_);
}

AppRouter::ReaderPlace AppRouter::readerPlace(const LayoutController& desk) {
    return {{desk.reader().bookNum(), desk.reader().chapterNum()}, desk.visibleVerseID()};
}

QString AppRouter::whereReaderIs(const DeskNavigator& labels, const ReaderPlace& place, Landing landing) {
    if (corpus::VerseRef::decode(landing.verseID).chapterRef() == place.chapter)
        return labels.verseLabel(landing.verseID, landing.chapterAtVerseOne);
    // The move did not hold: the answer says so rather than name a place the reader is not.
    if (place.top && corpus::VerseRef::decode(*place.top).chapterRef() == place.chapter)
        return labels.verseLabel(*place.top);
    return labels.chapterLabel(place.chapter.book, place.chapter.chapter);
}

void AppRouter::replyWhenSettled(Landing landing, QString answer, Reply reply) const {
    QPointer<LayoutController> desk = controller;
    auto* timer = new QTimer;
    timer->setInterval(std::max(1, settleMs / 8));
    QElapsedTimer since, still;
    since.start();
    still.start();
    ReaderPlace last = readerPlace(*desk);
    const int settle = settleMs, limit = settleLimitMs;
    QObject::connect(timer, &QTimer::timeout, [=]() mutable {
        if (desk) {
            if (const ReaderPlace now = readerPlace(*desk); now != last) {
                last = now;
                still.restart();
            }
            if (still.elapsed() < settle && since.elapsed() < limit) return;
        }
        timer->stop();
        timer->deleteLater();
        // Without the desk (the window closed meanwhile) the answer given at the move stands.
        reply(desk ? QStringLiteral("Opened ") +
                         whereReaderIs(desk->navigator(), readerPlace(*desk), landing) + u'.'
                   : answer);
    });
    timer->start();
}

QString OpenPassageIntent::perform(AppRouter& router) const {
    if (const auto title = router.openPassage(passage)) return QStringLiteral("Opened ") + *title + u'.';
    return QStringLiteral("Couldn't read “") + passage + QStringLiteral("” as a passage.");
}

QString StartStudySessionIntent::perform(AppRouter& router) const {
    if (!router.controller) return QStringLiteral("Tovramere Study isn't ready yet.");
    // The session is started first, so its snapshot is the desk the reading desk replaces and the
    // reader can go back to it from the session. Without a new session nothing would keep that
    // desk, so it stays.
    const SessionModel::StartOutcome outcome =
        router.sessions ? router.sessions->start() : SessionModel::StartOutcome::noStore;
    if (!router.controller) return QStringLiteral("Tovramere Study isn't ready yet.");
    if (outcome == SessionModel::StartOutcome::started) router.controller->applyDesk(1);
    const QString where = router.controller->reader().referenceTitle();
    switch (outcome) {
        case SessionModel::StartOutcome::started:
            return QStringLiteral("Study session started at ") + where + u'.';
        case SessionModel::StartOutcome::alreadyActive:
            return QStringLiteral("A study session is already running; the desk is at ") + where + u'.';
        case SessionModel::StartOutcome::noStore:
            return QStringLiteral(
                       "Study sessions aren't available, so none was "
                       "started; the desk is at ") +
                   where + u'.';
        case SessionModel::StartOutcome::failed:
            return QStringLiteral("The study session couldn't be started; the desk is at ") + where + u'.';
    }
    return {};
}

QString AppRouter::perform(const CommandLineRequest& request) {
    switch (request.kind) {
        case CommandLineRequest::Kind::openURL:
            linkAnswer_.clear();
            handleURL(request.text);
            // Answered like the verbs, so the launch that forwarded the link can tell what it did.
            return linkAnswer_.isEmpty()
                       ? QStringLiteral("Couldn't open “") + request.text + QStringLiteral("”.")
                       : linkAnswer_;
        case CommandLineRequest::Kind::openPassage:
            return OpenPassageIntent{request.text}.perform(*this);
        case CommandLineRequest::Kind::startStudySession:
            return StartStudySessionIntent{}.perform(*this);
        case CommandLineRequest::Kind::searchResult:
            handleActivity({searchableItemActionType, {{searchableItemIdentifierKey, request.text}}});
            return {};
        case CommandLineRequest::Kind::none:
        case CommandLineRequest::Kind::invalid:
            return {};
    }
    return {};
}

void AppRouter::perform(const CommandLineRequest& request, Reply reply) {
    landing_.reset();
    const QString answer = perform(request);
    const std::optional<Landing> landing = std::exchange(landing_, std::nullopt);
    if (!landing || !controller) {
        reply(answer);
        return;
    }
    replyWhenSettled(*landing, answer, std::move(reply));
}

void AppRouter::serve(platform::SingleInstance& instance, std::function<void()> afterEach) {
    instance.setDeferredHandler([this, afterEach = std::move(afterEach)](
                                    const QStringList& arguments, platform::SingleInstance::Reply reply) {
        const CommandLineRequest request = CommandLineRequest::parse(arguments);
        if (!request.isRequest()) {
            if (afterEach) afterEach();
            reply({});
            return;
        }
        perform(request, [afterEach, reply = std::move(reply)](const QString& answer) {
            if (afterEach) afterEach();
            reply(answer);
        });
    });
}

QList<AppShortcut> TovramereStudyShortcuts::appShortcuts() {
    return {
        {OpenPassageIntent::title, QStringLiteral("Open a passage in "), QStringLiteral("Open Passage"),
         QStringLiteral("book"), QStringLiteral("open-passage")},
        {StartStudySessionIntent::title, QStringLiteral("Start a study session in "),
         QStringLiteral("Start Study Session"), QStringLiteral("book.closed"),
         QStringLiteral("start-study-session")},
    };
}

}  // namespace desk
