#pragma once

// Uniform types: the kinds of shared data the system tells apart, and conformance between them
// (a JPEG conforms to image; everything conforms to data).

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::platform {

class UTType {
public:
    static const UTType data;
    static const UTType pdf;
    static const UTType image;
    static const UTType jpeg;
    static const UTType png;
    static const UTType heic;
    static const UTType gif;
    static const UTType tiff;
    static const UTType webP;
    static const UTType bmp;
    static const UTType propertyList;
    // Text in UTF-8. Never told from bytes alone: whether a file is text is for its reader to say.
    static const UTType plainText;
    static const UTType url;

    // The known type with this identifier ("com.adobe.pdf", "public.jpeg", …).
    static std::optional<UTType> withIdentifier(std::string_view identifier);
    // The type of a file told from its bytes, with its name's extension as a hint where the bytes
    // say nothing; `data` when neither tells.
    static UTType ofFile(std::string_view bytes, std::string_view fileName = {});

    const std::string& identifier() const { return identifier_; }
    bool conforms(const UTType& other) const;

    friend bool operator==(const UTType&, const UTType&) = default;

private:
    static const UTType* knownType(std::string_view identifier);
    UTType(std::string identifier, std::string parent)
        : identifier_(std::move(identifier)), parent_(std::move(parent)) {}
    std::string identifier_;
    std::string parent_; // empty for the root type
};

} // namespace cuvo::platform
