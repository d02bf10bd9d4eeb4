#pragma once
#include <Qt>

class QString;
class QTextDocument;

namespace DodozadAre::ProseScripts {

// A paragraph's direction from its own letters: right-to-left when most of its strong letters are
// Hebrew (or another right-to-left script), else left-to-right. An English lexicon line that opens
// with a Hebrew headword stays left-aligned; a line of Hebrew reads from the right.
Qt::LayoutDirection paragraphDirection(const QString& text);

// Gives every paragraph of `document` its own direction and sets its Hebrew runs in the Hebrew face
// (when installed), so that every point and accent has a glyph. One edit block.
void fit(QTextDocument& document);

}  // namespace DodozadAre::ProseScripts
