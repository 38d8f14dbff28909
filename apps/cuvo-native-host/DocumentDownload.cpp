#include "DocumentDownload.h"

#include "cuvo/import/ImportFile.h"
#include "cuvo/platform/Http.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"

using namespace cuvo;

namespace {

// As long as the importer waits for a page's download.
constexpr double downloadTimeoutSeconds = 30;

constexpr const char* accept = "application/pdf,image/*";

} // namespace

DownloadedDocument downloadDocument(const std::string& address) {
    const auto url = platform::Url::parse(address);
    if (!url)
        throw DownloadError("The document’s address can’t be read: " + address);
    // Http refuses addresses other than http and https, also where a redirect leads.
    platform::Http::Response response = platform::Http::get(
        *url, {{"User-Agent", platform::Http::browserUserAgent}, {"Accept", accept}},
        downloadTimeoutSeconds);
    if (response.status < 200 || response.status > 299)
        throw DownloadError("The document couldn’t be downloaded: the site responded with an "
                            "error (HTTP " +
                            std::to_string(response.status) + ").");
    // The bytes decide, as for any shared file, not the server's word or the address's ending.
    const platform::UTType type = import::ImportFile::type(response.body, {});
    if (!type.conforms(platform::UTType::pdf) && !type.conforms(platform::UTType::image))
        throw DownloadError("What this address gives is neither a PDF nor a picture.");
    return DownloadedDocument{std::move(response.body)};
}
