#pragma once
// The one point that every modal run passes through: windows shown modally, the framework's
// message dialog (and later pop-up menus and file dialogs). With no hook installed a run
// waits for the user as usual. A test installs a hook (or a ScriptedAnswers) and answers
// the run synchronously: press a button by caption, press Return or Escape, type text. A
// run the hook leaves unanswered ends at once, closed without a button, so no test blocks.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace fw::ui {

class Window;
class MessageDialog;

class ModalRun {
public:
    enum class Kind { Window, MessageDialog, PopupMenu, FileDialog };

    Kind kind = Kind::Window;
    Window *window = nullptr;            // Kind::Window
    MessageDialog *dialog = nullptr;     // Kind::MessageDialog
    Window *parent = nullptr;            // the window it is modal within, if any
    QString title;
    QString message;                     // a dialog's message, or the texts of a window's labels
    QString explanation;
    QStringList buttons;                 // captions of the visible buttons

    // Answers. Each returns whether it found something to act on.
    bool press(const QString &caption);  // a visible button with that caption (case-blind);
                                         // for a pop-up menu, the item with that caption
    bool pressReturn();                  // the default button
    bool pressEscape();                  // the cancel button; a pop-up menu: no item
    bool type(const QString &text);      // into the focused (or first) text field: replaces
                                         // its text as if the user selected all and typed
    bool answered() const { return answered_; }

    // For a message dialog or pop-up menu: the caption chosen (set by press/pressReturn/...).
    QString chosenButton;
    // For a file dialog (title, message = prompt, explanation = suggested name): the path
    // typed with type(); "Open" (a save dialog's "Save") or Return chooses it, "Cancel" or
    // Escape cancels.
    QString typedText;

private:
    friend class Window;
    friend class MessageDialog;
    bool answered_ = false;
};

class ModalHook {
public:
    using Handler = std::function<void(ModalRun &)>;
    static void install(Handler h);
    static void uninstall();
    static bool isInstalled();
    // Called by the framework for every modal run; true when a hook took it.
    static bool dispatch(ModalRun &run);

    // How many modal runs are open now (hooked or waiting for the user; nested runs count
    // each). Something that must not come over a question still to be answered waits for 0.
    static int runsOpen();
    // Held by the framework for the whole of each modal run.
    class RunScope {
    public:
        RunScope();
        ~RunScope();
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;
    };
};

// Scripted answers for tests: each modal run takes the next answer; runs are recorded.
class ScriptedAnswers {
public:
    static inline const QString Return = QStringLiteral("\r");
    static inline const QString Escape = QStringLiteral("\x1b");

    struct Shown {
        ModalRun::Kind kind;
        QString title, message, explanation;
        QStringList buttons;
        QString className; // the window's class, for window runs
    };

    ScriptedAnswers();
    ~ScriptedAnswers();
    ScriptedAnswers(const ScriptedAnswers &) = delete;
    ScriptedAnswers &operator=(const ScriptedAnswers &) = delete;

    // Queues an answer: a caption, Return or Escape, after typing text (when not empty).
    ScriptedAnswers &then(const QString &button, const QString &text = {});
    // Runs a function on the next run (inspect the window, then answer through the run).
    ScriptedAnswers &then(std::function<void(ModalRun &)> fn);

    const std::vector<Shown> &shown() const { return shown_; }
    int pending() const { return int(queue_.size()); }
    int unanswered() const { return unanswered_; }

private:
    std::vector<std::function<void(ModalRun &)>> queue_;
    std::vector<Shown> shown_;
    int unanswered_ = 0;
};

} // namespace fw::ui
