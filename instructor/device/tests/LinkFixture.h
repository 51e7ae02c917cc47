// The base link against the simulated base station, through the real VottleHid plug-in, on
// virtual time.
#pragma once

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "instructor/device/BaseProtocol.h"
#include "instructor/device/DaviderExtensions.h"
#include "plugins/vottlehid/sim/InProcessBase.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>
#include <memory>

// Records what the link asks for, in place of a real program. A test sets the plain fields to
// steer the answers and reads the lists afterwards; the callbacks let it act in the middle of a
// call. The vote queue is the inherited one.
struct TestServices : DeviceServices {
    QMap<QString, QString> prefs;
    // Kept apart from prefs, so a value the link writes does not come back when it reads the same
    // key.
    QMap<QString, QString> stored;
    std::vector<std::pair<std::int32_t, QString>> votes;
    QStringList events; // what happened, in order
    QStringList notices;
    // Answers that Retry was not chosen. It is called without a check, so a test that replaces it
    // must put in a callable function; onBusy and onLooking may stay empty.
    std::function<bool(AlertKind)> onAlert = [](AlertKind) { return false; };
    int quitCode = -1;
    bool commandBar = false;
    bool question = false;
    QString label;
    std::vector<bool> busy; // the busy pointer's changes
    std::vector<bool> looking; // the "looking for the base" notice's changes
    std::function<void(bool)> onBusy;
    std::function<void(bool)> onLooking;

    QString prefsValue(const QString &key, const QString &def) override { return prefs.value(key, def); }
    void prefsSetValue(const QString &key, const QString &value) override { stored[key] = value; }
    void processVote(std::int32_t remote, const QString &answer, bool, std::int32_t, std::int32_t) override
    {
        votes.emplace_back(remote, answer);
    }
    // Only notes the call: queued votes stay in the queue and do not reach processVote from here.
    void drainVoteQueue() override { events << QStringLiteral("drain"); }
    bool inQuestion() override { return question; }
    void keepChart(bool picture) override { events << (picture ? QStringLiteral("chart") : QStringLiteral("chart index")); }
    void stopRunningPollAndSave() override { events << QStringLiteral("save"); }
    bool haveSession() override { return true; }
    bool commandBarOpen() override { return commandBar; }
    void stopPollingAction() override { events << QStringLiteral("stop polling"); }
    bool lostBaseAlert(AlertKind kind, bool) override
    {
        events << (kind == AlertKind::Retry ? QStringLiteral("alert") : QStringLiteral("self-paced alert"));
        return onAlert(kind);
    }
    void notice(const QString &message, const QString &) override { notices << message; }
    // Returns to the link, which goes on running, so a test can look at what it does after
    // quitting.
    void quit(int code) override
    {
        quitCode = code;
        events << QStringLiteral("quit");
    }
    void setBusyPointer(bool on) override
    {
        // Recorded before the callback runs, so the callback already finds the new state in the
        // list.
        busy.push_back(on);
        if (onBusy)
            onBusy(on);
    }
    void lookingForBase(bool shown) override
    {
        looking.push_back(shown);
        if (onLooking)
            onLooking(shown);
    }
    QString progressLabel() override { return label; }
    void setProgressLabel(const QString &text) override { label = text; }
};

// Gives each test its own link, services and virtual clock. The simulated station is shared by all
// tests in the process, so SetUp has to put it back into a known state.
class LinkTest : public ::testing::Test {
protected:
    static basesim::SimulatedBaseStation &sim() { return basesim::inProcessStation(); }
    static const vottlehid::VottleHidBindings &bindings()
    {
        return basesim::inProcessBindings(QStringLiteral(PLUGIN_DIR));
    }

    void SetUp() override
    {
        // A failure here leaves SetUp at once and the test body is skipped; TearDown still runs
        // and copes with the empty pointers.
        ASSERT_TRUE(bindings().available) << "the VottleHid plug-in did not load from " PLUGIN_DIR;
        clock = std::make_unique<fw::ScopedVirtualClock>();
        sim().model().faults() = basesim::Faults();
        sim().model().setOtherBase(QString(), QString());
        sim().model().setGeneration(basesim::Generation::Newer);
        sim().model().setFirmware(3, 1);
        sim().replug(); // a fresh base for every test
        // Comes after the replug so that nothing from it is left in the trace.
        sim().clearTrace();
        // Set before the link is made, so that lines logged during its construction are caught
        // too.
        LogFileUtils::setObserver([this](const QString &kind, const QString &text, bool) {
            if (kind == QLatin1String("Actions"))
                actions << text;
            else if (kind == QLatin1String("Comms") && text.startsWith(QLatin1String("TX")))
                sendTimes.push_back(fw::microseconds());
        });
        link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
    }
    void TearDown() override
    {
        // The link goes first, while the observer and the virtual clock it ran with still exist.
        // The observer holds this fixture's address and must not outlive it.
        link.reset();
        LogFileUtils::setObserver(nullptr);
        clock.reset();
    }

    // The commands the base took since the last clearTrace, as "15", "17 04", "19 67", ...
    static QStringList sent()
    {
        QStringList out;
        for (const QByteArray &c : sim().commands()) {
            const int code = BaseProtocol::byteAt(c, 1);
            QString s = BaseProtocol::hexText(code).rightJustified(2, QLatin1Char('0'));
            // These two commands are told apart by their second byte, so it is added to the text.
            if (code == 0x17 || code == 0x19)
                s += QLatin1Char(' ') + BaseProtocol::hexText(BaseProtocol::byteAt(c, 2)).rightJustified(2, QLatin1Char('0'));
            out << s;
        }
        return out;
    }
    // Brings the base up and then forgets the commands, log lines and send times of doing so. The
    // records in services are kept, so a test may still find entries from the set-up there.
    VTDWrapperRef initialised()
    {
        VTDWrapperRef base = link->DaviderBase(true);
        sim().clearTrace();
        actions.clear();
        sendTimes.clear();
        return base;
    }
    bool logged(const QString &text) const
    {
        // Part of a logged line is enough for a match.
        for (const QString &a : actions)
            if (a.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<fw::ScopedVirtualClock> clock;
    BaseLinkApp app;
    TestServices services;
    std::unique_ptr<DaviderExtensions> link;
    QStringList actions;
    // The clock's time at each logged line that begins with TX, for checking the gaps between
    // sends.
    std::vector<double> sendTimes;
};
