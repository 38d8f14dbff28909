#pragma once

// A 128-bit universally unique identifier: random version 4, canonical upper-case text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::platform {

class Uuid {
public:
    // A fresh random identifier.
    Uuid();
    // Parses the canonical 8-4-4-4-12 hexadecimal form (either case); nothing otherwise.
    static std::optional<Uuid> parse(std::string_view text);
    // Upper-case hexadecimal, hyphen-separated 8-4-4-4-12.
    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace cuvo::platform
