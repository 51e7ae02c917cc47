#pragma once
// "Closing Session...": shown while the class session's last web votes are collected.
#include "framework/ui/Window.h"

class winCollectFinalVotes : public fw::ui::Window {
    Q_OBJECT
public:
    winCollectFinalVotes();
};
