#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A 32-bit DLL with many exported functions and many imports (from an import library made with
// dlltool), built with mingw in FOLDER; the benches of the executable report read it.
inline bool mingwAvailable() {
    return std::system("command -v i686-w64-mingw32-gcc > /dev/null 2>&1") == 0;
}

inline bool buildMingwDll(const std::filesystem::path& folder, const std::filesystem::path& dll,
                          int exportCount, int importCount) {
    {
        std::ofstream def(folder / "many.def");
        def << "LIBRARY many.dll\nEXPORTS\n";
        for (int i = 0; i < importCount; ++i) {
            def << "imported" << i << '\n';
        }
        std::ofstream source(folder / "big.c");
        for (int i = 0; i < importCount; ++i) {
            source << "__declspec(dllimport) int imported" << i << "(void);\n";
        }
        source << "int (*const used[])(void) = {\n";
        for (int i = 0; i < importCount; ++i) {
            source << "imported" << i << ",\n";
        }
        source << "};\n";
        for (int i = 0; i < exportCount; ++i) {
            source << "int exported" << i << "(void) { return " << i << "; }\n";
        }
        source << "int __stdcall entry(void* module, unsigned reason, void* reserved) "
                  "{ return 1; }\n";
        std::ofstream exports(folder / "big.def");
        exports << "LIBRARY big.dll\nEXPORTS\n";
        for (int i = 0; i < exportCount; ++i) {
            exports << "exported" << i << " @" << i + 1 << '\n';
        }
    }
    const std::string in = "cd '" + folder.string() + "' && ";
    const auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
    return run(in + "i686-w64-mingw32-dlltool -d many.def -l libmany.a") &&
           run(in +
               "i686-w64-mingw32-gcc -O0 -s -shared -nostdlib -Wl,--no-insert-timestamp "
               "-Wl,--disable-auto-image-base -Wl,-e,_entry@12 big.c big.def -L. -lmany "
               "-o '" +
               dll.string() + "'");
}
