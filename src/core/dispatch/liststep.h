#pragma once

namespace lumetra {

// Next and previous file on a list of `count` items whose topmost selected item is
// `selected` (-1 when none). Both wrap around; -1 when the list is empty.
int nextItemIndex(int selected, int count);
int previousItemIndex(int selected, int count);

} // namespace lumetra
