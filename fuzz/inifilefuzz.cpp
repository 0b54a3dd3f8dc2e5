// Any bytes parse; a written key reads back, also after a save and reload; serialising is
// stable across a reload.

#include "core/config/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lumetra::IniFile ini = lumetra::IniFile::parse(text);

    ini.readString("IniParas", "IniDir", "");
    ini.readInt("IniParas", "Layout", 1);
    ini.readString("Font", "Name", "MS Sans Serif");

    // The first line of the input doubles as a value, so writes see arbitrary text too.
    const std::string value(text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3))));
    ini.writeInt("IniParas", "Layout", 7);
    ini.writeString("Fuzz", "Value", value);
    if (ini.readInt("IniParas", "Layout", 1) != 7) {
        std::abort();
    }
    const std::string firstValue = ini.readString("Fuzz", "Value", "");

    const std::string saved = ini.serialize();
    const lumetra::IniFile reloaded = lumetra::IniFile::parse(saved);
    if (reloaded.readInt("IniParas", "Layout", 1) != 7 ||
        reloaded.readString("Fuzz", "Value", "") != firstValue || reloaded.serialize() != saved) {
        std::abort();
    }
    return 0;
}
