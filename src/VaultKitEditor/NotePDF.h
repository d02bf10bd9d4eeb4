#pragma once
#include <QPageSize>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace VaultKit {

// A note rendered to a paginated PDF as the editor shows it for reading: styled with all markup
// concealed, in light colours, each page carrying the note's title and its number.
class NotePDF {
public:
    struct Failure : std::exception {
        enum class Kind { couldNotWrite };
        Kind kind = Kind::couldNotWrite;
        std::string message;  // "no text storage", "the print operation failed", or a too-large note
        explicit Failure(std::string message) : message(std::move(message)) {}
        const char* what() const noexcept override { return message.c_str(); }
    };

    // A render asked to stop (its flag set by another thread) ends with this at its next stage or page.
    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "the export was cancelled"; }
    };
    // Told after each page is drawn: pages drawn, pages in all.
    using Progress = std::function<void(int done, int pages)>;

    // Page geometry in points.
    static constexpr double topMargin = 76, bottomMargin = 72, leftMargin = 76, rightMargin = 76;
    // The title's baseline box ends this far below the top edge; the number's this far above the bottom.
    static constexpr double titleFromTop = 46, numberFromBottom = 38;
    static constexpr double marginFontSize = 9.5;

    // Renders `markdown` and writes the file at `destination` (through the audited writer, so a
    // failed write leaves no partial file). Main thread. Throws Failure, also at once for a note
    // beyond LargeNote::largestExported.
    static void exportPDF(const QString& markdown, const QString& title, const QString& destination,
                          const std::optional<QString>& fontFamily, double fontSize);
    // The same into memory, on the given paper; any thread. `cancel`, when set meanwhile, stops it
    // (Cancelled) before the next stage or page.
    static QByteArray render(const QString& markdown, const QString& title,
                             const std::optional<QString>& fontFamily, double fontSize,
                             const QPageSize& paper, const std::atomic<bool>* cancel = nullptr,
                             const Progress& progress = {});

    // The default printer's paper, else A4, or Letter where the locale measures in inches.
    static QPageSize paper();

    // "Studies/Romans 8 Study.md" → "Romans 8 Study.pdf"; only the last extension goes; "" → "Note.pdf".
    static QString defaultFileName(const QString& notePath);
};

}  // namespace VaultKit
