#pragma once
// Poll control's base station entries over the base link: each one asks the link for the base
// (DaviderBase with its lost-base handling) and sends the command.
#include "instructor/polling/PollControl.h"

class DaviderExtensions;

// Fills the base entries of the services from the link (the others are left as they are).
void bindBaseLink(PollControl::Services &services, DaviderExtensions &link);

class Voting;
// The instructor remote's commands reach poll control: start and stop, the prepared
// question's start, more time, the start type and the correct-answer letter.
void bindInstructorRemote(Voting &voting, PollControl &control);
