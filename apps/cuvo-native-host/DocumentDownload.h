#pragma once

#include <stdexcept>
#include <string>

// A document as downloaded from the address the extension sent: a PDF or a picture by its bytes.
struct DownloadedDocument {
    std::string bytes;
};

// Why a document was not taken; what() is the message for the browser's toolbar.
class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Downloads the document at `address` with the size bound and the time-out of page downloads.
// Throws platform::Http::Error when the address is not http or https or the transfer fails, and
// DownloadError when the address can't be read, the server answers with an error, or the bytes
// are neither a PDF nor a picture.
DownloadedDocument downloadDocument(const std::string& address);
