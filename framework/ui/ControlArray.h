#pragma once
// A control array: controls of one name told apart by their index. Handlers wired through
// the array receive the element's index first, as the framework passes it:
//     cmdButton.wire(&PushButton::Action, this, &winAlert::cmdButton_Action); // (int index)
// Elements added later (a new element made at run time) are wired the same way.
#include "framework/ui/Control.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace fw::ui {

template <class T> class ControlArray {
public:
    explicit ControlArray(QString name = {}) : name_(std::move(name)) {}

    QString name() const { return name_; }
    T *operator()(int index) const
    {
        auto it = elements_.find(index);
        return it == elements_.end() ? nullptr : it->second;
    }
    int count() const { return int(elements_.size()); }
    // The highest index, -1 when empty.
    int ubound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }
    std::vector<T *> elements() const
    {
        std::vector<T *> out;
        for (auto &[i, c] : elements_)
            out.push_back(c);
        return out;
    }

    // Makes a control an element: it takes the index and every wiring of the array.
    void add(T *control, int index)
    {
        control->setIndex(index);
        elements_[index] = control;
        for (auto &w : wirings_)
            w(control);
    }

    template <class... Args, class Owner, class Method>
    void wire(Event<void(Args...)> T::*event, Owner *owner, Method method)
    {
        std::function<void(T *)> w = [event, owner, method](T *c) {
            (c->*event) = [c, owner, method](Args... args) { (owner->*method)(c->index(), args...); };
        };
        for (auto &[i, c] : elements_)
            w(c);
        wirings_.push_back(std::move(w));
    }
    template <class R, class... Args, class Owner, class Method>
    void wire(Event<R(Args...)> T::*event, Owner *owner, Method method)
    {
        std::function<void(T *)> w = [event, owner, method](T *c) {
            (c->*event) = [c, owner, method](Args... args) -> R { return (owner->*method)(c->index(), args...); };
        };
        for (auto &[i, c] : elements_)
            w(c);
        wirings_.push_back(std::move(w));
    }

private:
    QString name_;
    std::map<int, T *> elements_;
    std::vector<std::function<void(T *)>> wirings_;
};

} // namespace fw::ui
