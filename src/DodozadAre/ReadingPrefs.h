#pragma once
#include <QString>

namespace DodozadAre {

// The reader's two reading preferences, read afresh from platform::Settings::standard() on every
// call (never cached), so a change takes effect at the next chapter build.
namespace ReadingPrefs {

// "showRedLetter": the stored value when it is a boolean; true when absent or of another type.
bool showRedLetter();
QString showRedLetterKey();  // "showRedLetter"

}  // namespace ReadingPrefs
}  // namespace DodozadAre
