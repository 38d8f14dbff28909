#include "Arguments.h"

#include "InputFile.h"
#include "Version.h"
#include "cuvo/import/ImportFile.h"
#include "cuvo/platform/Url.h"
#include "cuvo/web/PageAddress.h"

#include <array>
#include <stdexcept>

namespace cuvo::apps {

namespace {

// Described by usageText, which lays them out with the items they belong to.
constexpr std::array options{
    CommandLine::Option{"--language-model", "URL", ""},
    CommandLine::Option{"--model", "NAME", ""},
    CommandLine::Option{"--page-url", "URL", ""},
    CommandLine::Option{"--page-html", "FILE", ""},
    CommandLine::Option{"--choose", "", ""},
    CommandLine::Option{"--link", "FILE", ""},
};

// How cuvo-share words a wrong option.
constexpr CommandLine::Complaints complaints{
    .unknownOption = "unknown option: {}",
    .missingValue = "{} needs a value",
    .unexpectedValue = "{} takes no value",
};

// The language model's server is named in full, scheme and all.
bool isWebAddress(const std::string& argument) {
    if (!argument.starts_with("http://") && !argument.starts_with("https://"))
        return false;
    auto url = platform::Url::parse(argument);
    return url && url->isWebAddress();
}

} // namespace

Arguments Arguments::parse(const std::vector<std::string>& words, bool mayReachLocalNetwork) {
    Arguments result;
    if (CommandLine::asksForHelp(words)) {
        result.help = true;
        return result;
    }
    if (Version::isAsked(words)) {
        result.version = true;
        return result;
    }
    using CommandLine::UsageError;
    const std::vector<CommandLine::Word> given =
        CommandLine::read(options, words, complaints).words;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const CommandLine::Word& word = given[i];
        if (word.option == "--language-model") {
            if (!isWebAddress(word.value))
                throw UsageError("--language-model needs an http or https address: " + word.value);
            result.languageModelURL = word.value;
        } else if (word.option == "--choose") {
            result.choose = true;
        } else if (word.option == "--model") {
            result.modelName = word.value;
        } else if (word.option == "--page-url") {
            const std::string& url = word.value;
            if (i + 1 >= given.size() || given[i + 1].option != "--page-html")
                throw UsageError("--page-url URL must be followed by --page-html FILE");
            const std::string& htmlPath = given[++i].value;
            // The page's HTML may come through a descriptor that the caller passed (/dev/fd/N).
            std::string html;
            try {
                html = InputFile::read(htmlPath);
            } catch (const std::runtime_error&) {
                throw UsageError("cannot read the page's HTML: " + htmlPath);
            }
            // Passed on as the browser sends it; the sheet itself decides what the address is
            // worth.
            result.items.push_back(import::SharedPage{url, std::move(html)});
        } else if (word.option == "--link") {
            std::string text;
            try {
                text = InputFile::read(word.value);
            } catch (const std::runtime_error&) {
                throw UsageError("cannot read the link: " + word.value);
            }
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            try {
                result.items.push_back(
                    import::SharedLink{model::ReceivedLink::read(text), mayReachLocalNetwork});
            } catch (const model::ReceivedLink::Refused& refused) {
                throw UsageError(refused.what());
            }
            result.link = true;
        } else if (word.option == "--page-html") {
            throw UsageError("--page-html FILE must follow --page-url URL");
        } else if (import::ImportFile::isReadable(word.value)) {
            // The sheet tells the file's type when it imports it. A file comes first: the name of
            // one in the working folder ("menu.example") would also pass for an address.
            result.items.push_back(import::SharedFile{word.value});
        } else if (auto address = web::PageAddress::fromUserText(word.value)) {
            result.items.push_back(std::move(*address));
        } else {
            throw UsageError("not a readable file or a web address: " + word.value);
        }
    }
    if (result.items.empty() && !result.choose)
        throw UsageError("missing ITEM");
    if (result.link && (result.items.size() > 1 || result.choose))
        throw UsageError("--link FILE is shared alone");
    return result;
}

} // namespace cuvo::apps
