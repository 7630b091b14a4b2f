#include "engine/actions/Hide.h"

#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}

void Hide::execute() {
    if (target_) target_->setVisible(false);
}

Action* Hide::clone() const {
    return Hide::create();
}

} // namespace engine
