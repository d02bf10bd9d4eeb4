/*
 * Checks how a list of arguments becomes a request and how a request becomes arguments again. The
 * first test runs a table through CommandLineRequest::parse() and sends each real request through
 * arguments() and parse() once more, as a second launch would. The second test feeds in malformed
 * lists and expects an invalid request that cannot be forwarded.
 */
#include "desk/CommandLineRequest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using desk::CommandLineRequest;
using Kind = CommandLineRequest::Kind;

TEST(CommandLineRequest, ParsesLinksVerbsAndFlags) {
    // "-uitest" stands alone, while "-researchProbe" and "-researchShot" take the next argument
    // with them, so "a.png" is not mistaken for a verb. The words after open-passage are joined
    // with single spaces: "Rom", "1:17" gives "Rom 1:17".
    const struct {
        QStringList arguments;
        Kind kind;
        QString text;
    } cases[] = {
        {{}, Kind::none, {}},
        {{"-uitest"}, Kind::none, {}},
        {{"-uitest", "tovramere://verse/45001017"}, Kind::openURL, "tovramere://verse/45001017"},
        // A probe flag's value is no request; what follows it still can be.
        {{"-researchProbe", "shepherd", "-researchProbeOut", "out.txt"}, Kind::none, {}},
        {{"-summarizeProbe", "report.md", "-researchProbe"}, Kind::none, {}},
        {{"-researchShot", "a.png", "open-passage", "Rom", "1"}, Kind::openPassage, "Rom 1"},
        {{"tovramere://note?p=Study%20Notes/Romans.md"},
         Kind::openURL,
         "tovramere://note?p=Study%20Notes/Romans.md"},
        {{"open-passage", "Rom", "1:17"}, Kind::openPassage, "Rom 1:17"},
        {{"open-passage", "-1"}, Kind::openPassage, "-1"},  // after the verb nothing is a flag
        {{"start-study-session"}, Kind::startStudySession, {}},
        {{"search-result", "note:Study Notes/Romans.md"}, Kind::searchResult, "note:Study Notes/Romans.md"},
    };
    for (const auto& c : cases) {
        const auto request = CommandLineRequest::parse(c.arguments);
        EXPECT_EQ(request.kind, c.kind) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.text, c.text);
        // What a second launch forwards parses back to the same request.
        if (request.isRequest()) {
            EXPECT_EQ(CommandLineRequest::parse(request.arguments()), request);
        }
    }
}

TEST(CommandLineRequest, RefusesMalformedRequests) {
    // In turn: a passage that is missing or blank, a word too many after a verb, a verb without
    // its value, a link with something after it, and an unknown verb.
    for (const QStringList& arguments : QList<QStringList>{{"open-passage"},
                                                           {"open-passage", "  "},
                                                           {"start-study-session", "now"},
                                                           {"search-result"},
                                                           {"tovramere://verse/1", "extra"},
                                                           {"frobnicate"}}) {
        const auto request = CommandLineRequest::parse(arguments);
        EXPECT_EQ(request.kind, Kind::invalid) << arguments.join(' ').toStdString();
        // An invalid request still carries text, but no arguments, so there is nothing to hand on.
        EXPECT_FALSE(request.text.isEmpty());
        EXPECT_TRUE(request.arguments().isEmpty());
    }
}
