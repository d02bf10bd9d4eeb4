#pragma once
#include "layout_model/Layout.h"
#include "platform/Debouncer.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace desk {

// The desk's files: the launch layout "layout.json", written one debounce interval after the last
// change (at least every five seconds under continuous change), and the study desk
// "studydesk.json", written and read on request. Under "-uitest" the launch layout is neither read
// nor written.
//
// States of the launch file, fixed when it is read at launch: usable (written over at each save);
// damaged (it does not decode: moved aside at the first save, then usable); unreadable (it could
// not be read: never written this session). Main thread only.
class DeskPersistence {
public:
    static constexpr int saveDebounceMs = 1000;
    static constexpr int saveLongestWaitMs = 5000;
    // A desk file beyond these is no desk a reader made; it is refused as damaged.
    static constexpr int maxDeskPanes = 64;
    static constexpr int maxDeskTabs = 512;

    explicit DeskPersistence(bool uiTest);

    // The saved launch layout, none when there is none or it is refused (reported once through the
    // state notices).
    std::optional<layout_model::Layout> restoreLaunchLayout();
    // Replaces the pending write by one of `layout`.
    void scheduleSave(const layout_model::Layout& layout);
    // Writes a pending save now and returns once it is on disk.
    void flush();
    bool hasPendingSave() const { return saveTask_.isPending(); }
    void setDebounceInterval(int ms) { saveTask_.setInterval(ms); }

    // Also under "-uitest": only the automatic launch layout is switched off there.
    void saveStudyDesk(const layout_model::Layout& layout);
    // The study desk with fresh tab ids and its reader-following tabs at `position`.
    std::optional<layout_model::Layout> loadStudyDesk(const QString& position) const;
    void deleteStudyDesk();

    static QString launchLayoutPath();
    static QString studyDeskPath();
    // Compact JSON; none when the layout cannot be written (a ratio that is not a finite number).
    static std::optional<QByteArray> encodeLayout(const layout_model::Layout& layout);
    // A desk file's layout; none when it does not decode or is beyond any real desk.
    static std::optional<layout_model::Layout> decodeDesk(const QByteArray& bytes);

private:
    enum class FileState { usable, damaged, unreadable };

    const bool uiTest_;
    platform::Debouncer saveTask_;
    FileState launchFile_ = FileState::usable;
};

}  // namespace desk
