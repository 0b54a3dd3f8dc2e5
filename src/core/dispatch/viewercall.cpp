/*
 * Builds the one-line text describe() returns: the operation's name, and for ShowImage also the
 * loader, page and format, as in "ShowImage LibraryImage 0 11".
 */
#include "core/dispatch/viewercall.h"

namespace lumetra {

namespace {

const char* operationName(ViewerOperation operation) {
    switch (operation) {
    case ViewerOperation::None:
        return "none";
    case ViewerOperation::ShowImage:
        return "ShowImage";
    case ViewerOperation::ShowText:
        return "ShowText";
    case ViewerOperation::ShowHex:
        return "ShowHex";
    case ViewerOperation::ShowRichText:
        return "ShowRichText";
    case ViewerOperation::ShowExeReport:
        return "ShowExeReport";
    case ViewerOperation::ShowArchive:
        return "ShowArchive";
    case ViewerOperation::ShowWebPage:
        return "ShowWebPage";
    case ViewerOperation::ShowMedia:
        return "ShowMedia";
    case ViewerOperation::ShowFax:
        return "ShowFax";
    }
    // Reached only by a value outside the enumeration, which then prints like None.
    return "none";
}

} // namespace

std::string describe(const ViewerCall& call) {
    std::string text = operationName(call.operation);
    // Other operations print their name alone, whatever their loader, page and format hold.
    if (call.operation == ViewerOperation::ShowImage) {
        text += ' ';
        text += imageLoaderName(call.loader);
        text += ' ' + std::to_string(call.page) + ' ' + std::to_string(call.format);
    }
    return text;
}

} // namespace lumetra
