#pragma once
// The programs' application object. Every event it hands to a window, one of its controls or
// a widget inside it is a call of that window in progress (Window::CallGuard) for as long as
// its handling runs, nested waits included: a window closed meanwhile is deleted only once
// the handling has returned. Programs derive their application from it (and may wrap notify
// further); the test main uses it too.
#include <QApplication>

namespace fw::ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace fw::ui
