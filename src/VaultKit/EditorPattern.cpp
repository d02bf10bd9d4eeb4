/*
 * Builds compiled patterns and picks match options for searching one text many times.
 */
#include "VaultKit/EditorPattern.h"

namespace VaultKit {

QRegularExpression editorPattern(QStringView pattern, bool lines) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (lines) options |= QRegularExpression::MultilineOption;
    QRegularExpression re(pattern.toString(), options);
    re.optimize();
    return re;
}

// The result describes the text as it is now; changed text needs a new call.
QRegularExpression::MatchOptions subjectOptions(QStringView text) {
    return text.isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                               : QRegularExpression::NoMatchOption;
}

}  // namespace VaultKit
