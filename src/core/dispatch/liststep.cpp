/*
 * From no selection (-1), next gives the first item and previous the last; stepping past either
 * end wraps around.
 */
#include "core/dispatch/liststep.h"

namespace lumetra {

int nextItemIndex(int selected, int count) {
    if (count <= 0)
        return -1;
    return selected < count - 1 ? selected + 1 : 0;
}

int previousItemIndex(int selected, int count) {
    if (count <= 0)
        return -1;
    return selected > 0 ? selected - 1 : count - 1;
}

} // namespace lumetra
