#pragma once

namespace lumetra {

// The viewer that last filled the content pane.
enum class ViewerKind { None, Hex, Text, Image, Media, WebPage, ExeReport, RichText, Fax };

} // namespace lumetra
