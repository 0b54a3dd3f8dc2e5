#include "cli/commandmodule.h"

#include "cli/executabledirectory.h"

#include <dlfcn.h>
#include <iostream>

int runCommandModule(const char* argv0, const char* module,
                     const std::vector<std::string>& arguments) {
    const auto path = executableDirectory(argv0) / module;
    // Never closed: the module's static objects live until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* entry = handle ? reinterpret_cast<CommandModuleMain*>(::dlsym(handle, CommandModuleEntry))
                         : nullptr;
    if (!entry) {
        const char* reason = ::dlerror();
        std::cerr << "lumetra-cli: cannot load " << path.string() << ": "
                  << (reason ? reason : "no entry point") << '\n';
        return 1;
    }
    return entry(arguments);
}
