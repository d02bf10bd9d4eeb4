/*
 * Orders two texts in one pass over both, holding back two weak differences until the end. Where
 * both stand at a digit, compareNumbers settles the whole runs by value; otherwise one code unit
 * of each is compared case-folded. The first difference in leading zeros, then the first in letter
 * case, decides when nothing stronger did.
 */
#include "VaultKit/NaturalOrder.h"

namespace VaultKit {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares the digit runs starting at a[i] and b[j] by value and advances past them; `zeros` keeps
// the first difference in leading zeros as a late tie-breaker.
int compareNumbers(QStringView a, qsizetype& i, QStringView b, qsizetype& j, int& zeros) {
    const qsizetype startA = i, startB = j;
    while (i < a.size() && a[i] == u'0') ++i;
    while (j < b.size() && b[j] == u'0') ++j;
    const qsizetype zerosA = i - startA, zerosB = j - startB;
    const qsizetype digitsA = i, digitsB = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    const qsizetype lengthA = i - digitsA, lengthB = j - digitsB;
    // With leading zeros skipped, the longer run is the larger number: "12" beats "9" by 2 digits
    // to 1. Nothing is converted to an integer, so long runs cannot overflow.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    for (qsizetype k = 0; k < lengthA; ++k)
        if (a[digitsA + k] != b[digitsB + k]) return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
    if (zeros == 0 && zerosA != zerosB) zeros = zerosA < zerosB ? -1 : 1;
    return 0;
}

}  // namespace

int NaturalOrder::compare(QStringView a, QStringView b) {
    int caseOrder = 0;
    int zeros = 0;
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int c = compareNumbers(a, i, b, j, zeros)) return c;
            continue;
        }
        const char32_t ca = QChar::toCaseFolded(a[i].unicode()), cb = QChar::toCaseFolded(b[j].unicode());
        if (ca != cb) return ca < cb ? -1 : 1;
        if (caseOrder == 0 && a[i] != b[j]) caseOrder = a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // The text that ends first sorts first, even if zeros or case differed earlier.
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    if (zeros) return zeros;
    return caseOrder;
}

}  // namespace VaultKit
