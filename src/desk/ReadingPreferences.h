#pragma once
#include "desk/ReaderModel.h"
#include "desk/UITextScale.h"

namespace platform {
class Settings;
}

namespace desk {

// The reader's reading preferences, read from the settings in this one place and handed down to
// the reading views as one value: the reading text size, the text style, the reading flow, red
// letters and the interface text scale.
struct ReadingPreferences {
    static constexpr const char* bodySizeKey = "bodySize";
    static constexpr const char* textStyleKey = "textStyle";
    static constexpr const char* readingFlowKey = "readingFlow";
    static constexpr const char* showRedLetterKey = "showRedLetter";

    static constexpr double defaultBodySize = 14;
    // The sizes the size commands and the pinch step within.
    static constexpr double minBodySize = 10;
    static constexpr double maxBodySize = 28;
    // A size written by other means (an edited settings file) is read as it is while a text can be
    // laid out at it: a negative size sizes no font, a vast one stalls the layout for minutes.
    static constexpr double minLayoutBodySize = 6;
    static constexpr double maxLayoutBodySize = 72;

    double bodySize = defaultBodySize;  // as laid out
    ReaderModel::TextStyle textStyle = ReaderModel::TextStyle::dialogue;
    bool continuousFlow = true;
    bool showRedLetter = true;
    UITextScale uiTextScale = UITextScale::standard;
    bool operator==(const ReadingPreferences&) const = default;

    static ReadingPreferences read(const platform::Settings& settings);

    // "bodySize" as the size commands step from it: unset and 0 are the default, nothing is clamped.
    static double storedBodySize(const platform::Settings& settings);
    // "bodySize" as a text is laid out at it: the default when unset, 0 or not a number, else within
    // the layout range.
    static double layoutBodySize(const platform::Settings& settings);
    // A size after a step of `delta` points from `current`, within the command range.
    static double steppedBodySize(double current, double delta);
    // A size after a pinch of magnification m at size s: (m + 1) × s within the command range.
    static double magnifiedBodySize(double magnification, double base);
    // "textStyle": traditional only when it says exactly so.
    static ReaderModel::TextStyle textStyleOf(const platform::Settings& settings);
    // "readingFlow": continuous when absent or exactly "continuous".
    static bool continuousFlowOf(const platform::Settings& settings);
    // "showRedLetter": the stored value when it is a boolean; true when absent or of another type.
    static bool showRedLetterOf(const platform::Settings& settings);
};

}  // namespace desk
