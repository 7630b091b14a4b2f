#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunc::execute() {
    if (!function_) return;
    // The function may remove this action's node (and so this action): run a copy.
    auto function = function_;
    function();
}

Action* CallFunc::clone() const {
    return CallFunc::create(function_);
}

} // namespace engine
