#pragma once
#include <QStringView>

namespace VaultKit {

// The order of folder and note names a reader expects, the same in every process locale: letter case
// decides only after every other difference, and runs of digits compare by their value ("9" before
// "10"). Locale-aware collators fall back to plain code points under the C locale, so this does not
// use one.
class NaturalOrder {
public:
    // < 0, 0 or > 0; 0 only for equal texts.
    static int compare(QStringView a, QStringView b);
    static bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }
};

}  // namespace VaultKit
