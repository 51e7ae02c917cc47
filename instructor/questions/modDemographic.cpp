/*
 * Loads the selected survey questions from an XML file, gathers the voters of the polls that asked
 * them and writes those voters back. readQuestionList fills Demographic, questionAsked ties a
 * question to a poll, getResultsFromPoll refills the voter lists and notes the refilled positions
 * in m_refreshed, and savePending puts exactly those into the file. That order matters, because
 * savePending relies on m_refreshed and on list positions matching the selected elements.
 * Callbacks in services supply the polls and the course folder and carry messages out; most are
 * tested before use, so they may be left unset.
 */
#include "instructor/questions/modDemographic.h"

#include "instructor/questions/DemographicPool.h"
#include "instructor/web/modHTML.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/xml/Dom.h"

#include <algorithm>

namespace {

// Index k here is the same k that clsDemographic::votes and answer take, so the order of these
// tables must match theirs.
const char *const kVoteAttributes[5] = {"A_Votes", "B_Votes", "C_Votes", "D_Votes", "E_Votes"};
const char *const kAnswerAttributes[5] = {"A", "B", "C", "D", "E"};
const char *const kLetters[5] = {"A", "B", "C", "D", "E"};

bool isSelected(const fw::xml::NodePtr &node)
{
    // Case and outer blanks do not matter, so " true " selects an element.
    return node->isElement() && fw::upper(fw::trim(node->attribute(QStringLiteral("Selected")))) == QLatin1String("TRUE");
}

// The root's selected children in document order: question i of the list is element i here.
std::vector<fw::xml::NodePtr> selectedElements(const fw::xml::NodePtr &root)
{
    std::vector<fw::xml::NodePtr> out;
    for (const fw::xml::NodePtr &child : root->elements())
        if (isSelected(child))
            out.push_back(child);
    return out;
}

} // namespace

fw::FolderItem modDemographic::questionListFile() const
{
    const fw::FolderItem folder = services.courseFolder ? services.courseFolder() : fw::FolderItem();
    return DemographicPool::questionListFile(folder);
}

// The pointer leads into Demographic, so it holds only until the list is read again. An index
// outside the list gives null.
const clsDemographic *modDemographic::question(int index) const
{
    if (index < 0 || index >= int(Demographic.size()))
        return nullptr;
    return &Demographic[std::size_t(index)];
}

QStringList modDemographic::titles() const
{
    QStringList out;
    for (const clsDemographic &q : Demographic)
        out << q.qTitle;
    return out;
}

void modDemographic::readQuestionList()
{
    const fw::FolderItem file = questionListFile();
    // A missing file means an empty list, not an error: it is cleared and announced without a
    // message.
    if (!file.exists()) {
        Demographic.clear();
        m_refreshed.clear();
        if (services.listChanged)
            services.listChanged();
        return;
    }
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes && services.log)
        services.log(QStringLiteral("Demographics.xml: ") + bytes.status().message());
    // An unreadable file is passed on as no bytes, so the old list is still cleared and
    // listChanged still called.
    readQuestionList(bytes ? bytes.value() : QByteArray());
}

bool modDemographic::readQuestionList(const QByteArray &bytes)
{
    // Emptied before parsing, so a refused document leaves no old questions. m_refreshed goes too,
    // since its positions refer to the old list.
    Demographic.clear();
    m_refreshed.clear();
    // Both ways out go through here, so listeners hear of the change whether the document was
    // accepted or refused.
    const auto done = [this](bool accepted) {
        if (services.listChanged)
            services.listChanged();
        return accepted;
    };
    std::optional<fw::xml::Document> document = DemographicPool::parseDocument(bytes);
    if (!document) {
        if (services.message)
            services.message(QLatin1String(InvalidFileMessage));
        return done(false);
    }
    const fw::xml::NodePtr root = document->root();
    strTimer = fw::trim(root->attribute(QStringLiteral("AutoAdvance")));
    // Used for title and question text only, special characters first and HTML second; the answer
    // texts are just trimmed.
    const auto decode = [this](const QString &text) {
        return modHTML::HtmlDecode(modHTML::decode_SpecialChars(fw::trim(text), services.specialCharacters));
    };
    for (const fw::xml::NodePtr &child : selectedElements(root)) {
        clsDemographic q;
        q.qTitle = decode(child->attribute(QStringLiteral("Title")));
        q.Question = decode(child->attribute(QStringLiteral("Descrip")));
        q.A = fw::trim(child->attribute(QLatin1String(kAnswerAttributes[0])));
        q.B = fw::trim(child->attribute(QLatin1String(kAnswerAttributes[1])));
        q.C = fw::trim(child->attribute(QLatin1String(kAnswerAttributes[2])));
        q.D = fw::trim(child->attribute(QLatin1String(kAnswerAttributes[3])));
        q.E = fw::trim(child->attribute(QLatin1String(kAnswerAttributes[4])));
        for (int k = 0; k < 5; ++k) {
            const QString stored = fw::trim(child->attribute(QLatin1String(kVoteAttributes[k])));
            // Splitting an empty text would give a list with one empty voter, so such an answer is
            // skipped and keeps an empty list. A stored "12,15" gives the two voters 12 and 15.
            if (stored.isEmpty())
                continue;
            q.blnHasVotes = true;
            q.votes(k) = stored.split(QLatin1Char(','));
        }
        // Whatever non-blank text the attribute holds turns this on.
        q.blnSavePoll = !fw::trim(child->attribute(QStringLiteral("SavePoll"))).isEmpty();
        Demographic.push_back(std::move(q));
    }
    return done(true);
}

void modDemographic::getQuestionList()
{
    // A question asked and not yet saved keeps its answers: they go into the file first.
    if (std::any_of(Demographic.begin(), Demographic.end(), [](const clsDemographic &q) { return q.pending(); })
        && getResultsFromPoll())
        savePending();
    // Runs whatever savePending returned, so the list shown comes from the file in each case.
    readQuestionList();
}

void modDemographic::questionAsked(int index, int pollIndex)
{
    if (index < 0 || index >= int(Demographic.size()))
        return;
    clsDemographic &q = Demographic[std::size_t(index)];
    q.qIndex = pollIndex;
    // The identity is taken at the time of asking, as the position may later belong to a different
    // poll. It is 0 without pollAt, and getResultsFromPoll then finds no answers for the question.
    q.qPoll = services.pollAt ? services.pollAt(pollIndex) : 0;
}

// True means that some question was pending, not that voters were found. Questions whose poll is
// gone or anonymous count for the result but stay out of m_refreshed, so their stored voters are
// left alone.
bool modDemographic::getResultsFromPoll()
{
    bool result = false;
    bool anonymousTold = false;
    m_refreshed.clear();
    for (std::size_t i = 0; i < Demographic.size(); ++i) {
        clsDemographic &q = Demographic[i];
        if (!q.pending())
            continue;
        result = true;
        // The question's own poll, found before anything is emptied: gone, nothing changes.
        std::optional<PollAnswers> answers =
            q.qPoll != 0 && services.answersOf ? services.answersOf(q.qPoll) : std::nullopt;
        if (!answers)
            continue;
        // The message is given once per call, however many of the pending questions were
        // anonymous.
        if (answers->anonymous) {
            // Who answered an anonymous question is not kept.
            if (!anonymousTold && services.message)
                services.message(QLatin1String(AnonymousMessage));
            anonymousTold = true;
            continue;
        }
        // The poll's voters replace those read from the file; without clearing, a question asked
        // again would list both groups.
        for (int k = 0; k < 5; ++k)
            q.votes(k).clear();
        // A remote goes into the list of the one letter its vote equals; a vote that matches none
        // of A to E is left out.
        for (const auto &[remote, vote] : answers->votes)
            for (int k = 0; k < 5; ++k)
                if (fw::equals(vote, QLatin1String(kLetters[k]))) {
                    q.votes(k).append(remote);
                    break;
                }
        m_refreshed.push_back(int(i));
    }
    return result;
}

modDemographic::SaveOutcome modDemographic::SaveResults(int currentQuestion)
{
    // Only -1 matters here. With another value every pending question is gathered, not just the
    // one at that position.
    if (currentQuestion == -1)
        return SaveOutcome::Nothing;
    if (!getResultsFromPoll())
        return SaveOutcome::Nothing;
    return savePending();
}

// Needs getResultsFromPoll to have run on the current list. The file is parsed afresh and only
// vote attributes are set, so the rest of the document is carried over. Each failure returns
// before the list is read again, which leaves the gathered voters in Demographic.
modDemographic::SaveOutcome modDemographic::savePending()
{
    const fw::FolderItem file = questionListFile();
    if (!file.exists()) {
        if (services.log)
            services.log(QStringLiteral("Demographics.xml is missing: the survey's answers were not stored."));
        return SaveOutcome::Nothing;
    }
    const auto fail = [this](const QString &why) {
        if (services.message)
            services.message(why);
        if (services.log)
            services.log(QStringLiteral("Demographics.xml: ") + why);
        return SaveOutcome::Failed;
    };
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return fail(bytes.status().message());
    std::optional<fw::xml::Document> document = DemographicPool::parseDocument(bytes.value());
    if (!document)
        return fail(QLatin1String(InvalidFileMessage));
    const std::vector<fw::xml::NodePtr> elements = selectedElements(document->root());
    for (int i : m_refreshed) {
        // The file may have changed since the list was read. With fewer selected elements than
        // expected the save stops here, before anything is written.
        if (i >= int(elements.size()))
            return fail(QLatin1String(InvalidFileMessage));
        const clsDemographic &q = Demographic[std::size_t(i)];
        // All five attributes are set, so an answer nobody gave this time loses the voters stored
        // earlier.
        for (int k = 0; k < 5; ++k)
            elements[std::size_t(i)]->setAttribute(QLatin1String(kVoteAttributes[k]), stringArrayToCsv(q.votes(k)));
    }
    if (fw::IoStatus written = fw::writeBytes(file, document->toBytes()); !written)
        return fail(written.message());
    // Written: every question is read back from the file, none pending any more.
    readQuestionList();
    return SaveOutcome::Saved;
}

QString modDemographic::stringArrayToCsv(const QStringList &values)
{
    QString out;
    for (const QString &value : values) {
        const QString v = fw::trim(value);
        // No comma is put in while out is still blank, so blank values at the start leave no
        // trace: "", "12" and " 15 " give "12,15", which readQuestionList splits again at the
        // commas.
        if (fw::trim(out).isEmpty())
            out = v;
        else
            out += QLatin1Char(',') + v;
    }
    return fw::trim(out);
}

QString modDemographic::questionText(const clsDemographic &question)
{
    // The stored marker {/n} stands for a line break within the question; it becomes a CR, like
    // the other breaks in this text.
    QString text = fw::replaceAll(question.Question, QStringLiteral("{/n}"), QStringLiteral("\r"));
    text += QStringLiteral("\r\r");
    for (int k = 0; k < 5; ++k) {
        const QString option = fw::trim(question.answer(k));
        if (option.isEmpty())
            continue;
        text += QLatin1String(kLetters[k]) + QStringLiteral(") \t") + option;
        // The test is on the position, not on what follows: each filled option before E gets a CR,
        // even when it is the last one filled.
        if (k < 4)
            text += QLatin1Char('\r');
    }
    return text;
}

QString modDemographic::counterText(int index) const
{
    // Positions count from 0, so index 0 in a list of four reads "1 of 4".
    return QString::number(index + 1) + QStringLiteral(" of ") + QString::number(Demographic.size());
}
