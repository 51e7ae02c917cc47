#pragma once
// How the instructor program joins the question-on-the-fly editor and the question viewer to
// the command bar: the function menu's "AE", "123" and "ABC" commands open the editor modally
// in place of the bar; Display shows the question in the viewer that the bar keeps; a question
// started while that viewer is up is polled under its title, with its correct answer. Every
// viewer reads and writes its place in the course settings. main.cpp and the end-to-end tests
// call this once.
class PollControl;
class Voting;
class frmQuestionViewer;

void bindQuestionOnTheFly(PollControl &pollControl, Voting &voting);
// The viewer the bar keeps (QuestionViewer), or none.
frmQuestionViewer *heldQuestionViewer();
