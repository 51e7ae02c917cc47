// The upload document: the "coursegradebook" text that carries one course's grades from a
// grade-file reader to the grade posting.
//
// Every reader collects plain values (ids, session names, points possible, the category and
// the scores, cleaned as its layout says) and this one builder writes them: one line, double
// quoted attributes, each value encoded exactly once ("&", '"', "<", ">" as entities, and
// characters that XML cannot carry, such as NUL, left out), so that any name, id or score
// keeps the document well-formed.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace pontivo {

struct UploadLineItem
{
    QString name;
    QString pointsPossible;
    QString type;
    QString score;
};

struct UploadUser
{
    QString id;
    std::vector<UploadLineItem> items;
};

namespace UploadDocument {

// The attribute value as the document carries it.
QString encode(const QString &value);
// Appends encode(value).
void appendEncoded(QString &out, QStringView value);
// "<?xml version="1.0" encoding="utf-8"?><coursegradebook courseid="...">" with the trimmed id.
QString head(const QString &courseId);
// "</coursegradebook>".
QLatin1String tail();
// The user elements of the users, in order.
QString users(const std::vector<UploadUser> &users);
// head + users + tail; "" when there is no user.
QString build(const QString &courseId, const std::vector<UploadUser> &users);

// The pieces of a user element, for a writer that has no list of users: the start tag, each
// line item (its text up to the score, made once by itemHead for a column that many users
// share, then the score), and the end tag. users() writes with these.
void appendUserStart(QString &out, QStringView id);
QString itemHead(const QString &name, const QString &pointsPossible, const QString &type);
void appendItem(QString &out, const QString &head, QStringView score);
void appendUserEnd(QString &out);

// A score cell as the numeric readers write it: the leading number of the text (0 when it has
// none, or it is too large to hold) in plain decimal form: 7.50 -> "7.5", 8.0 -> "8".
QString numberText(QStringView cell);
// The value cleaning of the readers: trimmed, then every double quote removed.
QString clean(QStringView cell);
// Blank once trimmed, freed of double quotes and trimmed again.
bool blankCell(QStringView cell);
// The "upload stamp" of the local time now: "M_D_YYYY_h_m_s".
QString stampNow();

} // namespace UploadDocument

} // namespace pontivo
