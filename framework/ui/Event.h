#pragma once
// An event of a window or control: at most one handler, as in the framework. Raising an
// event without a handler does nothing and gives the result type's default (false for a
// Boolean "handled" result, an empty value otherwise).
#include <functional>
#include <utility>

namespace fw::ui {

template <class Signature> class Event;

template <class R, class... Args> class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    Event() = default;
    Event &operator=(Handler h)
    {
        handler_ = std::move(h);
        return *this;
    }
    // Wires a method of an owner: cmdOK->Action.connect(this, &winX::cmdOK_Action).
    template <class Owner, class Method> void connect(Owner *owner, Method method)
    {
        handler_ = [owner, method](Args... args) -> R { return (owner->*method)(std::forward<Args>(args)...); };
    }
    void disconnect() { handler_ = nullptr; }
    bool isHandled() const { return static_cast<bool>(handler_); }

    R operator()(Args... args) const
    {
        if (!handler_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return handler_(std::forward<Args>(args)...);
    }

private:
    Handler handler_;
};

} // namespace fw::ui
