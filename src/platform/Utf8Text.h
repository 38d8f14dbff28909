#pragma once

// UTF-8 text seen through ICU's UText, for the break iterators of the text helpers.

#include <cstdint>
#include <string_view>
#include <unicode/utext.h>

namespace cuvo::platform {

// Opens `text` as a UTF-8 UText without copying it. Ill-formed bytes read as U+FFFD and native
// indices are byte offsets.
struct Utf8Text {
    UText ut = UTEXT_INITIALIZER;
    bool ok = false;
    explicit Utf8Text(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
        ok = U_SUCCESS(status);
    }
    ~Utf8Text() { utext_close(&ut); }
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;
};

} // namespace cuvo::platform
