#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A parsed JSON document, enough to read lsar's listings.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::optional<std::int64_t> integer; // numbers written without fraction or exponent
    std::string text;
    std::vector<JsonValue> items;
    // An object's members in order: keys[i] names values[i]. (A pair holding JsonValue would
    // need the type complete here.)
    std::vector<std::string> keys;
    std::vector<JsonValue> values;

    // The member called key of an object, or nullptr.
    const JsonValue* find(std::string_view key) const;
};

// nullopt for anything that is not one well-formed JSON value (nesting deeper than 64 levels
// included).
std::optional<JsonValue> parseJson(std::string_view text);

} // namespace lumetra
