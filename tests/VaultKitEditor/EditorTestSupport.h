/*
 * Shared setup for the editor tests: the book table read from the build's resources, and one
 * sample note rich in markup.
 */
#pragma once
#include "VaultKit/BookTable.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QString>

namespace editortest {

// Points the book table at the build's books.json once per process.
inline void useBuiltResources() {
    static const bool pointed = [] {
        // The folder must be set before the table is asked for, so that the table is loaded from
        // there.
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        (void)VaultKit::BookTable::shared();
        return true;
    }();
    (void)pointed;
}

// A note with every kind of markup the editor styles.
inline QString richNote() {
    // Tests look up parts of this text, such as "## Notes", "work together" and "- [x]", and one
    // puts the caret at offset 8 to type in the front matter, so a change here can move their
    // edits elsewhere.
    return QStringLiteral(
        "---\ntags: [study]\n---\n"
        "# Romans 8 Study\n\n"
        "Paul's argument turns on **no condemnation** and *adoption*; compare Rom 8:28 and [[John 3:16]].\n\n"
        "## Notes\n\n"
        "> [!verse] Romans 8:28\n"
        "> And we know that all things work together for good to them that love God.\n\n"
        "> [!cite] Matthew Henry on Romans 8:28\n"
        "> All the providences of God work for good to them that love him.\n\n"
        "- first point with `code`\n"
        "  - a nested point, see [[Prayer journal]]\n"
        "- [x] read the chapter\n"
        "- [ ] memorise verse 28 #memory\n\n"
        "### Questions\n\n"
        "1. What is the *good*?\n"
        "2. Who are *the called*?\n");
}

}  // namespace editortest
