#pragma once
#include <QRegularExpression>
#include <QStringView>

namespace VaultKit {

// A pattern of the note editor, compiled and optimised: \w, \s and \d read as Unicode classes (Qt's
// default is ASCII only), and with `lines` ^ and $ also match at every line break.
QRegularExpression editorPattern(QStringView pattern, bool lines = false);

// How to match a pattern over `text` many times: before each match the regular expression engine
// checks the encoding of the text from the match's start to its end, which makes every search of a
// long note quadratic. A text found valid here once is matched without that check (an invalid one,
// a lone surrogate, keeps it: the engine must not read it unchecked).
QRegularExpression::MatchOptions subjectOptions(QStringView text);

}  // namespace VaultKit
