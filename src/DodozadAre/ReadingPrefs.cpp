/*
 * Reads the red-letter preference, taking anything but a stored boolean, such as the string
 * "false", as true.
 */
#include "DodozadAre/ReadingPrefs.h"

#include "platform/Settings.h"

namespace DodozadAre::ReadingPrefs {

QString showRedLetterKey() { return QStringLiteral("showRedLetter"); }

bool showRedLetter() {
    const QVariant value = platform::Settings::standard().value(showRedLetterKey());
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

}  // namespace DodozadAre::ReadingPrefs
