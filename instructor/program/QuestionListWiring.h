// The question lists joined to the program: the in-session question panel fills poll
// control's panel and prepares the command bar's next poll.
#pragma once

class App;
class PollControl;
class Voting;
class winQuestionInformation;
struct WelcomeServices;

// The panel opens (created when none is open) and closes through poll control's services;
// what it loads and chooses becomes poll control's panel and the application's flags.
void bindQuestionListPanel(PollControl &control, App &app, Voting &voting);
// The open panel, none when closed.
winQuestionInformation *openQuestionListPanel();

// The start window's "New Question List" and "Open Question List": the question list editor,
// modal, on App::fiChosenQuestionList; its Close sets the file it wrote as the chosen list.
void bindQuestionListEditor(WelcomeServices &welcome, App &app);
