// The program-wide scene context.
#include "scene/runtime.h"

namespace scene {

Runtime& runtime() {
    static Runtime context;
    return context;
}

}  // namespace scene
