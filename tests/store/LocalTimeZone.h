#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace store_testing {

// Sets the process's time zone (a POSIX TZ text, which needs no zone database) for the object's
// lifetime.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ"))
            previous_ = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalTimeZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Central European time: +01:00 in winter, +02:00 in summer.
inline constexpr const char* centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace store_testing
