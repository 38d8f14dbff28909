#include "Arguments.h"

#include "cuvo/platform/Url.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace cuvo;

namespace {

// The page's HTML may come through a descriptor that the caller passed (/dev/fd/N), so any
// readable file that is not a folder will do.
std::optional<std::string> readAll(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool isWebAddress(const std::string& argument) {
    if (!argument.starts_with("http://") && !argument.starts_with("https://"))
        return false;
    auto url = platform::Url::parse(argument);
    return url && url->isWebAddress();
}

} // namespace

Arguments Arguments::parse(const std::vector<std::string>& arguments) {
    Arguments result;
    auto value = [&](std::size_t& i) -> const std::string& {
        if (i + 1 >= arguments.size())
            throw UsageError(arguments[i] + " needs a value");
        return arguments[++i];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            result.help = true;
        } else if (argument == "--language-model") {
            const auto& url = value(i);
            if (!isWebAddress(url))
                throw UsageError("--language-model needs an http or https address: " + url);
            result.languageModelURL = url;
        } else if (argument == "--model") {
            result.modelName = value(i);
        } else if (argument == "--page-url") {
            const std::string& url = value(i);
            if (i + 1 >= arguments.size() || arguments[i + 1] != "--page-html")
                throw UsageError("--page-url URL must be followed by --page-html FILE");
            ++i;
            const std::string& htmlPath = value(i);
            auto html = readAll(htmlPath);
            if (!html)
                throw UsageError("cannot read the page's HTML: " + htmlPath);
            // Passed on as the browser sends it; the sheet itself decides what the address is
            // worth.
            result.items.push_back(share::SharedPage{url, std::move(*html)});
        } else if (argument == "--page-html") {
            throw UsageError("--page-html FILE must follow --page-url URL");
        } else if (argument.starts_with("--")) {
            throw UsageError("unknown option: " + argument);
        } else if (isWebAddress(argument)) {
            result.items.push_back(*platform::Url::parse(argument));
        } else if (share::SharedFile file{argument}; file.type()) {
            // The sheet reads the file, and tells its type, again when it imports it.
            result.items.push_back(std::move(file));
        } else {
            throw UsageError("not a readable file or a web address: " + argument);
        }
    }
    return result;
}
