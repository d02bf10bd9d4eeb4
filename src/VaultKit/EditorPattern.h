#pragma once
#include <QRegularExpression>
#include <QStringView>

namespace VaultKit {

// A pattern of the note editor, compiled and optimised: \w, \s and \d read as Unicode classes (Qt's
// default is ASCII only), and with `lines` ^ and $ also match at every line break.
QRegularExpression editorPattern(QStringView pattern, bool lines = false);

}  // namespace VaultKit
