#pragma once

#include <QString>

// What the reader takes from field instructions.
namespace RtfFields {

// The target of a HYPERLINK field: its first argument, with the \l bookmark as fragment; empty
// for other fields.
QString hyperlinkTarget(const QString& instruction);

} // namespace RtfFields
