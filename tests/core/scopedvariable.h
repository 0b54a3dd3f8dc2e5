#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace lumetra {

// An environment variable set to value while the object lives, then put back as it was.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str())) {
            m_saved = old;
        }
        setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariable() {
        m_saved ? setenv(m_name.c_str(), m_saved->c_str(), 1) : unsetenv(m_name.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

} // namespace lumetra
