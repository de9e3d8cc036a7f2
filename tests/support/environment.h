// An environment variable changed for one scope: it gets the given value (or
// is unset) on construction and its old value (or absence) back when the
// object goes, so a test cannot leak a setting into the ones after it.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnvironment {
public:
    // A null value unsets the variable.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        const char* previous = std::getenv(name);
        hadValue_ = previous != nullptr;
        if (hadValue_)
            saved_ = previous;
        assign(value);
    }
    ~ScopedEnvironment()
    {
        assign(hadValue_ ? saved_.c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void assign(const char* value)
    {
#ifdef _WIN32
        // The C runtime's own environment, which getenv reads; an empty
        // value removes the variable.
        _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    bool hadValue_ = false;
    std::string saved_;
};
