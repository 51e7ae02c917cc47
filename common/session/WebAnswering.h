#pragma once
// How session records tell the answers of students who answer from a browser: their web
// answering IDs, and the marker that stands for an answer of an anonymous question.
//
// A web answering ID has 12 characters besides any "#" marks; the programs differ in how
// strictly they count them and in the form they record such a remote under, so each passes
// its rule.
#include <QString>

namespace session {

// The text written in place of an answer of an anonymous question, and read back as one
// (without regard to case or surrounding blanks).
inline const QString kAnonymousAnswer = QStringLiteral("%AP%");
bool isAnonymousAnswer(const QString &text);

constexpr int kWebIDLength = 12;

struct WebIDRule
{
    // 12 characters or more count (the instructor program's vote intake); else exactly 12.
    bool longerIDsToo = false;
    // Blanks around the characters are not counted (the registration table's reading).
    bool blanksIgnored = false;
    // The recorded form is "#" and the ID with its first "#" taken out (the gradebook);
    // else "#" and the ID with every "#" taken out.
    bool keepsLaterMarks = false;

    // The gradebook's vote intake; the session file readers' rule (exactly 12).
    static WebIDRule gradebook() { return {false, false, true}; }
    static WebIDRule instructor() { return {true, false, false}; }
    static WebIDRule exactly() { return {}; }
    // The registration table's rule, which the gradebook's reader shares.
    static WebIDRule registration() { return {false, true, false}; }
};

bool isWebID(const QString &id, const WebIDRule &rule);
// The remote a vote is recorded under: a web answering ID in the rule's "#" form, any other
// ID as it is.
QString recordedRemote(const QString &remote, const WebIDRule &rule);

// Whether a student line's remote cell (trimmed) names a remote the session readers can file
// its answers under: a web answering ID by the reader's rule, or one to eight hexadecimal
// digits after at most one "#" (the programs write "#", six digits and two check digits).
// Any other cell would be read as the remote "#00000000" or as a part of its text, one that
// no student has and that every such line would share.
bool namesRemote(QStringView cell, const WebIDRule &rule);

} // namespace session
