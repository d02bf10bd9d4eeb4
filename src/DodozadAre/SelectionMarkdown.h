#pragma once
#include <QString>

class QTextCursor;

namespace DodozadAre {

// The selected chapter text as Markdown: each paragraph its own, a verse number in bold parted
// from its words by a space ("**10** Jesus answered…"), the italic words of the translation in
// single asterisks around the words alone, and the characters Markdown reads as marks escaped.
// Written by hand because the text edit's own Markdown runs a bold number straight into the next
// italic run ("**10***Jesus").
QString selectionMarkdown(const QTextCursor& selection);

}  // namespace DodozadAre
